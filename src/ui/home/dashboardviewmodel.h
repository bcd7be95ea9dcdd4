#pragma once

#include "common/clock.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

class SalesFigures;

// The dashboard: the greeting, the figures of the terminal at a glance, the sync and
// connection cards, and the actions that lead elsewhere. It holds no state of its own; every
// text is worked out from the services when asked, and a change signal follows each source.
class DashboardViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString greeting READ greeting NOTIFY clockChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY clockChanged)
    Q_PROPERTY(QString businessName READ businessName NOTIFY businessChanged)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY figuresChanged)
    Q_PROPERTY(QString salesTodayText READ salesTodayText NOTIFY figuresChanged)
    Q_PROPERTY(QString productCountText READ productCountText NOTIFY figuresChanged)
    Q_PROPERTY(int pendingSales READ pendingSales NOTIFY figuresChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY syncChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY connectionChanged)
    Q_PROPERTY(bool hasOpenRegister READ hasOpenRegister NOTIFY registerChanged)

public:
    explicit DashboardViewModel(QObject *parent = nullptr);

    // Tests fix the time; the greeting and "today" follow it.
    void setClock(Clock clock);

    QString greeting() const;
    QString todayText() const;
    QString businessName() const;
    QString totalSalesText() const;
    QString salesTodayText() const;
    QString productCountText() const;
    int pendingSales() const;
    bool isSyncing() const;
    bool isOnline() const;
    bool hasOpenRegister() const;

    static QString greetingFor(int hour);

    Q_INVOKABLE void opened();
    // Logs "Screen: Dashboard drawn" once, after the first frame of `window` that follows.
    Q_INVOKABLE void logWhenDrawn(QQuickWindow *window);
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void resetCache();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void openCustomerDisplay();
    // The selling screen, through the register-opening screen while no register is open
    // (once the window has that screen).
    Q_INVOKABLE void openPointOfSale();

signals:
    void clockChanged();
    void businessChanged();
    void figuresChanged();
    void syncChanged();
    void connectionChanged();
    void registerChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Store | AppServices::Sync | AppServices::Network | AppServices::Registers
            | AppServices::Business | AppServices::Auth | AppServices::Cart | AppServices::CustomerDisplay;
    }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _syncNow();

    Clock m_clock = systemClock();
    QPointer<SalesFigures> m_figures;
    // The greeting and the date move on with the time of day while the screen stays open.
    QTimer m_minuteTimer;
    bool m_syncRequested = false;
    QMetaObject::Connection m_firstFrame;
    bool m_drawnLogged = false;
};
