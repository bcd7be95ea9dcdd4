/*
 * Builds a demo product list from fixed tables and one random generator started from a constant,
 * so the same arguments are meant to give the same list. For each product the code picks category,
 * brand, name and base price, then adds its variations, which in turn draw stock rows and group
 * prices. The generator and the id counters are passed by reference through these helpers, so the
 * order of calls is part of the result: an added or moved draw changes what comes after it.
 */
#include "democatalogue.h"

#include "demorandom.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace sim {

namespace {

// minPrice and maxPrice bound the price before tax. unitId is the one-based number that unitJson
// expects.
struct CategoryDef
{
    int id;
    const char *name;
    const char *code;
    int minPrice;
    int maxPrice;
    int unitId;
    std::vector<const char *> items;
};

// categoryId is the one-based position of a row in categoryDefs, and a product using this template
// takes its category from there.
struct TemplateDef
{
    int id;
    const char *name;
    int categoryId;
    std::vector<const char *> values;
};

// A row's id must equal its position plus one, because products() finds a template's category at
// index categoryId - 1. A row inserted in the middle would attach templates to the wrong category.
const std::vector<CategoryDef> &categoryDefs()
{
    static const std::vector<CategoryDef> defs = {
        {1, "Beverages", "BEV", 200, 1500, 3,
         {"Malt Drink", "Orange Juice", "Bottled Water", "Cola", "Energy Drink", "Green Tea",
          "Instant Coffee", "Chocolate Drink"}},
        {2, "Groceries", "GRO", 500, 25000, 2,
         {"Parboiled Rice", "Spaghetti", "Vegetable Oil", "Tomato Paste", "Sugar", "Table Salt",
          "Noodles", "Honey Beans", "Semolina", "Rolled Oats"}},
        {3, "Dairy", "DAI", 300, 6000, 1,
         {"Evaporated Milk", "Powdered Milk", "Yoghurt", "Butter", "Cheddar Cheese"}},
        {4, "Snacks", "SNK", 100, 2000, 4,
         {"Cream Biscuits", "Plantain Chips", "Chin Chin", "Roasted Peanuts", "Cookies", "Wafers"}},
        {5, "Household", "HOU", 400, 5000, 1,
         {"Detergent", "Dish Soap", "Bleach", "Air Freshener", "Toilet Roll", "Insecticide"}},
        {6, "Personal Care", "PER", 300, 4500, 1,
         {"Toothpaste", "Bath Soap", "Body Lotion", "Shampoo", "Deodorant", "Hair Cream"}},
        {7, "Baby", "BAB", 800, 12000, 4, {"Diapers", "Baby Wipes", "Baby Cereal", "Baby Oil"}},
        {8, "Electronics", "ELE", 1500, 25000, 1,
         {"Phone Charger", "Earphones", "Power Bank", "USB Cable", "Torch Light", "Batteries"}},
        {9, "Stationery", "STA", 50, 1500, 1,
         {"Exercise Book", "Ballpoint Pen", "Pencil", "Ruler", "Envelope"}},
        {10, "Apparel", "APP", 2000, 15000, 1,
         {"T-Shirt", "Polo Shirt", "Cap", "Socks", "Slippers", "Jeans"}},
    };
    return defs;
}

// Keep at least four rows with at least four values each: products() picks a row with between(0,
// 3) and reads up to four values from it.
const std::vector<TemplateDef> &templateDefs()
{
    static const std::vector<TemplateDef> defs = {
        {1, "Size", 10, {"Small", "Medium", "Large", "XL"}},
        {2, "Colour", 10, {"Red", "Blue", "Black", "White"}},
        {3, "Volume", 1, {"35cl", "50cl", "1L", "1.5L"}},
        {4, "Pack", 4, {"Single", "6-Pack", "12-Pack", "Carton"}},
    };
    return defs;
}

// A brand's id comes from its position here, so reordering the names changes which id they carry.
const std::vector<const char *> &brandNames()
{
    static const std::vector<const char *> names = {
        "Lagos Fresh", "Golden Harvest", "Sunrise", "Naija Pride", "Everfresh", "Kano Mills",
        "Delta Farms", "Crystal", "Eko", "Zenix", "Ocean Blue", "Royal"};
    return names;
}

// The caller draws an index from 0 to 7, so the list must not shrink below eight words; further
// ones would not be picked until that range grows.
const std::vector<const char *> &descriptors()
{
    static const std::vector<const char *> words = {"Classic", "Premium", "Family Pack", "Mini",
                                                    "Original", "Extra", "Value", "Gold"};
    return words;
}

// id must be 1 to 4, as it indexes the table directly. Kilogram and Litre, ids 2 and 3, allow
// decimal quantities.
Json unitJson(int id)
{
    static const char *names[][2] = {{"Pieces", "Pc(s)"}, {"Kilogram", "kg"}, {"Litre", "L"},
                                     {"Pack", "Pk"}};
    return Json{{"id", id}, {"business_id", 1}, {"actual_name", names[id - 1][0]},
                {"short_name", names[id - 1][1]}, {"allow_decimal", id == 2 || id == 3 ? 1 : 0}};
}

Json categoryJson(const CategoryDef &c)
{
    return Json{{"id", c.id}, {"name", c.name}, {"business_id", 1}, {"short_code", c.code},
                {"parent_id", 0}, {"category_type", "product"}, {"description", nullptr}};
}

// Takes a zero-based index and gives a one-based id: index 0 is brand 1, "Lagos Fresh".
Json brandJson(int index)
{
    return Json{{"id", index + 1}, {"business_id", 1}, {"name", brandNames()[index]},
                {"description", nullptr}};
}

// The rate of 7.5 must agree with the factor 1.075 in variationJson, or prices with tax would
// contradict the tax shown on the product.
Json vatJson()
{
    return Json{{"id", 1}, {"business_id", 1}, {"name", "VAT"}, {"amount", 7.5},
                {"is_tax_group", 0}};
}

// Rounds to the nearest multiple of step, which must not be 0: 1234 with step 50 is 24.68 steps,
// so 25 steps or 1250.
double roundTo(double value, double step) { return std::round(value / step) * step; }

// Ids handed out in one catalogue; variations and their location rows have their own series.
struct IdSeries
{
    // The counters are raised before use, so each series starts at 1.
    qint64 productVariation = 0;
    qint64 variation = 0;
    qint64 locationDetail = 0;
    qint64 groupPrice = 0;
};

// One roll sets the stock level: 0 to 6 leaves both places at 0, 7 to 14 gives the main store 1 to
// 3 pieces, and 15 to 99 gives normal stock. Location ids 1 and 2 must match those listed in
// products().
Json locationDetails(DemoRandom &rng, IdSeries &ids, qint64 productId, qint64 pvId, qint64 vid)
{
    const int roll = rng.between(0, 99);
    int main = 0;
    int branch = 0;
    if (roll < 7) {
        // out of stock everywhere
    } else if (roll < 15) {
        main = rng.between(1, 3); // low stock
    } else {
        main = rng.between(5, 120);
        branch = rng.between(0, 60);
    }
    // Takes a new row id on each call, so a branch row that is left out uses none.
    auto row = [&](int location, int qty) {
        return Json{{"id", ++ids.locationDetail}, {"product_id", productId},
                    {"product_variation_id", pvId}, {"variation_id", vid},
                    {"location_id", location}, {"qty_available", money4(qty)}};
    };
    // The main store gets a row even with quantity 0. At the branch, a missing row and a row with
    // 0 are different cases, and the data contains both.
    Json details = Json::array({row(1, main)});
    if (!rng.chance(15)) // some variations were never stocked at the branch
        details.push_back(row(2, branch));
    return details;
}

// Returns an empty array for variations without group prices. The price passed in already includes
// tax.
Json groupPrices(DemoRandom &rng, IdSeries &ids, qint64 vid, double priceIncTax)
{
    Json prices = Json::array();
    if (!rng.chance(55))
        return prices;
    // Drawn once per variation, so its two regular rows agree on the form of the group id. Code
    // that reads this data has to accept both 1 and "1".
    const bool numericIds = rng.chance(10);
    // Applies the discount and then rounds to a multiple of 5: from 1230, factor 0.90 gives 1107
    // and so 1105, and 0.85 gives 1045.5 and so 1045.
    auto entry = [&](int group, double factor) {
        Json groupId = numericIds ? Json(group) : Json(std::to_string(group));
        return Json{{"id", ++ids.groupPrice}, {"variation_id", vid}, {"price_group_id", groupId},
                    {"price_inc_tax", money4(roundTo(priceIncTax * factor, 5))},
                    {"price_type", "fixed"}};
    };
    prices.push_back(entry(1, 0.90)); // Wholesale
    prices.push_back(entry(2, 0.85)); // Staff
    if (rng.chance(8)) // a row left behind by a deleted price group
        prices.push_back(Json{{"id", ++ids.groupPrice}, {"variation_id", vid},
                              {"price_group_id", nullptr}, {"price_inc_tax", "0.0000"},
                              {"price_type", "fixed"}});
    return prices;
}

// price is before tax. For 1000 with tax, the purchase price is 800, or 860 with tax, and the
// selling price with tax is 1075. valueId is empty for the single variation of a plain product.
Json variationJson(DemoRandom &rng, IdSeries &ids, qint64 productId, qint64 pvId,
                   const std::string &name, const std::string &sku, double price, bool taxed,
                   std::optional<int> valueId)
{
    const qint64 vid = ++ids.variation;
    const double factor = taxed ? 1.075 : 1.0;
    // 80% of the selling price fits the profit_percent of 25 below, since 200 is a quarter of 800.
    // Prices arrive as multiples of 50, so rounding to 5 doesn't disturb that ratio.
    const double purchase = roundTo(price * 0.8, 5);
    // Entries in a braced list are evaluated from left to right, so stock is drawn before group
    // prices. Swapping the two members would change the generated data.
    return Json{{"id", vid},
                {"name", name},
                {"product_id", productId},
                {"sub_sku", sku},
                {"product_variation_id", pvId},
                {"variation_value_id", valueId ? Json(*valueId) : Json()},
                {"default_purchase_price", money4(purchase)},
                {"dpp_inc_tax", money4(purchase * factor)},
                {"profit_percent", money4(25)},
                {"default_sell_price", money4(price)},
                {"sell_price_inc_tax", money4(price * factor)},
                {"combo_variations", Json::array()},
                {"variation_location_details", locationDetails(rng, ids, productId, pvId, vid)},
                {"media", Json::array()},
                {"group_prices", groupPrices(rng, ids, vid, price * factor)}};
}

} // namespace

