/*
 * Takes sales, quotations and returns from the caller, stores them through localSales and talks to
 * the server where one is configured. A new sale is written locally first and uploaded in the
 * background, so selling does not wait for the network. A return takes one of two ways: a sale not
 * yet uploaded is voided locally as a whole, while an uploaded one is posted to the server and
 * recorded here only once accepted. Both upload coroutines share m_uploads, and changed is emitted
 * when that count leaves zero and when it comes back to it.
 */
#include "sales/salesservice.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "net/networkchecker.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "sales/salejson.h"
#include "sales/salereturns.h"
#include "sales/salerules.h"
#include "sales/salesinflight.h"
#include "sales/saleupload.h"
#include "sales/saleuploader.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "business/uploadlocation.h"

using namespace JsonRead;

namespace {

// The server's count of what went back of each line, from the sell lines of its answer.
Sale withServerReturns(Sale sale, const Json &answer)
{
    // An answer without a list of sell lines leaves the sale as it was parsed.
    const Json *sellLines = answer.is_object() ? member(answer, "sell_lines") : nullptr;
    if (!sellLines || !sellLines->is_array())
        return sale;
    for (const Json &server : *sellLines) {
        if (!server.is_object())
            continue;
        const std::optional<qint64> id = parsedInt(member(server, "id"));
        const std::optional<double> count = parsedReal(member(server, "quantity_returned"));
        // Both values are needed. An answer line without an id must not go on to the comparison
        // below, where an empty id would equal the empty id of a sale line.
        if (!id || !count)
            continue;
        for (SaleItem &line : sale.products)
            if (line.transactionSellLineId == id)
                line.quantityReturned = qRound64(*count);
    }
    return sale;
}

} // namespace

// The initialisers read m_deps because deps has been moved from by then. m_inFlight is a
// reference, either to the shared object, which must outlive this service, or to the private one,
// which has to be constructed before it.
SalesService::SalesService(SalesServiceDeps deps, QObject *parent)
    : QObject(parent),
      m_deps(std::move(deps)),
      m_ownInFlight(m_deps.inFlight ? nullptr : std::make_unique<SalesInFlight>()),
      m_inFlight(m_deps.inFlight ? *m_deps.inFlight : *m_ownInFlight)
{
    // Without an API client there is no uploader: sales are still stored, and both upload
    // coroutines return at once.
    if (m_deps.api)
        m_uploader = std::make_unique<SaleUploader>(SaleUploaderDeps{.api = *m_deps.api,
                                                                     .localSales = m_deps.localSales,
                                                                     .inFlight = m_inFlight,
                                                                     .settings = m_deps.settings,
                                                                     .business = m_deps.business,
                                                                     .temporaryCustomers = m_deps.temporaryCustomers,
                                                                     .owners = m_deps.owners});
}

SalesService::~SalesService() = default;

// The draft is taken by value, so its lists and texts can be moved into the sale instead of
// copied.
QCoro::Task<Sale> SalesService::createSale(SaleDraft draft)
{
    Sale sale;
    sale.localId = m_deps.newId();
    sale.transactionDate = m_deps.clock();
    sale.products = std::move(draft.items);
    sale.finalTotal = draft.finalTotal;
    sale.discountType = std::move(draft.discountType);
    sale.discountAmount = draft.discountAmount;
    sale.taxRateId = draft.taxRateId;
    sale.taxAmount = draft.taxAmount;
    sale.shippingCharges = draft.shippingCharges;
    sale.shippingDetails = std::move(draft.shippingDetails);
    sale.contactId = draft.contactId;
    sale.isKitchenOrder = draft.isKitchenOrder;
    sale.typesOfServiceId = draft.typesOfServiceId;
    sale.resWaiterId = draft.resWaiterId;
    sale.commissionAgentId = draft.commissionAgentId;
    sale.status = std::move(draft.status);
    sale.paymentStatus = std::move(draft.paymentStatus);
    sale.cashierName = std::move(draft.cashierName);
    sale.payments = std::move(draft.payments);
    sale.sellingPriceGroupId = draft.priceGroupId;
    sale.isSynced = false;
    sale.userId = m_deps.owners.currentUser();
    // The last change before the sale is stored, so the copy in the box and the one returned to
    // the caller carry the same figures.
    SaleRules::roundFigures(sale);

    // Stores the sale, notifies its listeners and lowers the stock; a failed write ends here.
    m_deps.localSales.saveSale(sale);
    // Only after the sale is stored: if saveSale throws, the quotation is not marked as converted.
    if (draft.fromQuotation)
        m_deps.localSales.markQuotationConverted(*draft.fromQuotation);
    emit changed();
    // Started, not awaited: the caller prints and clears the cart while the upload runs. Only
    // this sale: the ones waiting from before are the loop's, which backs off a failing server.
    startDetached(uploadNewSale(sale.localId), QStringLiteral("SalesService: sales upload"));
    co_return sale;
}

