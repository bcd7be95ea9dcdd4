#pragma once

#include "common/clock.h"
#include "sales/sale.h"
#include "sales/saleitem.h"
#include "sales/salepayment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class LocalProductService;
class LocalSalesService;

// What SalesService is built with. Callers use designated initialisers
// (SalesServiceDeps{.localSales = ..., .localProducts = ...}), so members added at the end
// with defaults (the HTTP client, the business details, the settings, the connectivity check)
// leave existing callers unchanged.
struct SalesServiceDeps
{
    LocalSalesService &localSales;
    LocalProductService &localProducts;
    Clock clock = systemClock();
    UuidGenerator newId = systemUuidGenerator();
};

// The figures of a finished cart, as handed to createSale.
struct SaleDraft
{
    QList<SaleItem> items;
    double finalTotal = 0;
    std::optional<QString> discountType;
    double discountAmount = 0;
    std::optional<qint64> taxRateId;
    double taxAmount = 0;
    double shippingCharges = 0;
    std::optional<QString> shippingDetails;
    qint64 contactId = 1;
    bool isKitchenOrder = false;
    std::optional<qint64> typesOfServiceId;
    std::optional<qint64> resWaiterId;
    std::optional<qint64> commissionAgentId;
    QString status = QStringLiteral("final");
    QString paymentStatus = QStringLiteral("paid");
    QList<SalePayment> payments;
    std::optional<qint64> priceGroupId;
};

// Completes sales: the single way a sale is made on the terminal. Observable.
class SalesService : public QObject
{
    Q_OBJECT
public:
    explicit SalesService(SalesServiceDeps deps, QObject *parent = nullptr);

    // Gives the sale a new localId and the current time, stores it and lowers the stock,
    // notifies, starts an upload pass without waiting for it, and returns the sale (with its
    // commission agent, which is not stored). A failed store write is thrown; nothing is then
    // notified or uploaded.
    QCoro::Task<Sale> createSale(SaleDraft draft);

    // The after-sale upload pass over every unsynced sale. The server connection is not wired
    // in yet, so the pass does nothing and sales stay unsynced until it is: the same outcome
    // as a pass run while offline.
    QCoro::Task<void> syncUnsyncedSales();

signals:
    void changed();

private:
    SalesServiceDeps m_deps;
};
