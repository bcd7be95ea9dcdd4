#pragma once

#include "jsonutil.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace sim {

// An answer before it is written to the socket (faults may still change or withhold it).
struct SimResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    // Worked out ahead by routes that cache large answers; left empty, the server makes them.
    QByteArray etag;
    QByteArray gzipBody;

    static SimResponse json(const Json &value, int status = 200)
    {
        return {status, "application/json", dumpJson(value), {}, {}, {}};
    }
    static SimResponse rawJson(QByteArray body, int status = 200)
    {
        return {status, "application/json", std::move(body), {}, {}, {}};
    }
    static SimResponse message(int status, const std::string &text)
    {
        return json(Json{{"message", text}}, status);
    }
};

} // namespace sim