QCoro::Task<void> SalesService::uploadNewSale(QString localId)
{
    // During a backoff the sale simply stays stored as unsynced, where a later pass over the
    // unsynced sales can find it.
    if (!m_uploader || m_inFlight.isBackingOff())
        co_return;
    // Counts overlapping uploads. With two running, changed is emitted when the first starts and
    // when the last ends, not in between.
    ++m_uploads;
    if (m_uploads == 1)
        emit changed();
    try {
        // Apart, not in one condition: GCC 12 mishandles co_await inside ||.
        bool connected = true;
        // With no network checker the terminal counts as connected and the upload is tried.
        if (m_deps.network)
            connected = co_await m_deps.network->isConnected();
        if (connected)
            co_await m_uploader->upload(localId, SaleUpload::Path::AfterSale);
    } catch (...) {
        // The uploader logs what it meets; only the connectivity check could get here.
    }
    // Reached after an exception as well, since the handler above swallows it; otherwise the count
    // would never return to zero.
    if (--m_uploads == 0)
        emit changed();
}

QCoro::Task<void> SalesService::syncUnsyncedSales()
{
    if (!m_uploader || m_syncingAll || m_inFlight.isBackingOff())
        co_return;
    // Set before the first co_await, so a second call made while this one is suspended turns back
    // above.
    m_syncingAll = true;
    ++m_uploads;
    if (m_uploads == 1)
        emit changed();
    try {
        bool connected = true;
        if (m_deps.network)
            connected = co_await m_deps.network->isConnected();
        if (connected) {
            // The list is read once, when the pass starts; a sale stored while it runs is not part
            // of it.
            for (const Sale &listed : m_deps.localSales.getUnsyncedSales()) {
                const SaleUploader::Report report = co_await m_uploader->upload(listed.localId, SaleUpload::Path::AfterSale);
                // When the server is down the remaining sales would fare no better, and during a
                // pause none of them could be claimed. Any other result moves on to the next sale,
                // so one refused sale does not hold up the rest.
                if (report.result == SaleUploader::Result::ServerDown || m_inFlight.isPaused())
                    break;
            }
        }
    } catch (...) {
        // The sales could not be read: nothing was sent.
    }
    m_syncingAll = false;
    if (--m_uploads == 0)
        emit changed();
}

// An empty result means either that no such sale was found or that the lookup failed; the failure
// is only logged, so the caller cannot tell them apart.
QCoro::Task<std::optional<Sale>> SalesService::getSaleByInvoiceNo(QString invoiceNo)
{
    try {
        if (!m_deps.api)
            throw AppError(QStringLiteral("No server connection"));
        const QString path = QStringLiteral("/connector/api/sell");
        // Built apart: GCC 12 cannot keep an initializer list alive across co_await.
        ApiClient::Query query;
        query.append({QStringLiteral("invoice_no"), invoiceNo});
        const ApiResponse response = co_await m_deps.api->get(path, query);
        if (response.status != 200)
            co_return std::nullopt;
        const Json &answer = response.body;
        if (!answer.is_object())
            throw AppError(QStringLiteral("Expected a JSON object as the sale lookup answer, found %1").arg(qtext(answer.type_name())));
        const Json *data = member(answer, "data");
        // A null or empty "data" is the ordinary answer for an unknown invoice number, whereas any
        // other type that is not an array is treated as an error.
        if (isNull(data) || (data->is_array() && data->empty()))
            co_return std::nullopt;
        if (!data->is_array())
            throw AppError(QStringLiteral("Expected an array for \"data\", found %1").arg(qtext(data->type_name())));
        const Json first = asObject(data->front(), "data");
        const Json *sellLines = optionalArray(first, "sell_lines");
        // When the search answer already carries the sell lines, the second request for the
        // details is spared.
        if (sellLines && !sellLines->empty())
            co_return std::optional<Sale>(withServerReturns(saleFromJson(first), first));

        const std::optional<QString> id = textForm(member(first, "id"));
        const ApiResponse detail = co_await m_deps.api->get(path + u'/' + id.value_or(QStringLiteral("null")));
        // If the details cannot be fetched, the sale from the search answer is returned without
        // its lines rather than nothing.
        if (detail.status != 200)
            co_return std::optional<Sale>(withServerReturns(saleFromJson(first), first));
        // The details may come wrapped in "data" or bare, so both forms are accepted. The
        // reference stays valid because detail lives until the coroutine ends.
        const Json *detailData = detail.body.is_object() ? member(detail.body, "data") : nullptr;
        const Json &found = isNull(detailData) ? detail.body : *detailData;
        co_return std::optional<Sale>(withServerReturns(saleFromJson(found), found));
    } catch (...) {
        blog(QStringLiteral("Error looking up sale %1: %2").arg(invoiceNo, currentErrorText()));
    }
    co_return std::nullopt;
}

