#pragma once

#include "auth/recordowners.h"
#include "common/clock.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/saleitem.h"
#include "sales/salereturn.h"
#include "sales/salepayment.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

class ApiClient;
class BusinessDetailsSource;
class LocalProductService;
class LocalSalesService;
class NetworkChecker;
class SaleUploader;
class SalesInFlight;
class SettingsService;
class TemporaryCustomers;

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
    // The server connection. Without a client the after-sale upload does nothing and sales
    // wait for the sync loop; without a connectivity check the server counts as reachable.
    ApiClient *api = nullptr;
    BusinessDetailsSource *business = nullptr;
    SettingsService *settings = nullptr;
    NetworkChecker *network = nullptr;
    // Shared with SyncService so one sale is never sent by both at once; without one the
    // service keeps its own.
    SalesInFlight *inFlight = nullptr;
    // Creates customers added offline on the server before their sales are sent.
    TemporaryCustomers *temporaryCustomers = nullptr;
    // Each sale is recorded as its cashier's and goes up only under their online login.
    RecordOwners owners{};
};

// The figures of a finished cart, as handed to createSale.
struct SaleDraft
{
    QList<SaleItem> items{};
    double finalTotal = 0;
    std::optional<QString> discountType{};
    double discountAmount = 0;
    std::optional<qint64> taxRateId{};
    double taxAmount = 0;
    double shippingCharges = 0;
    std::optional<QString> shippingDetails{};
    qint64 contactId = 1;
    bool isKitchenOrder = false;
    std::optional<qint64> typesOfServiceId{};
    std::optional<qint64> resWaiterId{};
    std::optional<qint64> commissionAgentId{};
    QString status = QStringLiteral("final");
    QString paymentStatus = QStringLiteral("paid");
    QList<SalePayment> payments{};
    std::optional<qint64> priceGroupId{};
    std::optional<QString> cashierName{};
    // The saved quotation this sale takes up: marked converted once the sale is stored.
    std::optional<QString> fromQuotation{};
};

// The values of a quotation, as handed to createQuotation.
struct QuotationDraft
{
    std::optional<qint64> contactId{};
    std::optional<QString> discountType{};
    std::optional<QDateTime> expiryDate{};
    QList<SaleItem> items{};
    std::optional<qint64> priceGroupId{};
    double discountAmount = 0;
    double shippingCharges = 0;
    double taxAmount = 0;
    double finalTotal = 0;
    std::optional<QString> quotationNote{};
    std::optional<QString> shippingDetails{};
    std::optional<qint64> taxRateId{};
};

// How a return ended: accepted, or refused with the reason the cashier is shown (the server's
// own message when it gave one). An accepted server return carries the record kept of it.
struct ReturnOutcome
{
    bool accepted = false;
    QString refusal;
    std::optional<SaleReturn> record{};
    explicit operator bool() const { return accepted; }
};

// What the terminal knows of a return beyond its lines: kept in its record.
struct ReturnDetails
{
    QString refundMethod = QStringLiteral("cash");
    std::optional<QString> registerId{};
    std::optional<qint64> userId{};
};

// Completes sales: the single way a sale is made on the terminal. Observable.
class SalesService : public QObject
{
    Q_OBJECT
public:
    explicit SalesService(SalesServiceDeps deps, QObject *parent = nullptr);
    ~SalesService() override;

    // Gives the sale a new localId and the current time, stores it and lowers the stock,
    // notifies, starts the upload of this sale without waiting for it, and returns the sale
    // (with its commission agent, which is not stored). A failed store write is thrown;
    // nothing is then notified or uploaded.
    QCoro::Task<Sale> createSale(SaleDraft draft);

    // The after-sale upload of one new sale. Nothing is sent offline or while the uploads back
    // off from a failing server: the sale then waits for the sync loop, as it does when the
    // loop is sending it.
    QCoro::Task<void> uploadNewSale(QString localId);
    // Uploads every unsynced sale now, one after another, through the same uploader; stops at a
    // failing server. Returns at once while it already runs, offline or while backing off.
    QCoro::Task<void> syncUnsyncedSales();
    bool isUploading() const { return m_uploads > 0; }

    // Looks a past sale up on the server by its invoice number; none when it is unknown or
    // cannot be read (logged). Its lines carry what the server says was returned of them.
    QCoro::Task<std::optional<Sale>> getSaleByInvoiceNo(QString invoiceNo);
    // A sale never uploaded is voided whole (its stock put back, the sale deleted), whatever
    // lines are given; an uploaded one has the given lines returned on the server, unless they
    // pass what is left to return (ReturnRules), and the accepted return is recorded
    // (LocalSalesService::saveReturn) with the server's credit note number. A failure is logged
    // and yields its reason.
    QCoro::Task<ReturnOutcome> processReturn(Sale sale, QList<SaleItem> lines, ReturnDetails details = {});
    // Stores a new open quotation (never sent to the server) and yields it.
    QCoro::Task<Quotation> createQuotation(QuotationDraft draft);

signals:
    void changed();

private:
    SaleReturn recordOf(const Sale &sale, QList<SaleItem> lines, ReturnDetails details,
                        const nlohmann::ordered_json &answer) const;

    SalesServiceDeps m_deps;
    std::unique_ptr<SalesInFlight> m_ownInFlight;
    SalesInFlight &m_inFlight;
    std::unique_ptr<SaleUploader> m_uploader; // none without a client
    int m_uploads = 0;       // after-sale uploads and runs under way
    bool m_syncingAll = false;
};
