#include "clicommand.h"
#include "clicontext.h"

#include "sync/syncservice.h"

// One pass of the background loop: uploads, then downloads. Exit 1 when the pass failed or
// none could run (server unreachable).
QCoro::Task<int> runSync(CliContext &context, CliOptions)
{
    if (!co_await context.restoreLogin()) {
        context.err() << "sync: not logged in (run brimtel-cli login first)" << Qt::endl;
        co_return 1;
    }
    SyncService &sync = context.sync();
    co_await sync.syncNow();
    const std::optional<QString> message = sync.lastSyncMessage();
    if (!message) {
        context.err() << "sync: no pass ran: the server cannot be reached" << Qt::endl;
        co_return 1;
    }
    context.out() << *message << Qt::endl;
    co_return message->startsWith(QLatin1String("Sync failed")) ? 1 : 0;
}

CliCommand syncCommand()
{
    return {QStringLiteral("sync"), QStringLiteral("sync"),
            QStringLiteral("run one sync pass now (upload sales, registers, expenses; refresh the catalogue)"), {}, runSync};
}
