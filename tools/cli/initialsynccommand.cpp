#include "clicommand.h"
#include "clicontext.h"

#include "common/apperror.h"
#include "common/formatting.h"
#include "common/log.h"
#include "sync/syncservice.h"

// The preparation after a login, as the initial sync screen runs it, with its announcements.
QCoro::Task<int> runInitialSync(CliContext &context, CliOptions)
{
    if (!co_await context.restoreLogin()) {
        context.err() << "initial-sync: not logged in (run brimtel-cli login first)" << Qt::endl;
        co_return 1;
    }
    SyncService &sync = context.sync();
    // The steps are printed on stdout below; their log lines would show each one twice in a
    // terminal. Every other log line still goes to stderr.
    setLogToStderr(false);
    const LogSinkScope quietSteps([&context](const QString &line) {
        if (!line.startsWith(QLatin1String("SyncProgress: ")))
            context.err() << line << Qt::endl;
    });
    // Each announcement is a message followed by its value: printed together as one line.
    QObject progress;
    QString message;
    QObject::connect(&sync, &SyncService::progressMessage, &progress, [&](const QString &m) { message = m; });
    QObject::connect(&sync, &SyncService::progressValue, &progress,
                     [&](double value) { context.out() << Format::real(value) << ' ' << message << Qt::endl; });
    bool failed = false;
    try {
        co_await sync.initialSync();
    } catch (...) {
        context.err() << withoutExceptionPrefix(currentErrorText()) << Qt::endl;
        failed = true;
    }
    setLogToStderr(true);
    if (failed)
        co_return 1;
    context.out() << sync.lastSyncMessage().value_or(QString()) << Qt::endl;
    co_return 0;
}

CliCommand initialSyncCommand()
{
    return {QStringLiteral("initial-sync"), QStringLiteral("initial-sync"),
            QStringLiteral("download the business, products, accounts and reference lists, printing each step"), {}, runInitialSync};
}
