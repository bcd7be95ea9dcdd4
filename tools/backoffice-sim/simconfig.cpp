/*
 * Writes the simulator's settings as JSON and changes them from JSON. toJson() and apply() share
 * the same eight keys, so an object from the first can be edited and given to the second. A new
 * setting belongs in both, and SimServer also uses the toJson() text when it works out
 * Last-Modified.
 */
#include "simconfig.h"

#include <stdexcept>

namespace sim {

Json SimConfig::toJson() const
{
    return Json{{"token_ttl", tokenTtl},
                {"business_shape", ss(businessShape)},
                {"sell_lookup", ss(sellLookup)},
                {"default_per_page", defaultPerPage},
                {"enforce_permissions", enforcePermissions},
                {"validators", validators},
                {"gzip", gzip},
                {"stock_follows_sales", stockFollowsSales}};
}

void SimConfig::apply(const Json &changes)
{
    if (!changes.is_object())
        throw std::runtime_error("the configuration must be a JSON object");
    // All edits go to this copy, which replaces the object only after the loop. With {"gzip":
    // false, "token_ttl": 0} the second member throws, and gzip stays on although it was already
    // accepted.
    SimConfig next = *this;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const std::string &key = it.key();
        const Json &v = it.value();
        if (key == "token_ttl") {
            const auto ttl = integerOf(v);
            if (!ttl || *ttl < 1)
                throw std::runtime_error("\"token_ttl\" must be a positive number of seconds");
            next.tokenTtl = *ttl;
        } else if (key == "business_shape") {
            // A value that is not a string becomes a null QString, which matches no allowed name
            // and is refused with the same message.
            const QString shape = v.is_string() ? qs(v.get<std::string>()) : QString();
            if (shape != u"data" && shape != u"wrapped" && shape != u"bare")
                throw std::runtime_error("\"business_shape\" must be data, wrapped or bare");
            next.businessShape = shape;
        } else if (key == "sell_lookup") {
            const QString style = v.is_string() ? qs(v.get<std::string>()) : QString();
            if (style != u"echo" && style != u"server")
                throw std::runtime_error("\"sell_lookup\" must be echo or server");
            next.sellLookup = style;
        } else if (key == "default_per_page") {
            const auto n = integerOf(v);
            if (!n || *n < 0)
                throw std::runtime_error("\"default_per_page\" must be 0 or more");
            next.defaultPerPage = static_cast<int>(*n);
        } else if (bool *flag = key == "enforce_permissions" ? &next.enforcePermissions
                              : key == "validators"        ? &next.validators
                              : key == "gzip"              ? &next.gzip
                              : key == "stock_follows_sales" ? &next.stockFollowsSales
                                                             : nullptr) {
            // `flag` points into `next`; a key that is none of the four gives null and falls to
            // the unknown-setting error. Numbers such as 1 are not taken for true.
            if (!v.is_boolean())
                throw std::runtime_error("\"" + key + "\" must be true or false");
            *flag = v.get<bool>();
        } else {
            throw std::runtime_error("unknown setting \"" + key + "\"");
        }
    }
    *this = next;
}

} // namespace sim
