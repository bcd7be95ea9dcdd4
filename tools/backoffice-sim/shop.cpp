/*
 * Holds the shop's data as JSON arrays and finds products, variations, customers and pictures in
 * them through indexes. Loading checks the data, fills the arrays and calls reindex, which records
 * positions in the arrays, so code that adds, removes or reorders elements must call it again
 * before the next lookup. Lookups return pointers into the arrays, and callers may change the
 * elements through them. Stock can be written in several places of one product, so it is changed
 * through changeStock, which keeps them in step.
 */
#include "shop.h"

#include <algorithm>
#include <stdexcept>

namespace sim {

namespace {

// A missing or null member gives an empty array, so a data file may leave lists out. Another type,
// or an element that is not an object, throws with the member's name, which lets later code call
// value() on the elements without testing them.
Json arrayMember(const Json &data, const char *name)
{
    const auto it = data.find(name);
    if (it == data.end() || it->is_null())
        return Json::array();
    if (!it->is_array())
        throw std::runtime_error(std::string("\"") + name + "\" must be an array");
    for (const Json &e : *it)
        if (!e.is_object())
            throw std::runtime_error(std::string("every element of \"") + name
                                     + "\" must be an object");
    return *it;
}

// Expects a list that came from arrayMember, since value() throws on an element that is not an
// object.
void requireIds(const Json &list, const char *name)
{
    for (const Json &e : list)
        if (!integerOf(e.value("id", Json())))
            throw std::runtime_error(std::string("an element of \"") + name + "\" has no \"id\"");
}

// Picture names in the business's point-of-sale settings ("carousel_image_1".."_10").
QStringList carouselNames(const Json &business)
{
    QStringList names;
    const auto it = business.find("pos_settings");
    if (it == business.end())
        return names;
    // The settings may be an object or JSON text holding one. The parse is told not to throw, so
    // unreadable text gives a value that is not an object and ends in an empty list.
    Json settings = *it;
    if (settings.is_string())
        settings = Json::parse(settings.get<std::string>(), nullptr, false);
    if (!settings.is_object())
        return names;
    for (auto m = settings.begin(); m != settings.end(); ++m)
        if (m.key().rfind("carousel_image_", 0) == 0 && m->is_string()
            && !m->get<std::string>().empty())
            names << qs(m->get<std::string>());
    return names;
}

} // namespace

// Builds a complete shop or throws std::runtime_error with a message naming what is wrong. Nothing
// is returned half loaded, because the shop is a local object until the end.
Shop Shop::fromJson(const Json &data)
{
    if (!data.is_object())
        throw std::runtime_error("the shop data must be a JSON object");
    Shop shop;
    const auto business = data.find("business");
    if (business == data.end() || !business->is_object())
        throw std::runtime_error("\"business\" must be an object");
    shop.business = *business;
    shop.locations = arrayMember(data, "locations");
    shop.taxes = arrayMember(data, "taxes");
    shop.priceGroups = arrayMember(data, "selling_price_groups");
    shop.typesOfService = arrayMember(data, "types_of_service");
    shop.paymentAccounts = arrayMember(data, "payment_accounts");
    shop.customers = arrayMember(data, "customers");
    shop.products = arrayMember(data, "products");
    shop.expenseCategories = arrayMember(data, "expense_categories");
    shop.users = arrayMember(data, "users");
    shop.oauthClients = arrayMember(data, "oauth_clients");
    requireIds(shop.locations, "locations");
    requireIds(shop.customers, "customers");
    requireIds(shop.products, "products");
    requireIds(shop.users, "users");
    for (const Json &c : shop.oauthClients)
        if (!textOf(c, "client_id") || !textOf(c, "client_secret"))
            throw std::runtime_error("every OAuth client needs \"client_id\" and \"client_secret\" texts");
    for (Json &p : shop.products) {
        Json *variations = variationsOf(p);
        if (variations)
            for (const Json &v : *variations)
                if (!v.is_object() || !integerOf(v.value("id", Json())))
                    throw std::runtime_error("every variation needs an \"id\"");
    }
    // Comes last, as the indexes are built from the filled arrays and the ids checked above.
    shop.reindex();
    return shop;
}

// Uses the member names that fromJson reads, so the result can be loaded again. Users are written
// with all their members, unlike in publicUser.
Json Shop::toJson() const
{
    return Json{{"oauth_clients", oauthClients},
                {"users", users},
                {"business", business},
                {"locations", locations},
                {"taxes", taxes},
                {"selling_price_groups", priceGroups},
                {"types_of_service", typesOfService},
                {"payment_accounts", paymentAccounts},
                {"expense_categories", expenseCategories},
                {"customers", customers},
                {"products", products}};
}

// The product's top-level variations, or null when the list is missing or empty. Treating an empty
// list like a missing one lets reindex go on to the nested groups.
Json *Shop::variationsOf(Json &product)
{
    auto top = product.find("variations");
    if (top != product.end() && top->is_array() && !top->empty())
        return &*top;
    return nullptr;
}

// Rebuilds everything derived from the arrays: id to position, the highest ids in use and the set
// of known pictures. All of it is cleared first, so entries of removed elements do not linger.
void Shop::reindex()
{
    m_productIndex.clear();
    m_variationIndex.clear();
    m_customerIndex.clear();
    m_images.clear();
    m_maxProductId = m_maxVariationId = m_maxContactId = 0;
    for (qsizetype i = 0; i < static_cast<qsizetype>(products.size()); ++i) {
        Json &p = products[i];
        const qint64 id = integerOf(p["id"]).value_or(0);
        m_productIndex.insert(id, i);
        m_maxProductId = std::max(m_maxProductId, id);
        if (const auto image = textOf(p, "image"))
            m_images.insert(QStringLiteral("img/") + qs(*image));
        // Stores where each variation sits: product position, group and position in the list.
        // Group -1 marks the top-level list. The third variation in the second group of the first
        // product is stored as {0, 1, 2}.
        auto index = [&](const Json &list, qsizetype group) {
            for (qsizetype k = 0; k < static_cast<qsizetype>(list.size()); ++k) {
                const qint64 vid = integerOf(list[k].value("id", Json())).value_or(0);
                m_variationIndex.insert(vid, {i, group, k});
                m_maxVariationId = std::max(m_maxVariationId, vid);
            }
        };
        // The top-level list wins, and nested groups are indexed only when it is missing or empty.
        // A variation present in both is therefore found at the top level, and changeStock has to
        // update the nested copy itself.
        if (const Json *top = variationsOf(p)) {
            index(*top, -1);
        } else if (p.contains("product_variations") && p["product_variations"].is_array()) {
            const Json &groups = p["product_variations"];
            for (qsizetype g = 0; g < static_cast<qsizetype>(groups.size()); ++g) {
                const Json &group = groups[g];
                if (group.is_object() && group.contains("variations") && group["variations"].is_array())
                    index(group["variations"], g);
            }
        }
    }
    for (qsizetype i = 0; i < static_cast<qsizetype>(customers.size()); ++i) {
        const qint64 id = integerOf(customers[i]["id"]).value_or(0);
        m_customerIndex.insert(id, i);
        m_maxContactId = std::max(m_maxContactId, id);
    }
    for (const QString &name : carouselNames(business))
        m_images.insert(QStringLiteral("carousel_images/") + name);
    if (const auto logo = textOf(business, "logo"))
        m_images.insert(QStringLiteral("business_logos/") + qs(*logo));
    touch();
}

// The pointer leads into the products array, so it is good only until that array is changed in
// size. An unknown id gives null.
Json *Shop::product(qint64 id)
{
    const auto it = m_productIndex.constFind(id);
    return it == m_productIndex.cend() ? nullptr : &products[*it];
}

// Finds a variation by id alone and, if asked, also hands back its product. When the id is unknown
// it returns null and leaves productOut as it was.
Json *Shop::variation(qint64 variationId, Json **productOut)
{
    const auto it = m_variationIndex.constFind(variationId);
    if (it == m_variationIndex.cend())
        return nullptr;
    Json &p = products[it->product];
    if (productOut)
        *productOut = &p;
    // Undoes the encoding made in reindex, where a negative group means the product's own
    // top-level list.
    if (it->group < 0)
        return &p["variations"][it->position];
    return &p["product_variations"][it->group]["variations"][it->position];
}

QList<qint64> Shop::variationIds(qint64 productId) const
{
    const auto product = m_productIndex.constFind(productId);
    if (product == m_productIndex.cend())
        return {};
    // The index has no list per product, so this walks the variations of the whole shop and keeps
    // those of one product. A hash has no useful order, hence the sort by group and then position.
    QList<std::pair<VariationPlace, qint64>> found;
    for (auto it = m_variationIndex.cbegin(); it != m_variationIndex.cend(); ++it)
        if (it->product == *product)
            found.append({*it, it.key()});
    // In the product's own order.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return std::pair(a.first.group, a.first.position) < std::pair(b.first.group, b.first.position);
    });
    QList<qint64> ids;
    for (const auto &f : found)
        ids.append(f.second);
    return ids;
}

