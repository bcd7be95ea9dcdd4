#pragma once

#include "sales/cartactions.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QString>

// The selling screen's footer: the actions that end or park the cart (quick sales, suspend,
// quotation, the checkout's three ways in), "Clear", the running total and the way to the
// sales history. Buttons are shown by permission and enabled by the cart; the function keys
// do what their button does, only while `active` (the selling screen on top, no dialog open).
class FooterViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // Under 1100 pixels the footer uses its short labels; the QML sets it from the width.
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY compactChanged)
    // Bound by the selling screen: true only while it is on top and no dialog is open.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(bool canDraft READ canDraft NOTIFY permissionsChanged)
    Q_PROPERTY(bool canQuote READ canQuote NOTIFY permissionsChanged)
    Q_PROPERTY(bool canSell READ canSell NOTIFY permissionsChanged)
    Q_PROPERTY(bool canViewSales READ canViewSales NOTIFY permissionsChanged)
    // Whether each cart action can be taken now (CartActions::check).
    Q_PROPERTY(bool draftReady READ draftReady NOTIFY readinessChanged)
    Q_PROPERTY(bool quotationReady READ quotationReady NOTIFY readinessChanged)
    Q_PROPERTY(bool suspendReady READ suspendReady NOTIFY readinessChanged)
    Q_PROPERTY(bool creditReady READ creditReady NOTIFY readinessChanged)
    Q_PROPERTY(bool cardReady READ cardReady NOTIFY readinessChanged)
    // A quick sale is being stored: further presses are ignored until it ends.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString draftLabel READ draftLabel NOTIFY compactChanged)
    Q_PROPERTY(QString creditLabel READ creditLabel NOTIFY compactChanged)
    Q_PROPERTY(QString cardLabel READ cardLabel NOTIFY compactChanged)
    Q_PROPERTY(QString multiLabel READ multiLabel NOTIFY compactChanged)
    Q_PROPERTY(QString cashLabel READ cashLabel NOTIFY compactChanged)
    Q_PROPERTY(QString historyLabel READ historyLabel NOTIFY compactChanged)

public:
    explicit FooterViewModel(QObject *parent = nullptr);

    bool compact() const { return m_compact; }
    void setCompact(bool compact);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool hasLines() const;
    QString totalText() const;
    bool canDraft() const;
    bool canQuote() const;
    bool canSell() const;
    bool canViewSales() const;
    bool busy() const { return m_busy; }
    bool draftReady() const;
    bool quotationReady() const;
    bool suspendReady() const;
    bool creditReady() const;
    bool cardReady() const;
    QString draftLabel() const;
    QString creditLabel() const;
    QString cardLabel() const;
    QString multiLabel() const;
    QString cashLabel() const;
    QString historyLabel() const;

    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void creditSale();
    // Asks for the quotation dialog, or shows "Cart is empty" instead.
    Q_INVOKABLE void openQuotation();
    // Asks for the suspend confirmation (the cart must have lines).
    Q_INVOKABLE void askSuspend();
    // The confirmation's "Suspend": parks the cart; the notice comes once it is stored.
    Q_INVOKABLE void suspend();
    // Each action asks CartActions::check first.
    Q_INVOKABLE void cardOnly();
    Q_INVOKABLE void multiplePay();
    Q_INVOKABLE void directCash();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void openSuspendedSales();
    // A function key (Qt::Key_F4, F8, F9, F10, F12): the action of its button when the footer
    // is active and that button is shown and enabled. True when it did something.
    Q_INVOKABLE bool functionKey(int key);

signals:
    void compactChanged();
    void activeChanged();
    void cartChanged();
    void permissionsChanged();
    void busyChanged();
    void readinessChanged();
    void quotationRequested();
    void suspendConfirmationRequested();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Cart | AppServices::Auth | AppServices::Sales | AppServices::LocalSales | AppServices::Receipts;
    }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _quickSale(QString status);
    QCoro::Task<void> _suspend();
    void openCheckout(CartActions::Action action, const QString &method, bool multiple);
    bool allowed(const QString &permission) const;
    CartActions::State state() const;
    bool ready(CartActions::Action action) const;
    // Asks the rule; `say` shows its refusal. A button shows it by being disabled (a press
    // that still arrives is a double press racing the cart), a function key must say it.
    bool may(CartActions::Action action, bool say = false) const;

    bool m_compact = false;
    bool m_active = false;
    bool m_busy = false;
};
