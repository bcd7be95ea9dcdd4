#pragma once

#include "faulttable.h"
#include "imagefactory.h"
#include "ledger.h"
#include "responsecache.h"
#include "shop.h"
#include "simconfig.h"
#include "simrequest.h"
#include "simresponse.h"
#include "tokenstore.h"
#include "trafficcounters.h"
#include "validators.h"

namespace sim {

// Everything the routes share. Single-threaded: all of it lives on the server's event loop.
struct SimContext
{
    Shop shop;
    Shop initialShop; // what a reset restores
    SimConfig config;
    SimConfig initialConfig;
    Ledger ledger;
    TokenStore tokens;
    FaultTable faults;
    ResponseCache cache;
    ImageFactory images;
    TrafficCounters traffic;
    // Not reset with the rest: its times only move forward, so no client's time is reused.
    LastModifiedClock lastModified;

    void reset()
    {
        shop = initialShop;
        config = initialConfig;
        ledger.clear();
        tokens.clear();
        faults.clear();
        cache.clear();
        traffic.reset();
    }

    // A JSON answer with "{base_url}" replaced by the address the client used.
    static SimResponse render(const SimRequest &request, const Json &value, int status = 200)
    {
        QByteArray body = dumpJson(value);
        body.replace("{base_url}", request.baseUrl.toUtf8());
        return SimResponse::rawJson(std::move(body), status);
    }
};

} // namespace sim
