#pragma once

#include <QString>
#include <functional>

// The diagnostic log: one plain line per event, no levels. Lines go to stderr; tests can
// attach a sink to capture them.
void blog(const QString &line);

using LogSink = std::function<void(const QString &)>;

// Adds a sink for the lifetime of the returned token.
class LogSinkScope
{
public:
    explicit LogSinkScope(LogSink sink);
    ~LogSinkScope();
    LogSinkScope(const LogSinkScope &) = delete;
    LogSinkScope &operator=(const LogSinkScope &) = delete;

private:
    int m_id;
};

// Set to false to keep lines off stderr (benchmarks, noisy tests). Sinks still receive them.
void setLogToStderr(bool enabled);
