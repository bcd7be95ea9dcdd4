#pragma once

#include "sales/quotation.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantList>

class Box;

// The saved quotations of quotations_box, the newest first, following the box while the dialog
// is open: each can be loaded into the cart, turned into a sale (loaded, then the checkout),
// or printed as a quotation.
class SavedQuotationsViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // Each entry: "localId", "title" (Quotation # and 8 characters), "subtitle" (date • items •
    // customer), "note", "totalText", "converted".
    Q_PROPERTY(QVariantList quotations READ quotations NOTIFY quotationsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY quotationsChanged)

public:
    explicit SavedQuotationsViewModel(QObject *parent = nullptr);

    QVariantList quotations() const { return m_quotations; }
    bool isEmpty() const { return m_quotations.isEmpty(); }

    // Replaces the cart with the quotation's lines, customer and adjustments. True when loaded.
    Q_INVOKABLE bool load(const QString &localId);
    // Loads it, marks it "converted" and opens the checkout to take the payment.
    Q_INVOKABLE bool convert(const QString &localId);
    Q_INVOKABLE void print(const QString &localId);

    // The quotation as a cart to resume: its lines and adjustments, no payment.
    static Sale asCart(const Quotation &quotation);

signals:
    void quotationsChanged();
    void loaded();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Cart | AppServices::Store | AppServices::Receipts | AppServices::LocalCustomers;
    }
    void attach(AppServices &services) override;

private:
    void reload();
    std::optional<Quotation> quotationOf(const QString &localId) const;
    QCoro::Task<void> _print(Quotation quotation);

    QPointer<Box> m_box;
    QVariantList m_quotations;
};
