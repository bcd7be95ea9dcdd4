#include "sales/saleuploader.h"

#include "common/apperror.h"
#include "common/log.h"
#include "net/apiclient.h"
#include "net/httperror.h"
#include "sales/localsalesservice.h"
#include "sales/salesinflight.h"
#include "business/uploadlocation.h"

using namespace JsonRead;

namespace {

QString prefixOf(SaleUpload::Path path)
{
    return path == SaleUpload::Path::Background ? QStringLiteral("SyncService: ") : QStringLiteral("SalesService: ");
}

// No answer, or the server failing as a whole: waiting helps, sending the next sale does not.
bool serverDown(const HttpError &e)
{
    return e.status() == 0 || e.status() == 429 || e.status() >= 500;
}

std::optional<Json> sellLinesOf(const Json &transaction)
{
    const Json *lines = member(transaction, "sell_lines");
    return lines ? std::optional<Json>(*lines) : std::nullopt;
}

} // namespace

SaleUploader::SaleUploader(SaleUploaderDeps deps) : m_deps(deps) {}

QList<SyncMark> SaleUploader::writeWaitingMarks()
{
    QList<SyncMark> marks = m_deps.inFlight.writeAccepted(m_deps.localSales);
    for (const SyncMark &m : std::as_const(marks))
        m_deps.inFlight.noteServerId(m.serverId, m.localId);
    return marks;
}

QCoro::Task<SaleUploader::Report> SaleUploader::upload(QString localId, SaleUpload::Path path)
{
    const QString prefix = prefixOf(path);
    Report report;
    SalesInFlight::Claim claim = m_deps.inFlight.claim(localId);
    if (!claim) {
        report.result = Result::Skipped;
        co_return report;
    }
    std::optional<Sale> sale;
    try {
        sale = m_deps.localSales.getSale(localId);
    } catch (...) {
        report.failure = currentErrorText();
        blog(prefix + QStringLiteral("FAILURE for sale %1: %2").arg(localId, report.failure));
        co_return report;
    }
    if (!sale || sale->isSynced) {
        report.result = Result::Skipped;
        co_return report;
    }
    // The server would file it under whoever's token it came with.
    if (!m_deps.owners.mayUpload(sale->userId)) {
        report.result = Result::Waiting;
        report.failure = QStringLiteral("it waits for its cashier (user %1) to log in online").arg(*sale->userId);
        blog(prefix + QStringLiteral("Sale %1 is not uploaded under this login: %2.").arg(localId, report.failure));
        co_return report;
    }
    co_await m_deps.inFlight.waitForSendSlot();
    // A purge began meanwhile: it waits for this claim, so nothing may go out now. The other
    // path may have uploaded the sale while this one waited.
    if (m_deps.inFlight.isPaused() || m_deps.inFlight.isAccepted(localId)) {
        report.result = Result::Skipped;
        co_return report;
    }
    const SalesInFlight::SendSlot slot = m_deps.inFlight.takeSendSlot();

    try {
        std::optional<SyncMark> mark;
        if (m_deps.inFlight.needsLookup(localId)) {
            mark = co_await lookUp(*sale);
            m_deps.inFlight.lookedUp(localId);
        }
        if (!mark) {
            const qint64 location = uploadLocationId(m_deps.settings, m_deps.business);
            const Sale toSend = co_await SaleUpload::withServerCustomer(*sale, m_deps.temporaryCustomers);
            const ApiResponse response = co_await m_deps.api.post(SaleUpload::kPath, SaleUpload::requestBody(toSend, path, location));
            m_deps.inFlight.noteServerAnswered();
            SaleUpload::Outcome outcome;
            if (response.status == 200 || response.status == 201)
                outcome = SaleUpload::readAnswer(response.body, localId);
            mark = judge(outcome, localId, prefix, report.failure);
        }
        if (mark) {
            if (mark->sellLines && !mark->sellLines->is_array() && !mark->sellLines->is_null())
                throw AppError(QStringLiteral("The server's sell lines are not a list."));
            if (const std::optional<QString> holder = m_deps.inFlight.saleHoldingServerId(mark->serverId, localId, m_deps.localSales)) {
                report.failure = QStringLiteral("the server gave it the id %1, which sale %2 already holds").arg(mark->serverId).arg(*holder);
                blog(prefix + QStringLiteral("Sale %1 stays pending: %2.").arg(localId, report.failure));
                co_return report;
            }
            // Remembered before the write: should the write fail, nobody sends the sale again
            // and no purge sets it aside; the next upload writes it.
            m_deps.inFlight.accept(*mark);
            m_deps.inFlight.writeAccepted(m_deps.localSales, QStringList{localId});
            m_deps.inFlight.noteServerId(mark->serverId, localId);
            blog(prefix + QStringLiteral("Successfully synced sale %1 -> Server ID %2").arg(localId).arg(mark->serverId));
            report.result = Result::Uploaded;
            report.serverId = mark->serverId;
        }
    } catch (const HttpError &e) {
        if (serverDown(e)) {
            m_deps.inFlight.noteServerFailure();
            report.result = Result::ServerDown;
        } else {
            m_deps.inFlight.noteServerAnswered();
        }
        report.failure = e.message();
        blog(prefix + QStringLiteral("FAILURE for sale %1: %2").arg(localId, report.failure));
    } catch (...) {
        report.failure = currentErrorText();
        blog(prefix + QStringLiteral("FAILURE for sale %1: %2").arg(localId, report.failure));
    }
    co_return report;
}

