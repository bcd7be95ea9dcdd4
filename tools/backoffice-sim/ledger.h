#pragma once

#include "jsonutil.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <vector>

namespace sim {

// One sale the server accepted.
struct RecordedSale
{
    qint64 id = 0;
    std::string offlineId; // may be empty: a sale sent without one
    std::string invoiceNo;
    qint64 userId = 0;
    int receiveCount = 1;
    Json received;    // the sale object as last sent
    Json transaction; // the server's own form, with "sell_lines" and "payment_lines"
    // Sell lines whose quantity came off the stock, so a return or a delete gives back only
    // what was taken.
    QSet<qint64> stockLines;
};

// What terminals sent and the server recorded, with the id series the server hands out.
class Ledger
{
public:
    std::vector<RecordedSale> sales;
    Json deletedSales = Json::array(); // removed through DELETE /connector/api/sell/{id}
    Json returns = Json::array();
    Json registers = Json::array();
    Json expenses = Json::array();
    Json customers = Json::array(); // created through the API
    Json products = Json::array();  // created through the API

    RecordedSale *saleByOfflineId(const std::string &offlineId);
    RecordedSale *saleById(qint64 id);
    bool removeSale(qint64 id);
    // Counts one arrival of a sale with that offline id, accepted or not; returns the new count.
    int noteSaleReceived(const std::string &offlineId);
    int receiveCount(const std::string &offlineId) const;

    qint64 nextTransactionId() { return ++m_transactionId; }
    qint64 nextSellLineId() { return ++m_sellLineId; }
    qint64 nextPaymentId() { return ++m_paymentId; }
    qint64 nextRegisterId() { return ++m_registerId; }

    // Every request outside the admin API, as it arrived.
    void noteRequest(const QString &method, const QString &path, const QString &query,
                     bool hadAuthorization);

    Json toJson() const;
    void clear();
    // Ids handed out start this much higher (kept by clear()): a server that was down comes
    // back counting on, it does not give the ids it gave before again.
    void setIdOffset(qint64 offset);

private:
    QHash<QString, int> m_saleReceipts;
    QHash<QString, int> m_requestCounts; // "METHOD /path"
    Json m_recentRequests = Json::array();
    qint64 m_idOffset = 0;
    qint64 m_transactionId = 1000;
    qint64 m_sellLineId = 5000;
    qint64 m_paymentId = 8000;
    qint64 m_registerId = 300;
};

} // namespace sim
