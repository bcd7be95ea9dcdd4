#pragma once

#include "shell/screenviewmodel.h"

#include <QPointer>
#include <QVariantList>

class Box;

// The suspended sales dialog: every parked cart of suspended_sales_box, the latest first,
// following the box while the dialog is open. Recalling one takes it out of the box and puts
// it back in the cart.
class SuspendedSalesViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // Each entry: "key", "title" (Sale # and 8 characters), "subtitle" (date • items), "totalText".
    Q_PROPERTY(QVariantList sales READ sales NOTIFY salesChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY salesChanged)

public:
    explicit SuspendedSalesViewModel(QObject *parent = nullptr);

    QVariantList sales() const { return m_sales; }
    bool isEmpty() const { return m_sales.isEmpty(); }

    // Takes the parked sale under `key` out of the box and replaces the cart with it. True
    // when it was recalled (the dialog then closes).
    Q_INVOKABLE bool recall(qint64 key);

signals:
    void salesChanged();
    void recalled();

protected:
    AppServices::Services needs() const override { return AppServices::Cart | AppServices::Store; }
    void attach(AppServices &services) override;

private:
    void reload();

    QPointer<Box> m_box;
    QVariantList m_sales;
};
