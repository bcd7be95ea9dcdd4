/*
 * Keeps what terminals sent and what was recorded, looks sales up, counts arrivals and requests,
 * and writes it all out as JSON. The id counters move together with one offset, which survives a
 * clear.
 */
#include "ledger.h"

#include <QStringList>
#include <algorithm>

namespace sim {

namespace {
constexpr size_t recentRequestLimit = 200;
}

// Sales sent without an offline id are stored with an empty one, so an empty search must not match
// them. The pointer goes into the sales vector and is good only until a sale is added or removed.
RecordedSale *Ledger::saleByOfflineId(const std::string &offlineId)
{
    if (offlineId.empty())
        return nullptr;
    for (RecordedSale &s : sales)
        if (s.offlineId == offlineId)
            return &s;
    return nullptr;
}

RecordedSale *Ledger::saleById(qint64 id)
{
    for (RecordedSale &s : sales)
        if (s.id == id)
            return &s;
    return nullptr;
}

bool Ledger::removeSale(qint64 id)
{
    const auto it = std::find_if(sales.begin(), sales.end(), [id](const RecordedSale &s) { return s.id == id; });
    if (it == sales.end())
        return false;
    sales.erase(it);
    return true;
}

int Ledger::noteSaleReceived(const std::string &offlineId)
{
    // An id not seen before starts at 0, so its first arrival returns 1.
    return ++m_saleReceipts[qs(offlineId)];
}

int Ledger::receiveCount(const std::string &offlineId) const
{
    return m_saleReceipts.value(qs(offlineId), 0);
}

void Ledger::noteRequest(const QString &method, const QString &path, const QString &query,
                         bool hadAuthorization)
{
    ++m_requestCounts[method + QLatin1Char(' ') + path];
    m_recentRequests.push_back(Json{{"method", ss(method)},
                                    {"path", ss(path)},
                                    {"query", ss(query)},
                                    {"authorization", hadAuthorization}});
    // Drops the oldest entry once there are more than 200; the per-path counts are not trimmed.
    if (m_recentRequests.size() > recentRequestLimit)
        m_recentRequests.erase(m_recentRequests.begin());
}

Json Ledger::toJson() const
{
    Json saleList = Json::array();
    for (const RecordedSale &s : sales)
        saleList.push_back(Json{{"id", s.id},
                                {"offline_id", s.offlineId.empty() ? Json() : Json(s.offlineId)},
                                {"invoice_no", s.invoiceNo},
                                {"receive_count", s.receiveCount},
                                {"user_id", s.userId},
                                {"transaction", s.transaction},
                                {"received", s.received}});
    Json receipts = Json::object();
    // QHash has no fixed order, so keys are sorted to give the same output for the same contents.
    QStringList ids = m_saleReceipts.keys();
    ids.sort();
    for (const QString &id : ids)
        receipts[ss(id)] = m_saleReceipts.value(id);
    Json counts = Json::object();
    QStringList keys = m_requestCounts.keys();
    keys.sort();
    for (const QString &k : keys)
        counts[ss(k)] = m_requestCounts.value(k);
    return Json{{"sales", saleList},
                {"sale_receipts", receipts},
                {"deleted_sales", deletedSales},
                {"returns", returns},
                {"registers", registers},
                {"expenses", expenses},
                {"customers", customers},
                {"products", products},
                {"request_counts", counts},
                {"recent_requests", m_recentRequests}};
}

void Ledger::clear()
{
    // The assignment resets the offset to 0 along with the counters, so it is saved first and
    // applied again.
    const qint64 offset = m_idOffset;
    *this = Ledger();
    setIdOffset(offset);
}

void Ledger::setIdOffset(qint64 offset)
{
    // Counters move by the difference, keeping ids already handed out. On a fresh ledger, offset
    // 500 takes 1000 to 1500, so the next transaction id is 1501. The stored offset must change
    // last, since the lines above use the old one.
    m_transactionId += offset - m_idOffset;
    m_sellLineId += offset - m_idOffset;
    m_paymentId += offset - m_idOffset;
    m_registerId += offset - m_idOffset;
    m_idOffset = offset;
}

} // namespace sim
