#pragma once

#include "paymentlinesmodel.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QVariantList>

// The checkout: the order summary read from the cart, the payment lines being entered, the
// balance and the confirmation that stores the sale, prints its receipt and empties the cart.
// The balance strip and the confirm button follow every edit of an amount.
class CheckoutViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // Fixed when the screen opens.
    Q_PROPERTY(QString initialMethod READ initialMethod WRITE setInitialMethod NOTIFY parametersChanged)
    Q_PROPERTY(bool multiplePayments READ multiplePayments WRITE setMultiplePayments NOTIFY parametersChanged)

    Q_PROPERTY(PaymentLinesModel *paymentLines READ paymentLines CONSTANT)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods CONSTANT)
    // Each: "quantityText", "name", "unitPriceText", "lineTotalText".
    Q_PROPERTY(QVariantList orderLines READ orderLines NOTIFY cartChanged)
    Q_PROPERTY(QString orderHeader READ orderHeader NOTIFY cartChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY cartChanged)
    Q_PROPERTY(bool showDiscount READ showDiscount NOTIFY cartChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY cartChanged)
    Q_PROPERTY(bool showTax READ showTax NOTIFY cartChanged)
    Q_PROPERTY(QString taxText READ taxText NOTIFY cartChanged)
    Q_PROPERTY(bool showShipping READ showShipping NOTIFY cartChanged)
    Q_PROPERTY(QString shippingText READ shippingText NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(QString currencyPrefix READ currencyPrefix NOTIFY cartChanged)

    Q_PROPERTY(bool showBalance READ showBalance NOTIFY balanceChanged)
    Q_PROPERTY(bool balanceOwed READ balanceOwed NOTIFY balanceChanged)
    Q_PROPERTY(QString balanceLabel READ balanceLabel NOTIFY balanceChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY balanceChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY balanceChanged)
    // Why the confirm button is disabled, when the cashier can do something about it.
    Q_PROPERTY(QString confirmHint READ confirmHint NOTIFY balanceChanged)
    Q_PROPERTY(bool canRemoveLines READ canRemoveLines NOTIFY balanceChanged)

    Q_PROPERTY(bool autoSaveReceipt READ autoSaveReceipt WRITE setAutoSaveReceipt NOTIFY autoSaveReceiptChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY processingChanged)

    // Each: "id", "text" ("name (number)").
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY accountsChanged)

public:
    explicit CheckoutViewModel(QObject *parent = nullptr);

    QString initialMethod() const { return m_initialMethod; }
    void setInitialMethod(const QString &method);
    bool multiplePayments() const { return m_multiplePayments; }
    void setMultiplePayments(bool multiple);

    // The model is a member, so the pointer is good for as long as this object lives and must not
    // be deleted by the caller.
    PaymentLinesModel *paymentLines() { return &m_lines; }
    QVariantList paymentMethods() const { return PaymentLinesModel::methods(); }
    QVariantList orderLines() const { return m_orderLines; }
    QString orderHeader() const;
    QString subtotalText() const;
    bool showDiscount() const;
    QString discountText() const;
    bool showTax() const;
    QString taxText() const;
    bool showShipping() const;
    QString shippingText() const;
    QString totalText() const;
    QString currencyPrefix() const;

    double totalPaid() const { return m_lines.totalPaid().toReal(); }
    bool showBalance() const { return m_lines.rowCount() > 0; }
    bool balanceOwed() const;
    QString balanceLabel() const;
    QString balanceText() const;
    bool canConfirm() const;
    QString confirmHint() const;
    bool canRemoveLines() const { return m_lines.rowCount() > 1; }

    bool autoSaveReceipt() const { return m_autoSaveReceipt; }
    void setAutoSaveReceipt(bool on);
    bool isProcessing() const { return m_isProcessing; }
    QVariantList accounts() const { return m_accounts; }

    // Right after the first drawing: the line(s) the screen opens with.
    Q_INVOKABLE void fillLines();
    Q_INVOKABLE void addLine(const QString &method);
    Q_INVOKABLE void removeLine(int row);
    Q_INVOKABLE void fillRemaining(int row);
    // The amount field's text, read with the business's separators; a refused text counts as
    // nothing paid and keeps the confirm button off, its reason shown as the hint.
    Q_INVOKABLE void setAmountText(int row, const QString &text);
    Q_INVOKABLE void setReference(int row, const QString &text);
    Q_INVOKABLE void setNote(int row, const QString &text);
    Q_INVOKABLE void setAccount(int row, qint64 accountId);
    // "CONFIRM TRANSACTION".
    Q_INVOKABLE void confirm();
    // Enter in a payment field: confirms when it can, else shows why not.
    Q_INVOKABLE void confirmFromKeyboard();

    // The confirmation itself; public so tests can await it.
    QCoro::Task<void> _processSale();

signals:
    void parametersChanged();
    void cartChanged();
    // Also emitted on cart changes and by setProcessing(), since canConfirm depends on the total
    // and on the processing flag.
    void balanceChanged();
    void autoSaveReceiptChanged();
    void processingChanged();
    void accountsChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Cart | AppServices::Sales | AppServices::LocalSales | AppServices::Receipts | AppServices::Accounts;
    }
    void attach(AppServices &services) override;

private:
    void readCart();
    void readAccounts();
    void setProcessing(bool processing);
    QString amount(double value) const;
    // This terminal's sales on the customer's account that the downloaded debt does not hold.
    Money ownUnpaid(const Contact &customer) const;

    // Used by fillLines() only for a single payment; with m_multiplePayments set, the lines are
    // cash and card regardless.
    QString m_initialMethod = QStringLiteral("cash");
    bool m_multiplePayments = false;
    // Holds the amounts being entered; the paid sum is taken from it at each read and not stored
    // here.
    PaymentLinesModel m_lines;
    // Rebuilt as a whole by readCart(), with texts already formatted, so a change of currency
    // reaches the rows too.
    QVariantList m_orderLines;
    QVariantList m_accounts;
    QString m_symbol;
    bool m_autoSaveReceipt = true;
    // Change it through setProcessing(), which also announces canConfirm.
    bool m_isProcessing = false;
};