Json *Shop::customer(qint64 id)
{
    const auto it = m_customerIndex.constFind(id);
    return it == m_customerIndex.cend() ? nullptr : &customers[*it];
}

const Json *Shop::user(qint64 id) const
{
    // integerOf gives an empty optional for a missing or unusable id, which equals no number, so
    // such a user is simply passed over.
    for (const Json &u : users)
        if (integerOf(u.value("id", Json())) == id)
            return &u;
    return nullptr;
}

const Json *Shop::userByName(const std::string &username) const
{
    for (const Json &u : users)
        if (textOf(u, "username") == username)
            return &u;
    return nullptr;
}

bool Shop::hasLocation(qint64 id) const
{
    for (const Json &l : locations)
        if (integerOf(l.value("id", Json())) == id)
            return true;
    return false;
}

bool Shop::hasImage(const QString &folder, const QString &name) const
{
    // The key must have the form reindex stores, such as "img/shirt.png". Names the shop data does
    // not mention are unknown.
    return m_images.contains(folder + QLatin1Char('/') + name);
}

namespace {

// A stock figure written back in the form it came in: text with four decimals, or a number.
void addTo(Json &figure, double delta)
{
    // A missing or unreadable figure counts as 0. With a delta of -2, the text "7.0000" becomes
    // "5.0000", while the number 7 stays a number.
    const double after = numberOf(figure).value_or(0) + delta;
    figure = figure.is_number() ? Json(after) : Json(money4(after));
}

// The location row of a variation, made when missing.
Json &locationRow(Json &variation, const Json &productId, qint64 variationId, qint64 locationId)
{
    // The member is created as null when absent and then turned into an array, so a variation
    // without any stock rows works too. The returned reference holds until another row is added to
    // the same variation.
    Json &details = variation["variation_location_details"];
    if (!details.is_array())
        details = Json::array();
    for (Json &d : details)
        if (integerOf(d.value("location_id", Json())) == locationId)
            return d;
    // The new row starts at zero, so the caller can add to it or overwrite it. Its id is put
    // together from the other two: variation 42 at location 3 gets 423.
    details.push_back(Json{{"id", variationId * 10 + locationId},
                           {"product_id", productId},
                           {"product_variation_id", variation.value("product_variation_id", Json())},
                           {"variation_id", variationId},
                           {"location_id", locationId},
                           {"qty_available", money4(0)}});
    return details.back();
}

} // namespace