// count must not be negative, as clamp needs its lower bound to be no greater than the upper; 0
// gives an empty array. A variableCount above count makes the whole list variable.
Json DemoCatalogue::products(int count, int variableCount)
{
    DemoRandom rng(20240501);
    IdSeries ids;
    Json out = Json::array();
    const auto &cats = categoryDefs();
    const auto &templates = templateDefs();
    const auto &brands = brandNames();
    const Json locations = Json::array({Json{{"id", 1}, {"name", "Main Store - Ikeja"}},
                                        Json{{"id", 2}, {"name", "Lekki Branch"}}});
    variableCount = std::clamp(variableCount, 0, count);

    // A product is variable when the whole part of (i + 1) * variableCount / count rises above
    // that of i. With count 10 and variableCount 3 this happens at i = 3, 6 and 9, giving exactly
    // three, with ids 4, 7 and 10. The products are computed in 64 bits so that large counts don't
    // overflow.
    for (int i = 0; i < count; ++i) {
        const qint64 id = i + 1;
        // Spread the variable products evenly through the list.
        const bool variable = variableCount > 0
            && (static_cast<qint64>(i + 1) * variableCount) / count
                   > (static_cast<qint64>(i) * variableCount) / count;
        // A variable product takes its category from the template, so that sizes land on Apparel
        // and volumes on Beverages; a single product draws its category freely.
        const TemplateDef *tmpl = variable ? &templates[rng.between(0, 3)] : nullptr;
        const CategoryDef &cat = tmpl ? cats[tmpl->categoryId - 1]
                                      : cats[rng.between(0, static_cast<int>(cats.size()) - 1)];
        // Drawn even when the product ends up without a brand, so changing the rule for hasBrand
        // doesn't shift the later draws.
        const int brandIndex = rng.between(0, static_cast<int>(brands.size()) - 1);
        // The gaps fall at fixed intervals rather than at random: ids 11, 22 and so on have no
        // brand, multiples of 23 no category and multiples of 9 no image.
        const bool hasBrand = i % 11 != 10;
        const bool hasCategory = i % 23 != 22;
        const bool hasImage = i % 9 != 8;
        const bool taxed = rng.chance(50);
        const std::string item = cat.items[rng.between(0, static_cast<int>(cat.items.size()) - 1)];
        std::string name = hasBrand ? std::string(brands[brandIndex]) + " " + item : item;
        if (!variable)
            name += std::string(" ") + descriptors()[rng.between(0, 7)];
        const std::string sku = QStringLiteral("BT%1").arg(id, 5, 10, QLatin1Char('0')).toStdString();
        const std::string image = QStringLiteral("product_%1.png").arg(id).toStdString();
        // Multiples of 50 keep the derived purchase prices round as well.
        const double basePrice = roundTo(rng.between(cat.minPrice, cat.maxPrice), 50);

        // The variation members are added further down, since their layout depends on the
        // product's type. image_url keeps a literal {base_url} marker in place of a host.
        Json p{{"id", id},
               {"name", name},
               {"business_id", 1},
               {"type", variable ? "variable" : "single"},
               {"sub_unit_ids", nullptr},
               {"enable_stock", 1},
               {"alert_quantity", i % 5 == 4 ? Json() : Json(money4(5))},
               {"sku", sku},
               {"barcode_type", "C128"},
               {"expiry_period", nullptr},
               {"expiry_period_type", nullptr},
               {"enable_sr_no", 0},
               {"weight", nullptr},
               {"image", hasImage ? Json(image) : Json()},
               {"product_description", nullptr},
               {"created_by", 1},
               {"warranty_id", nullptr},
               {"is_inactive", 0},
               {"not_for_selling", 0},
               {"image_url", hasImage ? Json("{base_url}/public/uploads/img/" + image) : Json()},
               {"tax", taxed ? Json(1) : Json()},
               {"tax_type", "exclusive"},
               {"unit", unitJson(cat.unitId)},
               {"brand", hasBrand ? brandJson(brandIndex) : Json()},
               {"category", hasCategory ? categoryJson(cat) : Json()},
               {"sub_category", nullptr},
               {"product_tax", taxed ? vatJson() : Json()},
               {"product_locations", locations}};

        const qint64 pvId = ++ids.productVariation;
        Json variations = Json::array();
        if (variable) {
            const int n = rng.between(2, 4);
            for (int k = 0; k < n; ++k) {
                // Steps up by 15% of the base price per value: from 1000, four variations cost
                // 1000, 1150, 1300 and 1450.
                const double price = roundTo(basePrice * (1.0 + 0.15 * k), 50);
                // The value id joins template and position: template 3 with k = 1 gives 31. This
                // stays unique because k is below 10. The SKU suffix counts from 1, as in
                // BT00004-1.
                variations.push_back(variationJson(rng, ids, id, pvId, tmpl->values[k],
                                                   sku + "-" + std::to_string(k + 1), price, taxed,
                                                   tmpl->id * 10 + k));
            }
            p["variations"] = variations;
            p["product_variations"] = Json::array(
                {Json{{"id", pvId}, {"variation_template_id", tmpl->id}, {"name", tmpl->name},
                      {"product_id", id}, {"is_dummy", 0}}});
        } else {
            // The sole variation shares the product's SKU and has no template value.
            variations.push_back(
                variationJson(rng, ids, id, pvId, "DUMMY", sku, basePrice, taxed, std::nullopt));
            Json group{{"id", pvId}, {"variation_template_id", nullptr}, {"name", "DUMMY"},
                       {"product_id", id}, {"is_dummy", 1}};
            // Most answers carry the variation at the top; some only inside product_variations.
            if (i % 10 == 3) {
                // Here the product has no top-level "variations" member at all, whereas the next
                // case has an empty one. Readers must therefore handle both forms and look inside
                // product_variations too. Among single products these are the ids ending in 4 and
                // in 8.
                group["variations"] = variations;
            } else if (i % 10 == 7) {
                p["variations"] = Json::array();
                group["variations"] = variations;
            } else {
                p["variations"] = variations;
            }
            p["product_variations"] = Json::array({group});
        }
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace sim
