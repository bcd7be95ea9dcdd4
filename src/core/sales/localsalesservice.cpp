/*
 * Keeps sales, quotations, returns and voids in boxes of the local store and answers questions
 * about them. Sales are stored under their local id, and the sync marks write the server's ids
 * back onto those same records. Queries by sync state, period or day go through the projection,
 * which yields keys or a sum; full records are then read for the chosen keys alone. Saving a sale
 * also hands its quantities to the product service, and voiding one leaves a trace before the sale
 * is deleted.
 */
#include "sales/localsalesservice.h"

#include "common/apperror.h"
#include "products/localproductservice.h"
#include "records/storedrecords.h"
#include "sales/salereturns.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <algorithm>

using nlohmann::ordered_json;

namespace {

// The server sends a line's id as a number or as text; a text is read as a decimal number.
std::optional<qint64> sellLineId(const ordered_json &id)
{
    if (id.is_number_integer())
        return id.get<qint64>();
    // A text such as " 42 " gives 42. Other JSON is turned into its own text, so null or 12.5 does
    // not parse and gives no id.
    const std::string text = id.is_string() ? id.get<std::string>() : id.dump();
    bool ok = false;
    const qint64 value = QString::fromStdString(text).trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Whether a JSON "variation_id" names this line's variation: numbers compare by value, a text
// never equals a number, and a missing or null member matches a line without variation.
bool sameVariation(const std::optional<qint64> &lineVariation, const ordered_json &variation)
{
    if (variation.is_null())
        return !lineVariation;
    if (!lineVariation)
        return false;
    if (variation.is_number_integer())
        return variation.get<qint64>() == *lineVariation;
    // A float is compared without rounding: 7.0 names variation 7, while 7.5 names none.
    if (variation.is_number_float())
        return variation.get<double>() == double(*lineVariation);
    return false;
}

} // namespace

LocalSalesService::LocalSalesService(RecordStore &store, LocalProductService &products, Clock clock, QObject *parent)
    : QObject(parent), m_store(store), m_products(products), m_clock(std::move(clock))
{
}

const SalesProjection &LocalSalesService::projection() const
{
    Box &box = m_store.box(BoxNames::sales);
    // The projection belongs to one Box object, so it is built on first use and again whenever the
    // store hands back a different one.
    if (!m_projection || m_projection->box() != &box)
        m_projection = std::make_unique<SalesProjection>(box);
    return *m_projection;
}

void LocalSalesService::saveSale(const Sale &sale)
{
    // The sale is written first: if that throws, no change is announced and no stock is touched.
    // Listeners hear of the sale before its stock changes are applied.
    m_store.box(BoxNames::sales).putRecord(sale.localId, sale);
    emit changed();
    QList<StockChange> changes;
    changes.reserve(sale.products.size());
    // One change is made per line, so a product sold on two lines appears twice.
    for (const SaleItem &line : sale.products)
        changes.append(StockChange{line.productId, double(line.quantity), line.variationId});
    m_products.updateProductStocks(changes);
}

QList<Sale> LocalSalesService::getAllSales() const
{
    return m_store.box(BoxNames::sales).values<Sale>();
}

QList<Sale> LocalSalesService::getUnsyncedSales() const
{
    // Only the pending ones are decoded, not the year of uploaded sales around them.
    const Box &box = m_store.box(BoxNames::sales);
    QList<Sale> out;
    for (const BoxKey &key : projection().unsyncedKeys()) {
        // A key that yields no record is passed over, so the result can be shorter than the list
        // of keys.
        if (auto sale = box.get<Sale>(key))
            out.append(std::move(*sale));
    }
    return out;
}

QHash<qint64, double> LocalSalesService::pendingQuantities() const
{
    QHash<qint64, double> out;
    for (const Sale &sale : getUnsyncedSales()) {
        // Counted under the variation id, or the product id for a line without one: 2 of variation
        // 31 in one sale and 3 in another give 5 under 31.
        for (const SaleItem &line : sale.products)
            out[line.variationId.value_or(line.productId)] += double(line.quantity);
    }
    return out;
}

QList<Sale> LocalSalesService::getSalesBetween(const QDateTime &from, const QDateTime &to) const
{
    const Box &box = m_store.box(BoxNames::sales);
    QList<BoxKey> keys = projection().keysBetween(from, to);
    // The sales come back in the order of their keys, which is not a sort by time.
    std::sort(keys.begin(), keys.end());
    QList<Sale> out;
    out.reserve(keys.size());
    for (const BoxKey &key : keys) {
        if (auto sale = box.get<Sale>(key))
            out.append(std::move(*sale));
    }
    return out;
}

std::optional<Sale> LocalSalesService::getSale(const QString &localId) const
{
    return m_store.box(BoxNames::sales).get<Sale>(localId);
}

void LocalSalesService::markAsSynced(const QString &localId, qint64 serverId,
                                     const std::optional<ordered_json> &sellLines)
{
    markManyAsSynced({SyncMark{localId, serverId, sellLines}});
}

void LocalSalesService::markManyAsSynced(const QList<SyncMark> &marks)
{
    // A malformed answer must not mark any sale: they stay unsynced and are sent again.
    for (const SyncMark &mark : marks) {
        // A null list passes like a missing one: the sale is marked as synced and its lines keep
        // the ids they have.
        if (mark.sellLines && !mark.sellLines->is_array() && !mark.sellLines->is_null())
            throw AppError(QStringLiteral("The server's sell lines are not a list."));
    }
    Box &box = m_store.box(BoxNames::sales);
    // The changed records are gathered first and written together at the end, so an exception
    // while preparing them leaves the box as it was.
    std::vector<std::pair<BoxKey, Value>> entries;
    entries.reserve(size_t(marks.size()));
    for (const SyncMark &mark : marks) {
        auto sale = box.get<Sale>(mark.localId);
        // A sale that has left the box, by being voided for instance, is skipped and the other
        // marks still count.
        if (!sale)
            continue;
        sale->isSynced = true;
        sale->serverId = mark.serverId;
        if (mark.sellLines && mark.sellLines->is_array()) {
            for (const ordered_json &entry : *mark.sellLines) {
                if (!entry.is_object())
                    continue;
                const ordered_json variation = entry.value("variation_id", ordered_json());
                auto line = std::find_if(sale->products.begin(), sale->products.end(), [&](const SaleItem &item) {
                    return sameVariation(item.variationId, variation);
                });
                if (line == sale->products.end())
                    continue;
                // An id that cannot be read leaves this line without one, but the sale is still
                // marked as synced.
                line->transactionSellLineId = sellLineId(entry.value("id", ordered_json()));
            }
        }
        entries.emplace_back(BoxKey(mark.localId), Value::record(*sale));
    }
    if (!entries.empty())
        box.putAll(std::move(entries));
}

void LocalSalesService::deleteSale(const QString &localId)
{
    m_store.box(BoxNames::sales).deleteKey(localId);
}

double LocalSalesService::getTodaySalesValue() const
{
    // Converted to local time before the date is taken, so near midnight the day is the terminal's
    // and not that of UTC.
    return projection().totalOn(m_clock().toLocalTime().date());
}

void LocalSalesService::markQuotationConverted(const QString &localId)
{
    Box &box = m_store.box(BoxNames::quotations);
    std::optional<Quotation> quotation = box.get<Quotation>(BoxKey(localId));
    // An unknown quotation is ignored without an error, so the caller cannot tell it from a
    // converted one.
    if (!quotation)
        return;
    quotation->status = QStringLiteral("converted");
    box.putRecord(quotation->localId, *quotation);
}

void LocalSalesService::saveQuotation(const Quotation &quotation)
{
    m_store.box(BoxNames::quotations).putRecord(quotation.localId, quotation);
}

void LocalSalesService::saveReturn(const SaleReturn &saleReturn)
{
    m_store.box(BoxNames::saleReturns).putRecord(saleReturn.localId, saleReturn);
    emit changed();
}

void LocalSalesService::voidSale(const Sale &sale, const QDateTime &when, std::optional<QString> registerId,
                                 std::optional<qint64> userId)
{
    // The trace goes in before the sale is deleted, so a failure between the two leaves both
    // records rather than neither. It is stored under the sale's local id, so voiding the same
    // sale again replaces the trace.
    m_store.box(BoxNames::voidedSales)
        .putRecord(sale.localId, VoidedSale{sale.localId, sale.invoiceNo, sale.finalTotal, when, std::move(registerId), userId});
    deleteSale(sale.localId);
}

QList<VoidedSale> LocalSalesService::getVoids() const
{
    return m_store.box(BoxNames::voidedSales).values<VoidedSale>();
}

QList<SaleReturn> LocalSalesService::getReturns() const
{
    return m_store.box(BoxNames::saleReturns).values<SaleReturn>();
}

QList<SaleReturn> LocalSalesService::getReturnsOf(const Sale &sale) const
{
    // Reads all the stored returns on each call and leaves the matching to ReturnRules, which adds
    // up when called for many sales.
    return ReturnRules::returnsOf(sale, getReturns());
}
