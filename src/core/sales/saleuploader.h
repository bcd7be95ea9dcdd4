#pragma once

#include "auth/recordowners.h"
#include "sales/saleupload.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class ApiClient;
class BusinessDetailsSource;
class LocalSalesService;
class SalesInFlight;
class SettingsService;
class TemporaryCustomers;
struct Sale;
struct SyncMark;

struct SaleUploaderDeps
{
    ApiClient &api;
    LocalSalesService &localSales;
    SalesInFlight &inFlight;
    const SettingsService *settings = nullptr;
    const BusinessDetailsSource *business = nullptr;
    TemporaryCustomers *temporaryCustomers = nullptr;
    // A sale goes up only under its own cashier's online login.
    RecordOwners owners{};
};

// The upload of one sale, the same for the after-sale path and the sync loop: the claim, the
// request, the reading of the answer and the mark. A sale is marked only on the server's own
// word about it, with an id no other local sale holds, and the mark is written (durably) before
// upload() returns, so a terminal killed between two uploads sends at most the one in flight
// again. What the uploads learn (lookups due, the backoff) lives in the shared SalesInFlight.
class SaleUploader
{
public:
    enum class Result {
        Uploaded,   // marked with the server's id
        Pending,    // refused, or an answer that does not mark it: it stays unsynced
        ServerDown, // no answer or a 5xx: the uploads back off
        Skipped,    // being sent elsewhere, already uploaded, or gone
        Waiting,    // another cashier's: it waits for their online login
    };
    struct Report
    {
        Result result = Result::Pending;
        qint64 serverId = 0;
        QString failure; // for Pending and ServerDown: what went wrong
    };

    explicit SaleUploader(SaleUploaderDeps deps);

    // Uploads the stored sale `localId` by `path`. A sale answered with "success" but no usable
    // id is looked up by its offline id before it is sent again. Never fails; what goes wrong is
    // logged with the path's prefix.
    QCoro::Task<Report> upload(QString localId, SaleUpload::Path path);

    // Writes the marks of accepted sales whose write failed earlier; returns them. Throws when
    // the write fails again (they stay remembered).
    QList<SyncMark> writeWaitingMarks();

private:
    QCoro::Task<std::optional<SyncMark>> lookUp(Sale sale);
    std::optional<SyncMark> judge(const SaleUpload::Outcome &outcome, const QString &localId, const QString &prefix,
                                  QString &failure);

    SaleUploaderDeps m_deps;
};
