/*
 * Turns product objects of the server's JSON into Product records, and writes a reduced JSON form
 * back. A list goes element by element either to the reader for one given variation or to the one
 * that picks a variation itself. Both draw on the same small helpers, which try several places for
 * a price or a stock figure and take the first that is filled. Nothing is kept between calls, and
 * errors raised while reading are not caught here, so one ends the whole call.
 */
#include "products/productjson.h"

#include "common/apperror.h"

using namespace JsonRead;

namespace {

// The variation a product object stands for: the first of "variations", else the first of
// "product_variations" (or its own first "variations" element), else none.
const Json *chosenVariation(const Json &p)
{
    // An empty array counts like a missing one, so the search moves on to the next source. The
    // returned pointer is into `p` and is valid only as long as `p` is.
    if (const Json *variations = optionalArray(p, "variations"); variations && !variations->empty())
        return &asObject(variations->front(), "variations");
    if (const Json *pvs = optionalArray(p, "product_variations"); pvs && !pvs->empty()) {
        const Json &pv = asObject(pvs->front(), "product_variations");
        if (const Json *inner = optionalArray(pv, "variations"); inner && !inner->empty())
            return &asObject(inner->front(), "variations");
        return &pv;
    }
    return nullptr;
}

// The first candidate that is neither absent nor JSON null decides, even if its text is empty;
// later ones are then not looked at.
std::optional<QString> firstTextForm(std::initializer_list<const Json *> candidates)
{
    for (const Json *c : candidates) {
        if (!isNull(c))
            return textForm(c);
    }
    return std::nullopt;
}

// Maps price group id to price, from the variation's own list only; no variation or no list gives
// an empty map.
QMap<qint64, double> groupPrices(const Json *variation)
{
    QMap<qint64, double> prices;
    if (!variation)
        return prices;
    const Json *list = optionalArray(*variation, "group_prices");
    if (!list)
        return prices;
    for (const Json &e : *list) {
        const Json &entry = asObject(e, "group_prices");
        const std::optional<qint64> key = parsedInt(member(entry, "price_group_id"));
        if (!key)
            continue;
        // A group listed twice keeps the later price, as insert replaces the earlier entry.
        prices.insert(*key, cleanNum(member(entry, "price_inc_tax"))); // null cleans to 0
    }
    return prices;
}

// Keeps two totals in one pass. Rows of 5 at location 1 and -2 at location 2 give 3 without a
// location, -2 for location 2, and 0 for location 3, since the rows do name locations. If no row
// named one, location 3 would get the full 3.
double sumLocations(const Json &list, std::optional<qint64> location)
{
    double sum = 0;
    double here = 0;
    bool named = false; // some row names its location
    for (const Json &e : list) {
        const Json &row = asObject(e, "variation_location_details");
        const double qty = cleanSignedNum(member(row, "qty_available"));
        sum += qty;
        if (location) {
            const std::optional<qint64> at = parsedInt(member(row, "location_id"));
            named = named || at.has_value();
            if (at == location)
                here += qty;
        }
    }
    return location && named ? here : sum;
}

// The server does not count stock of a product with "enable_stock" 0 (a quick-added one).
bool stockTracked(const Json &p)
{
    // A missing or unreadable flag counts as tracked; only a 0 turns tracking off.
    const std::optional<qint64> flag = parsedInt(member(p, "enable_stock"));
    return !flag || *flag != 0;
}

std::optional<QString> unitShortName(const Json &p)
{
    const Json *unit = member(p, "unit");
    return unit && unit->is_object() ? optionalText(*unit, "short_name") : std::nullopt;
}

// Gives "Shirt - Red" for product Shirt and variation Red; a missing name is written as the word
// null instead of raising an error.
QString variableName(const Json &p, const Json &v)
{
    return textForm(member(p, "name")).value_or(QStringLiteral("null")) + QStringLiteral(" - ")
        + textForm(member(v, "name")).value_or(QStringLiteral("null"));
}

QString skuOf(const Json &p, const Json *v)
{
    if (v && !isNull(member(*v, "sub_sku")))
        return requiredText(*v, "sub_sku");
    return requiredText(p, "sku");
}

std::optional<QString> imageOf(const Json &p)
{
    std::optional<QString> image = optionalText(p, "image_url");
    return image ? image : optionalText(p, "image");
}

} // namespace

// The first source that is filled is used alone, never added to another. So a variation whose rows
// name only other branches gives 0 for this location, without falling back to the product's rows
// or its plain figures. Those plain figures ignore the location.
double productQuantity(const Json &p, const Json *v, std::optional<qint64> location)
{
    double total = 0;
    const Json *vDetails = v ? optionalArray(*v, "variation_location_details") : nullptr;
    const Json *pDetails = optionalArray(p, "variation_location_details");
    if (vDetails && !vDetails->empty())
        total = sumLocations(*vDetails, location);
    else if (pDetails && !pDetails->empty())
        total = sumLocations(*pDetails, location);
    else if (const Json *qty = member(p, "qty_available"); !isNull(qty))
        total = cleanSignedNum(qty);
    else if (const Json *stock = member(p, "current_stock"); !isNull(stock))
        total = cleanSignedNum(stock);
    // Clamped only after summing: rows of 5 and -2 give 3, not 5, and rows of 2 and -5 give 0.
    return total < 0 ? 0 : total;
}

