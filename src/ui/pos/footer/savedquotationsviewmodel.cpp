/*
 * Lists the stored quotations and brings a chosen one back into the cart, on to the checkout, or
 * to the printer. The box is the source of truth: each change to it rebuilds the whole list of
 * display rows. The rows carry only texts and the local id, so an action reads the full quotation
 * from the box again by that id. Loading and converting share asCart(), which maps a quotation to
 * a sale the cart can resume; converting also tells the cart which quotation the sale came from.
 */
#include "savedquotationsviewmodel.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "customers/localcustomerservice.h"
#include "receipts/receiptservice.h"
#include "sales/cartprovider.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <algorithm>

SavedQuotationsViewModel::SavedQuotationsViewModel(QObject *parent) : ScreenViewModel(parent) {}

void SavedQuotationsViewModel::attach(AppServices &services)
{
    // The box is set before the first reload(), which reads it without a null check.
    m_box = &services.store()->box(BoxNames::quotations);
    connect(m_box, &Box::changed, this, &SavedQuotationsViewModel::reload);
    reload();
}

void SavedQuotationsViewModel::reload()
{
    // Emptied first, so a failed read shows the error and an empty list rather than rows that may
    // be out of date.
    m_quotations.clear();
    QList<Quotation> all;
    try {
        all = m_box->values<Quotation>();
    } catch (...) {
        notify(QStringLiteral("Error: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
    // Newest first; being stable, the sort leaves quotations with equal dates in the order the box
    // gave them.
    std::stable_sort(all.begin(), all.end(),
                     [](const Quotation &a, const Quotation &b) { return a.transactionDate > b.transactionDate; });
    for (const Quotation &q : all) {
        QStringList parts{Format::dateTime(q.transactionDate, Format::DatePattern::shortDayAndTime),
                          QStringLiteral("%1 %2").arg(q.items.size()).arg(q.items.size() == 1 ? QStringLiteral("item")
                                                                                                : QStringLiteral("items"))};
        // A customer who is not found locally is left out of the subtitle; the row itself still
        // appears.
        if (q.contactId) {
            if (const std::optional<Contact> c = app().localCustomers()->getCustomer(*q.contactId))
                parts.append(c->name);
        }
        const bool converted = q.status == QLatin1String("converted");
        if (converted)
            parts.append(QStringLiteral("Converted"));
        // An id beginning "3f9a1c2b-77" gives the title "Quotation #3F9A1C2B"; the full id stays
        // in "localId" because the actions need it as the key.
        m_quotations.append(QVariantMap{
            {QStringLiteral("localId"), q.localId},
            {QStringLiteral("title"), QStringLiteral("Quotation #") + q.localId.left(8).toUpper()},
            {QStringLiteral("subtitle"), parts.join(QStringLiteral(" • "))},
            {QStringLiteral("note"), q.quotationNote.value_or(QString())},
            {QStringLiteral("totalText"), money()(q.finalTotal)},
            {QStringLiteral("converted"), converted},
        });
    }
    emit quotationsChanged();
}

std::optional<Quotation> SavedQuotationsViewModel::quotationOf(const QString &localId) const
{
    if (!m_box)
        return std::nullopt;
    // A record that cannot be read counts as absent, so callers have a single failure case to
    // handle.
    try {
        return m_box->get<Quotation>(BoxKey(localId));
    } catch (...) {
        return std::nullopt;
    }
}

// The customer and the price group travel with the lines, and the totals are copied as they were
// quoted, not worked out again here.
Sale SavedQuotationsViewModel::asCart(const Quotation &q)
{
    Sale cart;
    cart.products = q.items;
    cart.finalTotal = q.finalTotal;
    cart.taxRateId = q.taxRateId;
    cart.taxAmount = q.taxAmount;
    cart.discountType = q.discountType;
    cart.discountAmount = q.discountAmount;
    cart.shippingCharges = q.shippingCharges;
    cart.shippingDetails = q.shippingDetails;
    cart.contactId = q.contactId;
    cart.sellingPriceGroupId = q.sellingPriceGroupId;
    return cart;
}

bool SavedQuotationsViewModel::load(const QString &localId)
{
    // Read afresh from the box, since the row may be older than the record. A missing quotation
    // returns false with no notice and leaves the cart untouched.
    const std::optional<Quotation> q = quotationOf(localId);
    if (!q || !services())
        return false;
    app().cart()->resumeSale(asCart(*q));
    notify(QStringLiteral("Quotation loaded into the cart"), NoticeCenter::Blue);
    emit loaded();
    return true;
}

bool SavedQuotationsViewModel::convert(const QString &localId)
{
    std::optional<Quotation> q = quotationOf(localId);
    if (!q || !services())
        return false;
    // The cart is filled before navigating, so the checkout opens on the quotation's lines.
    app().cart()->resumeSale(asCart(*q));
    // Marked converted when the sale is stored, not now: the cashier may still leave the checkout.
    app().cart()->setSourceQuotation(q->localId);
    emit loaded();
    navigate(QStringLiteral("checkout"));
    return true;
}

void SavedQuotationsViewModel::print(const QString &localId)
{
    // The quotation is passed by value: the coroutine owns its copy after this local is gone.
    const std::optional<Quotation> q = quotationOf(localId);
    if (q && services())
        startDetached(_print(*q), QStringLiteral("Saved quotations: print"));
}

QCoro::Task<void> SavedQuotationsViewModel::_print(Quotation quotation)
{
    ReceiptParty party;
    if (quotation.contactId) {
        if (const std::optional<Contact> c = app().localCustomers()->getCustomer(*quotation.contactId))
            party.customerName = c->name;
    }
    // Everything needed after the wait is held in locals, because the dialog may close and take
    // this object with it. The result can then still be shown, as long as the notice center
    // exists.
    ReceiptService *receipts = app().receipts(); // lives as long as the program
    QPointer<NoticeCenter> notices = app().notices();
    try {
        const QString path = co_await receipts->printQuotation(std::move(quotation), party);
        if (notices)
            notices->show(QStringLiteral("Quotation saved: ") + path, NoticeCenter::Dark, 5000);
    } catch (...) {
        if (notices)
            notices->show(QStringLiteral("Print failed: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
}
