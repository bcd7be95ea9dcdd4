#pragma once

#include "jsonutil.h"

#include <QString>

namespace sim {

// How the simulated server behaves where real servers differ; set from the command line and
// changed at run time through the admin API.
struct SimConfig
{
    qint64 tokenTtl = 3600; // seconds, sent as "expires_in"
    // "data": {"data": business}; "wrapped": {"data": {"business": ..., "locations": [...]}};
    // "bare": the business object alone.
    QString businessShape = QStringLiteral("data");
    // "echo": a looked-up sale carries the sale as the terminal sent it ("products", numbers)
    // beside the server's "sell_lines"; "server": only the server's form (texts, "sell_lines").
    QString sellLookup = QStringLiteral("echo");
    int defaultPerPage = 0; // lists without "per_page": 0 sends everything
    bool enforcePermissions = true;
    // GET answers carry ETag and Last-Modified and answer 304 to a matching conditional request.
    bool validators = true;
    // JSON answers are gzip-compressed for clients that send "Accept-Encoding: gzip".
    bool gzip = true;
    // Accepted sales take their quantities off the stock; voids and returns put them back.
    bool stockFollowsSales = true;

    Json toJson() const;
    // Applies the members present; throws std::runtime_error on a bad value, changing nothing.
    void apply(const Json &changes);
};

} // namespace sim
