/*
 * Asks for a sync pass and suspends the caller until the engine is idle, then reports its last
 * message; without a network checker the offline test is skipped.
 */
#include "syncpass.h"

#include "net/networkchecker.h"
#include "sync/syncservice.h"

#include <QCoro/QCoroSignal>

QString offlineSyncText()
{
    return QStringLiteral("Sync failed: No internet connection.");
}

QCoro::Task<SyncPassOutcome> runSyncPass(SyncService &sync, NetworkChecker *network)
{
    SyncPassOutcome outcome;
    if (network && !co_await network->isConnected()) {
        outcome.offline = true;
        co_return outcome;
    }
    co_await sync.syncNow();
    // One changed signal need not mean the pass is over, so the state is tested again after each.
    while (sync.isSyncing())
        co_await qCoro(&sync, &SyncService::changed);
    outcome.lastMessage = sync.lastSyncMessage();
    co_return outcome;
}
