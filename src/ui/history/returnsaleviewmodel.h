#pragma once

#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>

// The lookup of a past sale by its invoice number on the server, which hands the sale found to
// the return dialog.
class ReturnSaleViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString invoiceText READ invoiceText WRITE setInvoiceText NOTIFY invoiceTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit ReturnSaleViewModel(QObject *parent = nullptr);

    QString invoiceText() const { return m_invoiceText; }
    void setInvoiceText(const QString &text);
    bool busy() const { return m_busy; }

    Q_INVOKABLE void opened();
    // "Lookup & Return" and Enter in the field.
    Q_INVOKABLE void lookup();

signals:
    void invoiceTextChanged();
    void busyChanged();
    // The sale was found and its return dialog asked for: this dialog goes.
    void found();

protected:
    AppServices::Services needs() const override { return AppServices::Sales; }
    void attach(AppServices &) override {}

private:
    QCoro::Task<void> _lookup(QString invoiceNo);
    void setBusy(bool busy);

    QString m_invoiceText;
    bool m_busy = false;
};
