#pragma once

#include "net/jsonfields.h"
#include "sales/sale.h"

// The fuzzers' clang build has no coroutines; they only read answers.
#ifndef BRIMTEL_NO_COROUTINES
#include <QCoro/QCoroTask>
#endif
#include <QString>
#include <optional>

class TemporaryCustomers;

// The sell-sync upload shared by the after-sale path (SalesService) and the sync loop's path
// (SyncService): the request body and the reading of the answer, with the few points where
// the two paths differ.
namespace SaleUpload {

enum class Path {
    AfterSale,  // right after a sale is made: the ISO date as the record writes it
    Background, // the sync loop: the upload date text
};

inline const QString kPath = QStringLiteral("/connector/api/sell-sync");

// The sale as the server must receive it: a customer added offline (temporary negative id) is
// replaced by the server's customer, created first when needed (TemporaryCustomers). Fails
// when that customer cannot be created; the sale then waits for a later pass. Without
// `temporaryCustomers` the sale is left as it is.
#ifndef BRIMTEL_NO_COROUTINES
QCoro::Task<Sale> withServerCustomer(Sale sale, TemporaryCustomers *temporaryCustomers);
#endif

// {"sells": [sale]}: the sale's written form (its own status and payment status) with the
// path's date, the upload location appended, and a cash payment of the total when a paid sale
// has none.
Json requestBody(const Sale &sale, Path path, qint64 locationId);

// What an answer says about one sale.
struct Outcome
{
    bool success = false;
    std::optional<QString> message; // "msg", else "message"
    std::optional<qint64> serverId;
    std::optional<Json> sellLines; // D."sell_lines" as found (null or an array, else a failure later)
    // The answer (or every element of its list) is about another sale: this offline id.
    std::optional<QString> otherOfflineId;
};

// Reads a 200/201 answer for the single sale `localId` that was sent. A text answer is decoded
// once more. Only the server's word about this sale counts: a list (a "data" array or a bare
// array) gives the element whose "offline_id" is this sale's, or its only element when that
// names no sale at all; an object counts unless it names another offline id. Anything else
// gives no server id. Never fails.
Outcome readAnswer(const Json &answer, const QString &localId);

// The server id of a transaction object: "id" or "transaction_id" as an integer, else either
// one's text read as a decimal number.
std::optional<qint64> serverIdOf(const Json &transaction);

// The text of the object's "offline_id", none when it has none (or null).
std::optional<QString> offlineIdOf(const Json &object);

} // namespace SaleUpload
