#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class NetworkChecker;
class SyncService;

// What a screen's "sync now" learnt from the pass it asked for.
struct SyncPassOutcome
{
    bool offline = false;                 // the server could not be reached: nothing was done
    std::optional<QString> lastMessage;   // the engine's lastSyncMessage after the pass
};

// Runs one synchronisation pass for a screen and waits for it, including a pass that was
// already running (the engine then returns at once, before that pass has finished). Whether
// the server can be reached is asked first: offline the engine skips the pass silently, and
// a screen must not report that as a successful sync. Failures of the engine pass through.
QCoro::Task<SyncPassOutcome> runSyncPass(SyncService &sync, NetworkChecker *network);

// The text a screen shows for a pass that could not run offline.
QString offlineSyncText();