Product productFromJson(const Json &p, std::optional<qint64> location)
{
    asObject(p, "product");
    const Json *v = chosenVariation(p);
    Product product;

    // A true JSON integer is preferred, the variation's before the product's; a product
    // "variation_id" in another form is tried last.
    if (const Json *vid = v ? member(*v, "id") : nullptr; vid && vid->is_number_integer())
        product.variationId = vid->get<qint64>();
    else if (const Json *pvid = member(p, "variation_id"); pvid && pvid->is_number_integer())
        product.variationId = pvid->get<qint64>();
    else
        product.variationId = parsedInt(member(p, "variation_id"));

    product.sellPrice = firstTextForm({v ? member(*v, "sell_price_inc_tax") : nullptr,
                                       v ? member(*v, "default_sell_price") : nullptr,
                                       member(p, "sell_price_inc_tax"), member(p, "default_sell_price"),
                                       member(p, "max_price"), member(p, "min_price"), member(p, "unit_price")});
    product.groupPrices = groupPrices(v);

    if (const Json *category = member(p, "category"); category && category->is_object()) {
        product.categoryId = optionalInt(*category, "id");
        product.categoryName = optionalText(*category, "name");
    }
    if (const Json *brand = member(p, "brand"); brand && brand->is_object()) {
        product.brandId = optionalInt(*brand, "id");
        product.brandName = optionalText(*brand, "name");
    }
    product.unitShortName = unitShortName(p);
    product.id = requiredInt(p, "id");
    product.type = requiredText(p, "type");
    // Needs product.type, so the type must be read first. A product of another type keeps its
    // plain name even when it has a variation.
    product.name = (!v || product.type != QLatin1String("variable")) ? requiredText(p, "name") : variableName(p, *v);
    product.sku = skuOf(p, v);
    product.image = imageOf(p);
    // Holds only the variation's own price and, unlike sellPrice, never falls back to the
    // product's.
    product.variationPrice = v ? textForm(member(*v, "sell_price_inc_tax")) : std::nullopt;
    product.currentStock = productQuantity(p, v, location);
    product.stockTracked = stockTracked(p);
    product.currency = optionalText(p, "currency").value_or(QStringLiteral("NGN"));
    return product;
}

// Unlike in productFromJson the variation is given, not chosen, so its id is the only source of
// variationId, and the price falls back no further than the product's "sell_price_inc_tax".
Product productFromVariation(const Json &p, const Json &variation, std::optional<qint64> location)
{
    asObject(p, "product");
    const Json &v = asObject(variation, "variations");
    Product product;
    product.sellPrice = firstTextForm({member(v, "sell_price_inc_tax"), member(v, "default_sell_price"),
                                       member(p, "sell_price_inc_tax")});
    product.groupPrices = groupPrices(&v);
    product.unitShortName = unitShortName(p);
    product.id = requiredInt(p, "id");
    product.type = requiredText(p, "type");
    product.name = product.type == QLatin1String("variable") ? variableName(p, v) : requiredText(p, "name");
    product.sku = skuOf(p, &v);
    product.image = imageOf(p);
    product.variationPrice = textForm(member(v, "sell_price_inc_tax"));
    product.variationId = optionalInt(v, "id");
    product.currentStock = productQuantity(p, &v, location);
    product.stockTracked = stockTracked(p);
    product.currency = optionalText(p, "currency").value_or(QStringLiteral("NGN"));
    // Here a "category" or "brand" that is not an object is an error, not ignored.
    if (const Json *category = member(p, "category"); !isNull(category)) {
        product.categoryId = optionalInt(asObject(*category, "category"), "id");
        product.categoryName = optionalText(*category, "name");
    }
    if (const Json *brand = member(p, "brand"); !isNull(brand)) {
        product.brandId = optionalInt(asObject(*brand, "brand"), "id");
        product.brandName = optionalText(*brand, "name");
    }
    return product;
}

// Uses member names that productFromJson also reads, so these values can be read back; category,
// brand, variation id, group prices, unit and stockTracked are left out.
Json toJson(const Product &product)
{
    Json j = Json::object();
    j["id"] = product.id;
    j["name"] = jsonText(product.name);
    j["sku"] = jsonText(product.sku);
    j["type"] = jsonText(product.type);
    j["image"] = jsonOrNull(product.image);
    j["sell_price_inc_tax"] = jsonOrNull(product.sellPrice);
    j["current_stock"] = product.currentStock;
    j["currency"] = jsonText(product.currency);
    return j;
}

QList<Product> productsFromServerList(const Json &list, std::optional<qint64> location)
{
    if (!list.is_array())
        throw AppError(QStringLiteral("Expected an array of products, found %1").arg(qtext(list.type_name())));
    QList<Product> products;
    products.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        const Json &p = asObject(element, "products");
        const Json *variations = member(p, "variations");
        if (textForm(member(p, "type")) == QLatin1String("variable") && !isNull(variations)) {
            // Checked because a loop over a JSON object would walk its member values as if they
            // were variations.
            if (!variations->is_array())
                throw AppError(QStringLiteral("Expected an array for \"variations\", found %1").arg(qtext(variations->type_name())));
            for (const Json &v : *variations)
                products.append(productFromVariation(p, v, location));
        } else {
            products.append(productFromJson(p, location));
        }
    }
    return products;
}