// The arguments are taken by value because the coroutine still needs them after waiting for the
// server, when the caller's own copies may be gone.
QCoro::Task<ReturnOutcome> SalesService::processReturn(Sale sale, QList<SaleItem> lines, ReturnDetails details)
{
    if (!sale.isSynced) {
        try {
            // A sale on its way to the server cannot be voided: the server would keep it.
            // Nor one uploaded since the caller read it.
            const std::optional<Sale> stored = m_deps.localSales.getSale(sale.localId);
            // The first test covers sales being sent and those accepted but not yet marked, the
            // second those already marked in the box. Nothing is awaited from here to voidSale, so
            // no upload on this thread can claim the sale in between.
            if (m_inFlight.contains(sale.localId) || (stored && stored->isSynced))
                throw AppError(QStringLiteral("The sale is being uploaded or was just uploaded; open it again to return it."));
            // The whole sale is voided, whatever lines were chosen.
            for (const SaleItem &line : sale.products)
                m_deps.localProducts.updateProductStock(line.productId, -double(line.quantity), line.variationId);
            // Kept as a void, so the shift's reports count it.
            m_deps.localSales.voidSale(sale, m_deps.clock(), details.registerId, details.userId);
        } catch (...) {
            const QString reason = currentErrorText();
            blog(QStringLiteral("Return failed: ") + reason);
            co_return ReturnOutcome{false, withoutExceptionPrefix(reason)};
        }
        emit changed();
        co_return ReturnOutcome{true, {}};
    }

    try {
        if (!m_deps.api)
            throw AppError(QStringLiteral("No server connection"));
        // Refused here before the server is asked: what this terminal returned already counts.
        const QString tooMuch = ReturnRules::refusal(sale, m_deps.localSales.getReturnsOf(sale), lines);
        // An empty text means the return is allowed; otherwise it is the reason, and the handler
        // at the end passes it to the caller.
        if (!tooMuch.isEmpty())
            throw AppError(tooMuch);
        Json products = Json::array();
        for (const SaleItem &line : lines) {
            Json entry = Json::object();
            // The server matches the return by its own ids, so these are the sell line's and,
            // below, the transaction's server id, not the local ones.
            entry["sell_line_id"] = jsonOrNull(line.transactionSellLineId);
            entry["quantity"] = line.quantity;
            entry["unit_price_inc_tax"] = line.unitPrice;
            products.push_back(std::move(entry));
        }
        Json body = Json::object();
        body["transaction_id"] = jsonOrNull(sale.serverId);
        body["products"] = std::move(products);
        const ApiResponse response = co_await m_deps.api->post(QStringLiteral("/connector/api/sell-return"), std::move(body));
        const bool accepted = response.status == 200 || response.status == 201;
        // The returned units are on the shelf again now; the next catalogue counts them too.
        if (accepted) {
            // The stock calls take units sold, so units coming back are passed negated: a return
            // of 2 goes in as -2 and raises the stock by 2. Built before recordOf, which takes the
            // lines away by move.
            QList<StockChange> back;
            for (const SaleItem &line : lines)
                back.append(StockChange{line.productId, -double(line.quantity), line.variationId});
            m_deps.localProducts.updateProductStocks(back);
            SaleReturn record = recordOf(sale, std::move(lines), std::move(details), response.body);
            m_deps.localSales.saveReturn(record);
            emit changed();
            co_return ReturnOutcome{true, {}, std::move(record)};
        }
        // Thrown to the handler just below, so a refusal by status and an HttpError from the
        // client end in the same message.
        throw HttpError(response.status, response.body, QStringLiteral("The server refused the return (%1).").arg(response.status));
    } catch (const HttpError &e) {
        // The server's own words, when it gave any.
        const Json *message = e.body().is_object() ? member(e.body(), "message") : nullptr;
        // Only a non-empty text counts as the server's message; otherwise the error's own
        // description is shown. The log line below keeps the full error text either way.
        const QString refusal = message && message->is_string() && !message->get<std::string>().empty()
                                    ? qtext(message->get<std::string>())
                                    : withoutExceptionPrefix(e.description());
        blog(QStringLiteral("Return failed: ") + currentErrorText());
        co_return ReturnOutcome{false, refusal};
    } catch (...) {
        const QString reason = currentErrorText();
        blog(QStringLiteral("Return failed: ") + reason);
        co_return ReturnOutcome{false, withoutExceptionPrefix(reason)};
    }
}

