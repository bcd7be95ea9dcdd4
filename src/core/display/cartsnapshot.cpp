#include "display/cartsnapshot.h"

#include "common/numbers.h"

using nlohmann::ordered_json;

namespace {
std::string utf8(const QString &text)
{
    return text.toStdString();
}

std::string fixed2(double value)
{
    return formatFixed2(value).toStdString();
}
}

ordered_json customerDisplayLaunchMap(const std::optional<BusinessDetails> &details)
{
    ordered_json images = ordered_json::array();
    if (details) {
        for (const QString &image : details->carouselImages)
            images.push_back(utf8(image));
    }
    ordered_json map = ordered_json::object();
    map["business_name"] = details ? utf8(details->name) : std::string("BRIMTEL");
    map["currency"] = details ? utf8(details->currencySymbol) : std::string("₦");
    map["carousel_images"] = std::move(images);
    return map;
}

ordered_json cartSnapshot(const QList<SaleItem> &items, double subtotal, double discountTotal, double taxAmount,
                          double total)
{
    ordered_json lines = ordered_json::array();
    for (const SaleItem &item : items) {
        ordered_json line = ordered_json::object();
        line["product_name"] = utf8(item.productName);
        line["variation"] = item.variationId ? ordered_json("Ref: " + std::to_string(*item.variationId)) : ordered_json();
        line["quantity"] = item.quantity;
        line["unit_price"] = fixed2(item.unitPrice);
        line["subtotal"] = fixed2(item.lineTotal);
        lines.push_back(std::move(line));
    }
    ordered_json snapshot = ordered_json::object();
    snapshot["items"] = std::move(lines);
    snapshot["subtotal"] = fixed2(subtotal);
    snapshot["discount"] = fixed2(discountTotal);
    snapshot["tax"] = fixed2(taxAmount);
    snapshot["total"] = fixed2(total);
    snapshot["balance"] = "0.00";
    return snapshot;
}