// Sets the stock of a variation at one location when "set" is true, otherwise adds the quantity,
// which may be negative. Returns false for an unknown variation and changes nothing then. A
// location is not checked, and a row is made for it if needed.
bool Shop::changeStock(qint64 variationId, qint64 locationId, double quantity, bool set)
{
    Json *product = nullptr;
    Json *v = variation(variationId, &product);
    if (!v)
        return false;
    Json &entry = locationRow(*v, (*product)["id"], variationId, locationId);
    const double before = numberOf(entry["qty_available"]).value_or(0);
    // With 10 in stock, a quantity of -3 gives 7, and so does a quantity of 7 with "set".
    const double after = set ? quantity : before + quantity;
    entry["qty_available"] = money4(after);

    // A data file may carry the same variation twice (top level and nested) and stock figures
    // on the product itself; they all tell the same stock.
    auto sameVariation = [&](Json &list) {
        if (!list.is_array())
            return;
        // The variation found through the index is skipped because it is already updated. Copies
        // are given the final figure instead of the difference, so a copy that had drifted apart
        // agrees again.
        for (Json &other : list)
            if (&other != v && other.is_object() && integerOf(other.value("id", Json())) == variationId)
                locationRow(other, (*product)["id"], variationId, locationId)["qty_available"] = money4(after);
    };
    if (product->contains("variations"))
        sameVariation((*product)["variations"]);
    if (product->contains("product_variations") && (*product)["product_variations"].is_array())
        for (Json &group : (*product)["product_variations"])
            if (group.is_object() && group.contains("variations"))
                sameVariation(group["variations"]);
    // The product's own figures can also cover other variations or locations, so they move by the
    // difference and are not overwritten: a total of 25 becomes 22 when this location goes from 10
    // to 7.
    const double delta = after - before;
    if (product->contains("variation_location_details") && (*product)["variation_location_details"].is_array())
        for (Json &d : (*product)["variation_location_details"])
            if (d.is_object() && integerOf(d.value("location_id", Json())) == locationId
                && (!d.contains("variation_id") || integerOf(d["variation_id"]) == variationId))
                addTo(d["qty_available"], delta);
    // A total is adjusted only where the product already carries a readable one; none is added.
    for (const char *total : {"qty_available", "current_stock"})
        if (product->contains(total) && numberOf((*product)[total]))
            addTo((*product)[total], delta);
    touch();
    return true;
}

// An unknown product counts as not tracked, so the caller needs no check of its own.
bool Shop::tracksStock(qint64 productId)
{
    const Json *p = product(productId);
    return p && isTruthy(p->value("enable_stock", Json(0)));
}

// Gives null for an unknown variation. Quantities come out as numbers even where they are stored
// as text, and only locations that already have a row are listed, because reading must not create
// rows.
Json Shop::stockOf(qint64 variationId)
{
    Json *owner = nullptr;
    Json *v = variation(variationId, &owner);
    if (!v)
        return Json();
    Json locations = Json::array();
    const Json details = v->value("variation_location_details", Json::array());
    if (details.is_array())
        for (const Json &d : details)
            locations.push_back(Json{{"location_id", d.value("location_id", Json())},
                                     {"qty_available", numberOf(d.value("qty_available", Json())).value_or(0)}});
    return Json{{"variation_id", variationId},
                {"product_id", (*owner)["id"]},
                {"enable_stock", isTruthy(owner->value("enable_stock", Json(0)))},
                {"locations", locations}};
}

Json Shop::publicUser(const Json &user)
{
    // Works on a copy, so the stored user keeps the password.
    Json out = user;
    out.erase("password");
    return out;
}

} // namespace sim