SaleReturn SalesService::recordOf(const Sale &sale, QList<SaleItem> lines, ReturnDetails details, const Json &answer) const
{
    SaleReturn r;
    r.localId = m_deps.newId();
    r.saleLocalId = sale.localId;
    r.saleServerId = sale.serverId;
    r.saleInvoiceNo = sale.invoiceNo;
    r.contactId = sale.contactId;
    r.transactionDate = m_deps.clock();
    // A return without a refund method is recorded as cash.
    r.refundMethod = details.refundMethod.isEmpty() ? QStringLiteral("cash") : details.refundMethod;
    r.registerId = std::move(details.registerId);
    r.userId = details.userId;
    // Each line's total is worked out anew from the returned quantity, as the line may carry the
    // total of the whole sale line: 2 units back at 4.50 give 9.00.
    for (SaleItem &line : lines)
        line.lineTotal = Money::fromReal(line.unitPrice).times(double(line.quantity)).toReal();
    // Has to come before the lines are moved into the record, which leaves the list empty.
    r.refundAmount = ReturnRules::refundOf(lines).toReal();
    r.lines = std::move(lines);
    // The server's own figures where it gave them: its credit note and what it recorded.
    const Json *data = answer.is_object() ? member(answer, "data") : nullptr;
    const Json &made = isNull(data) ? answer : *data;
    if (made.is_object()) {
        r.serverId = parsedInt(member(made, "id"));
        r.invoiceNo = textForm(member(made, "invoice_no"));
        const Json *total = member(made, "final_total");
        // Only a JSON number replaces the local sum. A missing total, or one sent as text, leaves
        // the refund worked out from the lines.
        if (total && total->is_number())
            r.refundAmount = Money::round(total->get<double>());
    }
    return r;
}

// A quotation stays on this terminal here: it is stored and announced, but no stock is lowered and
// no upload is started.
QCoro::Task<Quotation> SalesService::createQuotation(QuotationDraft draft)
{
    Quotation quotation;
    quotation.localId = m_deps.newId();
    quotation.items = std::move(draft.items);
    quotation.finalTotal = draft.finalTotal;
    quotation.transactionDate = m_deps.clock();
    quotation.taxRateId = draft.taxRateId;
    quotation.taxAmount = draft.taxAmount;
    quotation.discountType = std::move(draft.discountType);
    quotation.discountAmount = draft.discountAmount;
    quotation.shippingCharges = draft.shippingCharges;
    quotation.shippingDetails = std::move(draft.shippingDetails);
    quotation.contactId = draft.contactId;
    quotation.sellingPriceGroupId = draft.priceGroupId;
    quotation.quotationNote = std::move(draft.quotationNote);
    quotation.expiryDate = draft.expiryDate;
    // The starting state; createSale has the quotation marked as converted once a sale made from
    // it is stored.
    quotation.status = QStringLiteral("open");
    // If the write throws, changed is not emitted and the error reaches whoever awaits the task.
    m_deps.localSales.saveQuotation(quotation);
    emit changed();
    co_return quotation;
}
