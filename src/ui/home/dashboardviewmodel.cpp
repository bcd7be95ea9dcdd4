#include "dashboardviewmodel.h"

#include "auth/authservice.h"
#include "auth/localdatapurge.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "net/networkchecker.h"
#include "registers/localcashregisterservice.h"
#include "sales/cartprovider.h"
#include "salesfigures.h"
#include "shell/appservices.h"
#include "shell/syncpass.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"

#include <QLocale>
#include <cmath>

namespace {

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

DashboardViewModel::DashboardViewModel(QObject *parent) : ScreenViewModel(parent)
{
    m_minuteTimer.setInterval(60 * 1000);
    connect(&m_minuteTimer, &QTimer::timeout, this, &DashboardViewModel::clockChanged);
    connect(&m_minuteTimer, &QTimer::timeout, this, &DashboardViewModel::figuresChanged);
    m_minuteTimer.start();
}

void DashboardViewModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    emit clockChanged();
    emit figuresChanged();
}

void DashboardViewModel::attach(AppServices &services)
{
    m_figures = services.salesFigures();
    if (m_figures)
        connect(m_figures, &SalesFigures::changed, this, &DashboardViewModel::figuresChanged);
    if (SyncService *sync = services.sync())
        connect(sync, &SyncService::changed, this, &DashboardViewModel::syncChanged);
    if (NetworkChecker *network = services.network())
        connect(network, &NetworkChecker::statusChanged, this, &DashboardViewModel::connectionChanged);
    if (LocalCashRegisterService *registers = services.registers())
        connect(registers, &LocalCashRegisterService::changed, this, &DashboardViewModel::registerChanged);
    if (BusinessService *business = services.business()) {
        connect(business, &BusinessService::changed, this, &DashboardViewModel::businessChanged);
        // The currency symbol of the figures is the business's too.
        connect(business, &BusinessService::changed, this, &DashboardViewModel::figuresChanged);
    }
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
    return usEnglish().toString(m_clock().date(), QStringLiteral("MMM dd, yyyy"));
}

QString DashboardViewModel::businessName() const
{
    BusinessService *business = services() ? services()->business() : nullptr;
    const std::optional<BusinessDetails> details = business ? business->details() : std::nullopt;
    return details ? details->name : QStringLiteral("Business");
}

QString DashboardViewModel::currencySymbol() const
{
    BusinessService *business = services() ? services()->business() : nullptr;
    const std::optional<BusinessDetails> details = business ? business->details() : std::nullopt;
    return details ? details->currencySymbol : QStringLiteral("₦");
}

QString DashboardViewModel::formatMoney(double amount, const QString &symbol)
{
    const double cents = std::round(amount * 100.0);
    const QString digits = usEnglish().toString(std::abs(cents) / 100.0, 'f', 2);
    return (cents < 0 ? QStringLiteral("-") : QString()) + symbol + digits;
}

QString DashboardViewModel::totalSalesText() const
{
    return formatMoney(m_figures ? m_figures->cumulativeRevenue() : 0.0, currencySymbol());
}

QString DashboardViewModel::salesTodayText() const
{
    return formatMoney(m_figures ? m_figures->salesOn(m_clock().date()) : 0.0, currencySymbol());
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
    SyncService *sync = services() ? services()->sync() : nullptr;
    return sync && sync->isSyncing();
}

bool DashboardViewModel::isOnline() const
{
    NetworkChecker *network = services() ? services()->network() : nullptr;
    return !network || network->lastKnownStatus();
}

bool DashboardViewModel::hasOpenRegister() const
{
    LocalCashRegisterService *registers = services() ? services()->registers() : nullptr;
    return registers && registers->activeRegister().has_value();
}

void DashboardViewModel::syncNow()
{
    _syncNow();
}

QCoro::Task<void> DashboardViewModel::_syncNow()
{
    SyncService *sync = services() ? services()->sync() : nullptr;
    if (!sync || m_syncRequested)
        co_return;
    QPointer<DashboardViewModel> self(this);
    QPointer<NoticeCenter> notices = services()->notices();
    NetworkChecker *network = services()->network();
    m_syncRequested = true;
    QString text;
    NoticeCenter::Kind kind = NoticeCenter::Green;
    try {
        const SyncPassOutcome outcome = co_await runSyncPass(*sync, network);
        text = outcome.offline ? offlineSyncText() : outcome.lastMessage.value_or(QStringLiteral("Sync completed"));
        if (text.contains(QStringLiteral("failed"), Qt::CaseInsensitive))
            kind = NoticeCenter::Red;
    } catch (...) {
        text = QStringLiteral("Sync failed: ") + withoutExceptionPrefix(currentErrorText());
        kind = NoticeCenter::Red;
    }
    if (notices)
        notices->show(text, kind);
    if (self)
        m_syncRequested = false;
}

void DashboardViewModel::resetCache()
{
    RecordStore *store = services() ? services()->store() : nullptr;
    if (!store)
        return;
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
    if (AuthService *auth = services() ? services()->auth() : nullptr) {
        auth->logout();
        emit loggedOut();
    }
}

void DashboardViewModel::openCustomerDisplay()
{
    if (CartProvider *cart = services() ? services()->cart() : nullptr)
        cart->launchCustomerDisplay();
}
