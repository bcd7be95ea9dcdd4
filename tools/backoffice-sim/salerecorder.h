#pragma once

#include "simcontext.h"

namespace sim {

// Accepts sales the way the back office does: checks them against the shop, gives the
// transaction and each line a server id, lowers the stock, adds any unpaid part to the customer's
// debt. A sale whose offline id is already recorded is counted and answered with the existing
// transaction, never recorded twice.
class SaleRecorder
{
public:
    explicit SaleRecorder(SimContext &context) : m_context(context) {}

    struct Outcome
    {
        bool accepted = false;
        std::string error;
        Json transaction; // the server's form, when accepted
    };

    Outcome receive(const Json &sale, qint64 userId);

    // A recorded sale as the lookup endpoints show it (see SimConfig::sellLookup).
    Json lookupForm(const RecordedSale &sale) const;

private:
    struct Line
    {
        const Json *sent;
        qint64 productId;
        std::optional<qint64> variationId;
        double quantity;
    };

    std::optional<std::string> checkLines(const Json &products, std::vector<Line> &lines);
    std::string productName(qint64 productId, std::optional<qint64> variationId) const;

    SimContext &m_context;
};

} // namespace sim
