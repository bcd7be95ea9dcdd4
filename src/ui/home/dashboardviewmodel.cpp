/*
 * Supplies the dashboard with its texts and states, and carries out its actions. Values are
 * computed when read, from the services and a replaceable clock; attach ties each service's change
 * signal to the signal that makes the screen read them again. A minute timer does the same for
 * what changes with time alone. Before attach the getters give plain defaults, such as zero
 * figures. Syncing runs as a detached coroutine that may outlast the screen.
 */
#include "dashboardviewmodel.h"

#include "auth/authservice.h"
#include "localdata/localdatapurge.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "common/guarded.h"
#include "net/networkchecker.h"
#include "registers/localcashregisterservice.h"
#include "sales/cartprovider.h"
#include "salesfigures.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "shell/syncpass.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"


DashboardViewModel::DashboardViewModel(QObject *parent) : ScreenViewModel(parent)
{
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, this, &DashboardViewModel::clockChanged);
    // The day's sales depend on the date, so they must be read again after midnight even when no
    // sale changes.
    connect(&m_minuteTimer, &QTimer::timeout, this, &DashboardViewModel::figuresChanged);
    m_minuteTimer.start();
}

void DashboardViewModel::setClock(Clock clock)
{
    // Stored before the signals, whose receivers may read the clock at once; the figures follow
    // because the day's sales use its date.
    m_clock = std::move(clock);
    emit clockChanged();
    emit figuresChanged();
}

void DashboardViewModel::attach(AppServices &services)
{
    m_figures = services.salesFigures();
    connect(m_figures, &SalesFigures::changed, this, &DashboardViewModel::figuresChanged);
    connect(services.sync(), &SyncService::changed, this, &DashboardViewModel::syncChanged);
    connect(services.network(), &NetworkChecker::statusChanged, this, &DashboardViewModel::connectionChanged);
    connect(services.network(), &NetworkChecker::serverFailingChanged, this, &DashboardViewModel::connectionChanged);
    connect(services.registers(), &LocalCashRegisterService::changed, this, &DashboardViewModel::registerChanged);
    connect(services.business(), &BusinessService::changed, this, &DashboardViewModel::businessChanged);
    // The currency symbol of the figures is the business's too.
    connect(services.business(), &BusinessService::changed, this, &DashboardViewModel::figuresChanged);
    // Sales read back after damage to their file are told once, where the cashier looks first.
    if (RecordStore *store = services.store(); store && services.notices()) {
        // Taking the notices is meant to happen once, so it is done only when there is a notice
        // center to show them.
        const QStringList recovered = StoreSetup(*store).takeRecoveryNotices();
        if (!recovered.isEmpty())
            services.notices()->show(recovered.join(u'\n'), NoticeCenter::Red, 12000);
    }
    // Whatever was read before now got the defaults, and the services may have nothing new to
    // signal, so each group is announced once here.
    emit businessChanged();
    emit figuresChanged();
    emit syncChanged();
    emit connectionChanged();
    emit registerChanged();
}

void DashboardViewModel::opened()
{
    logShown(QStringLiteral("Dashboard"));
}

void DashboardViewModel::logWhenDrawn(QQuickWindow *window)
{
    // Repeated calls add no second connection: the first check covers one still waiting for its
    // frame, the second a frame already logged.
    if (!window || m_firstFrame || m_drawnLogged)
        return;
    // Queued: the threaded render loop signals from its own thread, so several swaps may be
    // waiting by the time the first is handled.
    m_firstFrame = connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_drawnLogged)
            return;
        m_drawnLogged = true;
        disconnect(m_firstFrame);
        logShown(QStringLiteral("Dashboard drawn"));
    }, Qt::QueuedConnection);
}

QString DashboardViewModel::greetingFor(int hour)
{
    // Hours 0 to 11 are morning, 12 to 16 afternoon and 17 to 23 evening, so 12 and 17 belong to
    // the later greeting.
    if (hour < 12)
        return QStringLiteral("Good Morning");
    if (hour < 17)
        return QStringLiteral("Good Afternoon");
    return QStringLiteral("Good Evening");
}

QString DashboardViewModel::greeting() const
{
    return greetingFor(m_clock().time().hour());
}

QString DashboardViewModel::todayText() const
{
    return Format::date(m_clock().date(), Format::DatePattern::day);
}

