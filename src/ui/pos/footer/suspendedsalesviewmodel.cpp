/*
 * Shows the parked carts and moves a chosen one back into the cart. The list is rebuilt from the
 * box at attach and on each change to it, and every row carries the box key that recall() needs.
 * Recalling reads the sale, deletes it from the box, hands it to the cart and then signals
 * success, in that order.
 */
#include "suspendedsalesviewmodel.h"

#include "common/apperror.h"
#include "common/formatting.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

SuspendedSalesViewModel::SuspendedSalesViewModel(QObject *parent) : ScreenViewModel(parent) {}

void SuspendedSalesViewModel::attach(AppServices &services)
{
    m_box = &services.store()->box(BoxNames::suspendedSales);
    connect(m_box, &Box::changed, this, &SuspendedSalesViewModel::reload);
    reload();
}

void SuspendedSalesViewModel::reload()
{
    // Cleared before the read, so an error leaves an empty list; salesChanged() is emitted either
    // way.
    m_sales.clear();
    QList<std::pair<BoxKey, Sale>> entries;
    try {
        entries = m_box->entries<Sale>();
    } catch (...) {
        notify(QStringLiteral("Error: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
    // Keys grow with each park: the latest is the last key.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const Sale &sale = it->second;
        // A key that is not an integer is given as -1, since recall() takes only integer keys. One
        // product reads "1 item", three read "3 items".
        m_sales.append(QVariantMap{
            {QStringLiteral("key"), it->first.isInt() ? qint64(it->first.toInt()) : qint64(-1)},
            {QStringLiteral("title"), QStringLiteral("Sale #") + sale.localId.left(8)},
            {QStringLiteral("subtitle"), QStringLiteral("%1 • %2 %3")
                                             .arg(Format::dateTime(sale.transactionDate, Format::DatePattern::shortDayAndTime))
                                             .arg(sale.products.size())
                                             .arg(sale.products.size() == 1 ? QStringLiteral("item") : QStringLiteral("items"))},
            {QStringLiteral("totalText"), money()(sale.finalTotal)},
        });
    }
    emit salesChanged();
}

bool SuspendedSalesViewModel::recall(qint64 key)
{
    if (!m_box)
        return false;
    try {
        // This is a copy, so it outlives the deletion below. A second press for the same key finds
        // nothing and returns false without a notice.
        const std::optional<Sale> sale = m_box->get<Sale>(BoxKey(key));
        if (!sale)
            return false;
        // Out of the box first: a failed delete leaves both the box and the cart as they were,
        // never the same cart parked and in the cart at once.
        m_box->deleteKey(BoxKey(key));
        app().cart()->resumeSale(*sale);
    } catch (...) {
        notify(QStringLiteral("Error: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        return false;
    }
    // Reached only when the box and the cart have both been updated, so a listener can close the
    // dialog on it.
    emit recalled();
    return true;
}
