#include "sync/registerupload.h"

#include <QStringList>

using namespace JsonRead;

namespace RegisterUpload {

QList<Sale> linkedSales(const CashRegister &shift, const QList<Sale> &sales)
{
    QList<Sale> linked;
    if (!shift.closedAt)
        return linked;
    for (const Sale &sale : sales) {
        if (sale.serverId && sale.transactionDate > shift.openedAt && sale.transactionDate < *shift.closedAt)
            linked.append(sale);
    }
    return linked;
}

Json body(const CashRegister &shift, const QList<Sale> &linked, qint64 locationId)
{
    QStringList ids;
    ids.reserve(linked.size());
    for (const Sale &sale : linked)
        ids.append(QString::number(*sale.serverId));

    Json j = Json::object();
    j["location_id"] = locationId;
    j["created_at"] = utf8(uploadDateText(shift.openedAt));
    j["closed_at"] = utf8(shift.closedAt ? uploadDateText(*shift.closedAt) : QString());
    j["initial_amount"] = shift.openingAmount;
    // The cash the cashier counted, so that a shortage shows in the back office; a shift
    // closed without a count falls back to what the terminal expected, then to the float.
    j["closing_amount"] = shift.closingAmount.value_or(shift.expectedAmount.value_or(shift.openingAmount));
    j["status"] = "close";
    j["total_card_slips"] = 0;
    j["total_cheques"] = 0;
    j["closing_note"] = utf8(shift.closingNote.value_or(kDefaultNote));
    j["transaction_ids"] = utf8(ids.join(u','));
    return j;
}

} // namespace RegisterUpload