QString DashboardViewModel::businessName() const
{
    // The fallback name serves both before the services are attached and while no business details
    // are known.
    const std::optional<BusinessDetails> details = services() ? app().business()->details() : std::nullopt;
    return details ? details->name : QStringLiteral("Business");
}

QString DashboardViewModel::totalSalesText() const
{
    return money()(m_figures ? m_figures->cumulativeRevenue() : 0.0);
}

QString DashboardViewModel::salesTodayText() const
{
    // The day comes from the clock set here, not from the system, so a replaced clock moves this
    // figure too.
    return money()(m_figures ? m_figures->salesOn(m_clock().date()) : 0.0);
}

QString DashboardViewModel::productCountText() const
{
    return QString::number(m_figures ? m_figures->productCount() : 0);
}

int DashboardViewModel::pendingSales() const
{
    return m_figures ? m_figures->pendingSales() : 0;
}

bool DashboardViewModel::isSyncing() const
{
    return services() && app().sync()->isSyncing();
}

// Without services the answer is online, whereas the syncing and register states answer false.
bool DashboardViewModel::isOnline() const
{
    // A server that answers the probe but fails every request is not online either.
    return !services() || app().network()->isOnline();
}

bool DashboardViewModel::hasOpenRegister() const
{
    return services() && app().registers()->activeRegister().has_value();
}

void DashboardViewModel::syncNow()
{
    startDetached(_syncNow(), QStringLiteral("Dashboard: Sync Now"));
}

QCoro::Task<void> DashboardViewModel::_syncNow()
{
    // A second press while a sync runs ends here without a notice. The flag is set before the
    // first wait, so two presses can't both get past.
    if (!services() || m_syncRequested)
        co_return;
    // These are fetched before the wait because app() is reached through this object, which may be
    // gone afterwards.
    QPointer<NoticeCenter> notices = app().notices();
    SyncService *sync = app().sync();
    NetworkChecker *network = app().network();
    m_syncRequested = true;
    QString text;
    NoticeCenter::Kind kind = NoticeCenter::Green;
    // The guarded result carries a failure as a value, so the code below runs on to the notice and
    // the flag in either case.
    auto pass = co_await guarded(this, runSyncPass(*sync, network));
    if (pass.failed()) {
        text = QStringLiteral("Sync failed: ") + pass.failure();
        kind = NoticeCenter::Red;
    } else {
        const SyncPassOutcome &outcome = pass.value();
        // Being offline comes first, then the pass's last message, then the general text. A pass
        // can end normally and still report trouble in that message, so "failed" in it, in upper
        // or lower case, turns the notice red.
        text = outcome.offline ? offlineSyncText() : outcome.lastMessage.value_or(QStringLiteral("Sync completed"));
        if (text.contains(QStringLiteral("failed"), Qt::CaseInsensitive))
            kind = NoticeCenter::Red;
    }
    if (notices)
        notices->show(text, kind);
    // The flag is a member, so it is cleared only while this object exists. It is cleared after a
    // failed pass too, or Sync Now would stay blocked.
    if (!pass.ownerGone())
        m_syncRequested = false;
}

void DashboardViewModel::resetCache()
{
    if (!services())
        return;
    RecordStore *store = app().store();
    // An exception from either way of clearing skips the success notice and is shown in red
    // instead.
    try {
        // The one path that discards every sale, uploaded or not, those set aside at a logout
        // included: the cashier confirmed it.
        if (LocalDataPurge *purge = services()->purge())
            purge->discardAllSales();
        else
            StoreSetup(*store).clearAllBoxes();
        notify(QStringLiteral("Cache reset successfully"));
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
}

void DashboardViewModel::logout()
{
    if (!services())
        return;
    // Done before navigating, so the next screen opens with the logout already carried out.
    app().auth()->logout();
    // Every screen gives way to the login screen, so going back is impossible.
    navigate(QStringLiteral("home"));
}

void DashboardViewModel::openCustomerDisplay()
{
    // The launch is a coroutine; nothing here waits for it to finish.
    if (services())
        startDetached(app().customerDisplay()->launchCustomerDisplay(), QStringLiteral("Dashboard: Customer Display"));
}

void DashboardViewModel::openPointOfSale()
{
    const QString registerOpening = QStringLiteral("openRegister");
    // The register screen comes first only when no register is open and its route exists. Without
    // that route the point of sale opens directly, so the button still leads somewhere.
    if (services() && !hasOpenRegister() && app().navigator()->hasRoute(registerOpening))
        navigate(registerOpening);
    else
        navigate(QStringLiteral("pos"));
}
