/*
 * Builds the two JSON messages for the customer display from plain values, keeping no state. Texts
 * are converted from QString to UTF-8 std::string, and money goes out as text rather than as
 * numbers. The order in which members are added is the order in which they are written, because
 * ordered_json keeps insertion order.
 */
#include "display/cartsnapshot.h"

#include "common/formatting.h"

using nlohmann::ordered_json;

namespace {
std::string utf8(const QString &text)
{
    return text.toStdString();
}

std::string fixed2(double value)
{
    return Format::fixed2(value).toStdString();
}
}

ordered_json customerDisplayLaunchMap(const std::optional<BusinessDetails> &details)
{
    ordered_json images = ordered_json::array();
    if (details) {
        for (const QString &image : details->carouselImages)
            images.push_back(utf8(image));
    }
    // operator[] on an ordered object appends a missing key, so these assignments fix the member
    // order.
    ordered_json map = ordered_json::object();
    map["business_name"] = details ? utf8(details->name) : std::string("BRIMTEL");
    // The optional itself is passed on, so the case without details is settled in currencySymbolOf
    // and not here.
    map["currency"] = utf8(currencySymbolOf(details));
    map["carousel_images"] = std::move(images);
    // The display writes amounts as the terminal's screens do.
    map["thousand_separator"] = details ? utf8(details->thousandSeparator) : std::string(",");
    map["decimal_separator"] = details ? utf8(details->decimalSeparator) : std::string(".");
    return map;
}

ordered_json cartSnapshot(const QList<SaleItem> &items, double subtotal, double discountTotal, double taxAmount,
                          double total)
{
    // Sent on every cart change, so built without the member search and regrowth of
    // operator[]: members are appended in order into storage reserved up front.
    ordered_json lines = ordered_json::array();
    auto &array = lines.get_ref<ordered_json::array_t &>();
    array.reserve(size_t(items.size()));
    for (const SaleItem &item : items) {
        ordered_json line = ordered_json::object();
        auto &members = line.get_ref<ordered_json::object_t &>();
        members.reserve(5);
        // emplace_back on the underlying vector does not look for an existing key, so the names
        // given here must differ from one another.
        members.emplace_back("product_name", utf8(item.productName));
        // A variation id of 12 gives "Ref: 12"; without one the member is still written, as null,
        // so each line has the same five members.
        members.emplace_back("variation", item.variationId ? ordered_json("Ref: " + std::to_string(*item.variationId))
                                                           : ordered_json());
        members.emplace_back("quantity", item.quantity);
        members.emplace_back("unit_price", fixed2(item.unitPrice));
        members.emplace_back("subtotal", fixed2(item.lineTotal));
        array.push_back(std::move(line));
    }
    ordered_json snapshot = ordered_json::object();
    auto &members = snapshot.get_ref<ordered_json::object_t &>();
    members.reserve(6);
    // This empties lines, so the array reference taken from it above must not be used to add lines
    // after this point.
    members.emplace_back("items", std::move(lines));
    members.emplace_back("subtotal", fixed2(subtotal));
    members.emplace_back("discount", fixed2(discountTotal));
    members.emplace_back("tax", fixed2(taxAmount));
    members.emplace_back("total", fixed2(total));
    members.emplace_back("balance", "0.00");
    return snapshot;
}