std::optional<SyncMark> SaleUploader::judge(const SaleUpload::Outcome &outcome, const QString &localId, const QString &prefix,
                                            QString &failure)
{
    if (outcome.serverId)
        return SyncMark{localId, *outcome.serverId, outcome.sellLines};
    if (!outcome.success) {
        failure = QStringLiteral("rejected: ") + outcome.message.value_or(QStringLiteral("null"));
        blog(prefix + QStringLiteral("Server rejected sale %1. Message: %2").arg(localId, outcome.message.value_or(QStringLiteral("null"))));
        return std::nullopt;
    }
    // "Success" without this sale's id: the server may hold it, so it is looked up by its
    // offline id before it is sent again.
    m_deps.inFlight.needLookup(localId);
    failure = outcome.otherOfflineId
        ? QStringLiteral("the server's answer is about sale %1").arg(*outcome.otherOfflineId)
        : QStringLiteral("the server accepted it without giving its id");
    blog(prefix + QStringLiteral("Sale %1 stays pending: %2; it is looked up by its offline id next time.").arg(localId, failure));
    return std::nullopt;
}

QCoro::Task<std::optional<SyncMark>> SaleUploader::lookUp(Sale sale)
{
    // The lookup by invoice number, which the terminal prints as the offline id's first eight
    // characters; of the sales found, only the one naming this offline id counts.
    ApiClient::Query query; // not a braced list: GCC 12 loses it across co_await
    query.append({QStringLiteral("invoice_no"), sale.localId.left(8).toUpper()});
    const ApiResponse response = co_await m_deps.api.get(QStringLiteral("/connector/api/sell"), query);
    m_deps.inFlight.noteServerAnswered();
    if (response.status != 200)
        co_return std::nullopt;
    const Json *list = response.body.is_object() ? member(response.body, "data") : &response.body;
    if (!list || !list->is_array())
        co_return std::nullopt;
    for (const Json &found : *list) {
        if (SaleUpload::offlineIdOf(found) != sale.localId)
            continue;
        if (const std::optional<qint64> id = SaleUpload::serverIdOf(found)) {
            blog(QStringLiteral("Sale %1 found on the server by its offline id: Server ID %2").arg(sale.localId).arg(*id));
            co_return SyncMark{sale.localId, *id, sellLinesOf(found)};
        }
    }
    co_return std::nullopt;
}
