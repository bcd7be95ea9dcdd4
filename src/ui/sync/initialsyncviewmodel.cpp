#include "initialsyncviewmodel.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "shell/appservices.h"
#include "sync/syncservice.h"

#include <QCoro/QCoroTimer>
#include "common/guarded.h"

#include <QTimer>

InitialSyncViewModel::InitialSyncViewModel(QObject *parent) : ScreenViewModel(parent) {}

void InitialSyncViewModel::attach(AppServices &) {}

void InitialSyncViewModel::opened()
{
    logShown(QStringLiteral("Initial Sync"));
    startDetached(_startInitialSync(false), QStringLiteral("Initial sync screen: preparation"));
}

void InitialSyncViewModel::tryAgain()
{
    startDetached(_startInitialSync(true), QStringLiteral("Initial sync screen: preparation"));
}

void InitialSyncViewModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void InitialSyncViewModel::setProgress(double progress)
{
    if (qFuzzyCompare(m_progress, progress))
        return;
    m_progress = progress;
    emit progressChanged();
}

void InitialSyncViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void InitialSyncViewModel::subscribe()
{
    // One pair of subscriptions serves every try: each would write the same values. They end
    // with this object, so a closed screen is never updated.
    if (m_subscribed)
        return;
    SyncService *sync = app().sync();
    connect(sync, &SyncService::progressMessage, this, &InitialSyncViewModel::setMessage);
    connect(sync, &SyncService::progressValue, this, &InitialSyncViewModel::setProgress);
    m_subscribed = true;
}

QCoro::Task<void> InitialSyncViewModel::_startInitialSync(bool retry)
{
    if (!services() || m_running)
        co_return;
    SyncService *sync = app().sync();
    m_running = true;
    if (retry)
        setErrorMessage(QString());
    subscribe();

    const auto synced = co_await guarded(this, sync->initialSync());
    if (synced.ownerGone())
        co_return;
    if (synced.failed()) {
        m_running = false;
        setErrorMessage(synced.failure());
        co_return;
    }
    {
        // Precise: a coarse timer may end the pause a few per cent early.
        QTimer pause;
        pause.setTimerType(Qt::PreciseTimer);
        pause.setSingleShot(true);
        pause.start(kFinishDelay);
        co_await pause;
    }
    if (synced.ownerGone())
        co_return;
    m_running = false;
    // Prepared: the home view, now the dashboard, replaces every screen.
    navigate(QStringLiteral("home"));
}
