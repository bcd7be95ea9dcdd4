#pragma once

#include "common/log.h"
#include "common/logfile.h"

#include <QtGlobal>

// The terminal's diagnostic log on disk while it runs: every log line, and the toolkit's own
// messages (QML errors among them), which otherwise only reach the console. One at a time.
class DiagnosticLog
{
public:
    explicit DiagnosticLog(const QString &path);
    ~DiagnosticLog();
    DiagnosticLog(const DiagnosticLog &) = delete;
    DiagnosticLog &operator=(const DiagnosticLog &) = delete;

    const QString &path() const { return m_file.path(); }

private:
    static void handleQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    LogFile m_file;
    LogSinkScope m_sink;
    QtMessageHandler m_previous = nullptr;
};
