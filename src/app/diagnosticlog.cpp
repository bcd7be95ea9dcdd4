#include "diagnosticlog.h"

#include "app/appidentity.h"

#include <QCoreApplication>
#include <atomic>

namespace {
std::atomic<LogFile *> g_file{nullptr};
QtMessageHandler g_previous = nullptr;
} // namespace

DiagnosticLog::DiagnosticLog(const QString &path)
    : m_file(path), m_sink([this](const QString &line) { m_file.write(line); })
{
    // Marks where each run begins in the file; not a line of the console's log.
    m_file.write(QStringLiteral("%1 %2 started (process %3)")
                     .arg(AppIdentity::applicationName(), AppIdentity::version())
                     .arg(QCoreApplication::applicationPid()));
    g_file = &m_file;
    // The handler in place is known before ours is installed, so no message finds it unset.
    m_previous = qInstallMessageHandler(nullptr);
    g_previous = m_previous;
    qInstallMessageHandler(&DiagnosticLog::handleQtMessage);
}

DiagnosticLog::~DiagnosticLog()
{
    qInstallMessageHandler(m_previous);
    g_file = nullptr;
}

void DiagnosticLog::handleQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (LogFile *file = g_file.load())
        file->write(qFormatLogMessage(type, context, message));
    if (g_previous)
        g_previous(type, context, message);
}
