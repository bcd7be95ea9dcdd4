// bench_mapping: turning the server's answer for 10,000 products into local products,
// measured against parsing the same JSON text alone (the baseline), in the same run.
#include "products/productjson.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Writes an amount with four decimals, so 225 becomes "225.0000". The buffer is ample for the
// amounts made here, and snprintf would cut a longer text rather than write past the end.
std::string money(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

// Builds one variation with its stock rows and group prices. The row ids derive from the variation
// id, so they never collide: variation 100 gets rows 200 and 201, variation 101 gets 202 and 203.
// The second location holds half the quantity. The second price group has its id as text and a
// null price, so the mapping meets both forms.
Json variation(int productId, int variationId, const std::string &name, const std::string &sku, double price, double qty)
{
    return Json{{"id", variationId},
                {"name", name},
                {"product_id", productId},
                {"sub_sku", sku},
                {"product_variation_id", productId * 10},
                {"default_purchase_price", money(price * 0.8)},
                {"dpp_inc_tax", money(price * 0.86)},
                {"profit_percent", "25.0000"},
                {"default_sell_price", money(price)},
                {"sell_price_inc_tax", money(price * 1.075)},
                {"created_at", "2024-03-01 10:00:00"},
                {"updated_at", "2024-03-01 10:00:00"},
                {"variation_location_details",
                 Json::array({Json{{"id", variationId * 2}, {"product_id", productId}, {"variation_id", variationId},
                                   {"location_id", 1}, {"qty_available", money(qty)}},
                              Json{{"id", variationId * 2 + 1}, {"product_id", productId}, {"variation_id", variationId},
                                   {"location_id", 2}, {"qty_available", money(qty / 2)}}})},
                {"group_prices", Json::array({Json{{"price_group_id", 1}, {"price_inc_tax", money(price * 0.95)}},
                                              Json{{"price_group_id", "2"}, {"price_inc_tax", nullptr}}})}};
}

// One product object in the back office's habits: money and quantities as text with four
// decimals, nested unit/brand/category, nulls; every tenth product variable (three sizes).
Json serverProduct(int i)
{
    const bool variable = i % 10 == 0;
    // Prices run from 100 to 1300 in steps of 12.5; product 10 costs 225.
    const double price = 100 + (i % 97) * 12.5;
    const std::string sku = "SKU" + std::to_string(100000 + i);
    Json p{{"id", i},
           {"name", "Product " + std::to_string(i)},
           {"business_id", 1},
           {"type", variable ? "variable" : "single"},
           {"sub_unit_ids", nullptr},
           {"enable_stock", 1},
           {"alert_quantity", "5.0000"},
           {"sku", sku},
           {"barcode_type", "C128"},
           {"expiry_period", nullptr},
           {"tax", nullptr},
           {"tax_type", "inclusive"},
           {"weight", nullptr},
           {"image", i % 3 == 0 ? Json(nullptr) : Json("p" + std::to_string(i) + ".jpg")},
           {"image_url", "https://shop.example/uploads/img/p" + std::to_string(i) + ".jpg"},
           {"product_description", nullptr},
           {"is_inactive", 0},
           {"not_for_selling", 0},
           {"unit", Json{{"id", 1}, {"actual_name", "Pieces"}, {"short_name", "Pc"}, {"allow_decimal", 0}}},
           {"brand", Json{{"id", i % 20}, {"name", "Brand " + std::to_string(i % 20)}}},
           {"category", Json{{"id", i % 30}, {"name", "Category " + std::to_string(i % 30)}}},
           {"sub_category", nullptr}};
    // The two kinds have different shapes: a variable product lists its variations directly, while
    // a single one wraps its only variation in a dummy group under another key.
    if (variable) {
        Json vs = Json::array();
        const char *sizes[] = {"Small", "Medium", "Large"};
        // Product 10 gets variations 100, 101 and 102 at 225, 275 and 325, with 10, 11 and 12 in
        // stock.
        for (int k = 0; k < 3; ++k)
            vs.push_back(variation(i, i * 10 + k, sizes[k], sku + "-" + std::to_string(k), price + k * 50, (i + k) % 25));
        p["variations"] = std::move(vs);
    } else {
        p["product_variations"] = Json::array({Json{{"id", i * 10}, {"name", "DUMMY"}, {"product_id", i}, {"is_dummy", 1},
                                                    {"variations", Json::array({variation(i, i * 10, "DUMMY", sku, price, i % 40)})}}});
    }
    return p;
}

// Keeps the shortest of the runs, the one least disturbed by other work on the machine. It needs
// at least one run; with none it returns the huge starting value.
template <class F>
double bestMs(int runs, F &&f)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    constexpr int kProducts = 10000;
    constexpr int kRuns = 5;

    Json answer = Json::object();
    answer["data"] = Json::array();
    for (int i = 1; i <= kProducts; ++i)
        answer["data"].push_back(serverProduct(i));
    // The text is made once, outside the timings, so both parsing measurements read the same
    // bytes.
    const std::string text = answer.dump();

    // Takes in a number from each result, so that the compiler cannot drop the work being timed.
    size_t sink = 0;
    // The parsed tree is a temporary, so freeing it is part of the baseline, as it is in the
    // combined timing below.
    const double parseMs = bestMs(kRuns, [&] { sink += Json::parse(text).size(); });
    QList<Product> products;
    const double wholeMs = bestMs(kRuns, [&] {
        const Json parsed = Json::parse(text);
        products = productsFromServerList(parsed["data"]);
    });
    // Parsed beforehand, so the next timing covers the mapping and the freeing of its list, but no
    // parsing.
    const Json parsed = Json::parse(text);
    const double mapMs = bestMs(kRuns, [&] { sink += productsFromServerList(parsed["data"]).size(); });

    std::printf("RESULT mapping_answer_bytes %zu bytes\n", text.size());
    // The count comes from the last combined run; anything but 10000 means the mapping did not
    // give one product per entry.
    std::printf("RESULT mapping_products %lld count\n", static_cast<long long>(products.size()));
    std::printf("RESULT mapping_parse_baseline %.1f ms\n", parseMs);
    std::printf("RESULT mapping_map_only %.1f ms\n", mapMs);
    std::printf("RESULT mapping_parse_and_map %.1f ms\n", wholeMs);
    // A ratio of 0.50 would mean that mapping adds half the parsing time.
    std::printf("RESULT mapping_map_to_parse_ratio %.2f ratio\n", mapMs / parseMs);
    std::printf("RESULT mapping_whole_to_parse_ratio %.2f ratio\n", wholeMs / parseMs);
    return sink == 0 ? 1 : 0;
}
