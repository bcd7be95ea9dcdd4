#pragma once

#include "sales/sale.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <vector>

// The return of some lines of one sale: a quantity per line between 0 and what is left to
// return of it (ReturnRules), a refund method, then one return of the chosen quantities; an
// accepted return prints its receipt when the cashier asked for it.
class ReturnItemsViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant sale READ sale WRITE setSale NOTIFY saleChanged)
    Q_PROPERTY(QString title READ title NOTIFY saleChanged)
    // One entry per sale line: name, detailText, quantity, left, checked, checkable,
    // canDecrease, canIncrease.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY linesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The payment method the refund is paid by ("cash" at the start), and the ones offered.
    Q_PROPERTY(QString refundMethod READ refundMethod WRITE setRefundMethod NOTIFY refundMethodChanged)
    Q_PROPERTY(QVariantList refundMethods READ refundMethods CONSTANT)
    // Whether an accepted return prints its receipt (offered, off at the start).
    Q_PROPERTY(bool printReceipt READ printReceipt WRITE setPrintReceipt NOTIFY printReceiptChanged)

public:
    explicit ReturnItemsViewModel(QObject *parent = nullptr);

    QVariant sale() const { return QVariant::fromValue(m_sale); }
    void setSale(const QVariant &sale);
    void loadSale(const Sale &sale);
    QString title() const;
    QVariantList lines() const;
    bool canConfirm() const;
    bool busy() const { return m_busy; }
    qint64 quantityAt(int row) const;
    qint64 leftAt(int row) const;
    QString refundMethod() const { return m_refundMethod; }
    void setRefundMethod(const QString &method);
    static QVariantList refundMethods();
    bool printReceipt() const { return m_printReceipt; }
    void setPrintReceipt(bool print);

    Q_INVOKABLE void increase(int row);
    Q_INVOKABLE void decrease(int row);
    // The line's check box: ticked returns the whole line, cleared returns none of it.
    Q_INVOKABLE void setChecked(int row, bool checked);
    Q_INVOKABLE void opened();
    // "Confirm Return"; finished follows with the answer.
    Q_INVOKABLE void confirm();

    // The lines sent back: each line with a quantity above 0, that quantity and its amount.
    static QList<SaleItem> returnLines(const Sale &sale, const std::vector<qint64> &quantities);

signals:
    void saleChanged();
    void linesChanged();
    void busyChanged();
    void refundMethodChanged();
    void printReceiptChanged();
    void finished(bool returned);

protected:
    AppServices::Services needs() const override { return AppServices::Sales | AppServices::Business; }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _confirm();
    void setQuantity(int row, qint64 quantity);
    void setBusy(bool busy);
    // What is left per line, from the returns recorded so far.
    void refreshLeft();

    Sale m_sale;
    std::vector<qint64> m_quantities;
    QList<qint64> m_left;
    QString m_refundMethod = QStringLiteral("cash");
    bool m_printReceipt = false;
    bool m_busy = false;
};
