#pragma once

#include "common/clock.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/salereturn.h"
#include "sales/voidedsale.h"
#include "sales/salesprojection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>

class LocalProductService;
class RecordStore;

// The server's acceptance of one sale: its transaction id and sell lines (null or an array).
struct SyncMark
{
    QString localId;
    qint64 serverId = 0;
    std::optional<nlohmann::ordered_json> sellLines;
};

// Sales (sales_box, keyed by localId) and quotations (quotations_box). Observable: listeners
// hear of a saved sale before its stock is lowered.
class LocalSalesService : public QObject
{
    Q_OBJECT
public:
    LocalSalesService(RecordStore &store, LocalProductService &products, Clock clock = systemClock(),
                      QObject *parent = nullptr);

    // Stores the sale under its localId, notifies, then lowers the stock of each line in order
    // (all before returning). A failed store write throws before anything is notified; stock
    // updates never throw.
    void saveSale(const Sale &sale);
    QList<Sale> getAllSales() const;      // key order (localId text), not time order
    QList<Sale> getUnsyncedSales() const; // same order
    // The quantities of the sales the server has not accepted yet, by line key (variation id,
    // else product id): stock the server still counts that this terminal has sold.
    QHash<qint64, double> pendingQuantities() const;
    // The sales dated strictly between the two times, in key order.
    QList<Sale> getSalesBetween(const QDateTime &from, const QDateTime &to) const;
    std::optional<Sale> getSale(const QString &localId) const;
    // Marks the sale as accepted by the server and copies the server's line ids (sell lines:
    // a JSON array of objects with "variation_id" and "id", or null). Unknown localId: nothing
    // happens. Sell lines of another JSON type throw before anything changes. Does not notify.
    void markAsSynced(const QString &localId, qint64 serverId,
                      const std::optional<nlohmann::ordered_json> &sellLines = std::nullopt);
    // The same for several sales in one durable write: all or none are marked.
    void markManyAsSynced(const QList<SyncMark> &marks);
    void deleteSale(const QString &localId); // does not notify
    // Sum of finalTotal over the sales dated today (local calendar date), any status.
    double getTodaySalesValue() const;
    void saveQuotation(const Quotation &quotation); // does not notify
    // The quotation's status becomes "converted" (a sale took it up); none kept: nothing.
    void markQuotationConverted(const QString &localId);

    // Returns the server accepted (sale_returns_box, keyed by localId). Saving notifies.
    void saveReturn(const SaleReturn &saleReturn);
    // Deletes an unsent sale and keeps a note of the void (no notification, as deleteSale).
    void voidSale(const Sale &sale, const QDateTime &when, std::optional<QString> registerId,
                  std::optional<qint64> userId);
    QList<VoidedSale> getVoids() const; // key order
    QList<SaleReturn> getReturns() const; // key order
    // The recorded returns of one sale (ReturnRules::isOf), in key order.
    QList<SaleReturn> getReturnsOf(const Sale &sale) const;

    // The figures kept over sales_box for the dashboard, the history and the register screens:
    // built on first use from the stored bytes, then following every write.
    const SalesProjection &projection() const;

signals:
    void changed();

private:
    RecordStore &m_store;
    LocalProductService &m_products;
    Clock m_clock;
    mutable std::unique_ptr<SalesProjection> m_projection;
};
