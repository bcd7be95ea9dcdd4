/*
 * Sends a line to stderr, unless that is switched off, and then to the registered sinks in order
 * of registration. One mutex guards the sink map and the switch.
 */
#include "log.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdio>
#include <map>

namespace {
QMutex g_mutex;
std::map<int, LogSink> g_sinks;
int g_nextId = 0;
bool g_toStderr = true;
}

void blog(const QString &line)
{
    std::map<int, LogSink> sinks;
    bool toStderr;
    {
        // The sinks are copied under the lock and called after its release, so a sink can add or
        // remove sinks without a deadlock.
        QMutexLocker lock(&g_mutex);
        sinks = g_sinks;
        toStderr = g_toStderr;
    }
    if (toStderr) {
        const QByteArray bytes = line.toUtf8();
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    }
    for (auto &[id, sink] : sinks)
        sink(line);
}

LogSinkScope::LogSinkScope(LogSink sink)
{
    QMutexLocker lock(&g_mutex);
    m_id = g_nextId++;
    g_sinks.emplace(m_id, std::move(sink));
}

LogSinkScope::~LogSinkScope()
{
    QMutexLocker lock(&g_mutex);
    g_sinks.erase(m_id);
}

void setLogToStderr(bool enabled)
{
    QMutexLocker lock(&g_mutex);
    g_toStderr = enabled;
}
