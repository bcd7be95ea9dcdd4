// The selling screen's search over 100,000 products, typed one key at a time: the time from a
// key to the grid's model holding its new rows, against a plain scan that lower-cases every
// name and SKU at every test, in the same run. Then the same with a category and a brand
// chosen, and the collection of the filter chips.
// Prints "RESULT <name> <value> <unit>" lines; the goal is a median under 4 ms per key and at
// most a quarter of the plain scan, chips under 5 ms.
#include "pos/posproductmodel.h"
#include "products/localproductservice.h"
#include "products/productfilter.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

double millis(const std::function<void()> &call)
{
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures
{
    double median = 0;
    double worst = 0;
};

Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// A shop of n products: names of made-up words, so that "s" is in most names and the word
// "sorbet" in a few dozen; SKUs of letters and digits; ten categories and twelve brands.
QList<Product> makeShop(int n)
{
    QRandomGenerator random(20261215);
    const QStringList syllables{"Sa", "lo", "Mi", "ver", "sun", "Do", "ka", "Ri", "pes", "tu", "Ban", "go",
                                "Cha", "ne", "Sol", "fi", "Ma", "ros", "Ta", "bel"};
    QList<Product> shop;
    shop.reserve(n);
    for (int i = 0; i < n; ++i) {
        QString name;
        const int words = 2 + int(random.bounded(3));
        for (int w = 0; w < words; ++w) {
            if (w)
                name += QLatin1Char(' ');
            const int parts = 2 + int(random.bounded(2));
            for (int p = 0; p < parts; ++p)
                name += syllables.at(int(random.bounded(qsizetype(syllables.size()))));
        }
        if (i % 2500 == 7)
            name += QStringLiteral(" Sorbet");
        Product p;
        p.id = i + 1;
        p.name = name;
        p.sku = QStringLiteral("SKU-%1-%2").arg(i, 6, 10, QLatin1Char('0')).arg(QChar(u'A' + i % 26));
        p.sellPrice = QStringLiteral("100.0000");
        p.currentStock = 10;
        p.categoryId = 1 + i % 10;
        p.categoryName = QStringLiteral("Category %1").arg(1 + i % 10);
        p.brandId = 1 + (i / 3) % 12;
        p.brandName = QStringLiteral("Brand %1").arg(1 + (i / 3) % 12);
        shop.append(p);
    }
    return shop;
}

// Types `word` key by key into the model, `rounds` times, starting each round from an empty
// search (not timed); the times of every key.
std::vector<double> typeIntoModel(PosProductModel &model, const QString &word, std::optional<qint64> category,
                                  std::optional<qint64> brand, int rounds, std::vector<int> *counts = nullptr)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        model.setQuery({QString(), category, brand});
        for (int k = 1; k <= word.size(); ++k) {
            const ProductFilter::Query q{word.left(k), category, brand};
            times.push_back(millis([&] { model.setQuery(q); }));
            if (counts && r == 0)
                counts->push_back(model.rowCount());
        }
    }
    return times;
}

// The plain scan: every product tested as written, lower-casing at each test.
std::vector<double> typeIntoPlainScan(const QList<Product> &shop, const QString &word,
                                      std::optional<qint64> category, std::optional<qint64> brand, int rounds)
{
    std::vector<double> times;
    std::vector<int> rows;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 1; k <= word.size(); ++k) {
            const ProductFilter::Query q{word.left(k), category, brand};
            times.push_back(millis([&] {
                rows.clear();
                for (int i = 0; i < shop.size(); ++i)
                    if (ProductFilter::passes(shop.at(i), q))
                        rows.push_back(i);
            }));
        }
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = 100000;
    const int rounds = 15;
    const QString word = QStringLiteral("sorbet");
    const QList<Product> shop = makeShop(n);

    // The screen reads the catalogue from the products box, as the terminal stores it.
    QTemporaryDir dir;
    RecordStore store(dir.path());
    StoreSetup(store).init();
    LocalProductService local(store);
    local.saveProducts(shop);
    const Catalogue stored = local.getProducts();

    PosProductModel model;
    const double load = millis([&] { model.setProducts(stored); });
    result("pos_products_load", load, "ms");
    // What opening the screen costs: the search keys and the chips from one walk.
    PosProductModel opened;
    const double open = millis([&] {
        CatalogueChips::Collector chips;
        opened.setProducts(stored, [&chips](qsizetype at, const Product &p) { chips.see(at, p); });
        (void)chips.chips();
    });
    result("pos_open_with_chips", open, "ms");

    std::vector<int> counts;
    const Figures keyed = figures(typeIntoModel(model, word, std::nullopt, std::nullopt, rounds, &counts));
    const Figures plain = figures(typeIntoPlainScan(shop, word, std::nullopt, std::nullopt, rounds));
    std::printf("# rows after each key of \"%s\":", qPrintable(word));
    for (int c : counts)
        std::printf(" %d", c);
    std::printf("\n");
    result("pos_search_key_median", keyed.median, "ms");
    result("pos_search_key_worst", keyed.worst, "ms");
    result("pos_search_plain_scan_median", plain.median, "ms");
    result("pos_search_plain_scan_worst", plain.worst, "ms");
    result("pos_search_key_ratio_to_plain", keyed.median / plain.median, "x");

    const Figures keyedFiltered = figures(typeIntoModel(model, word, 3, 5, rounds));
    const Figures plainFiltered = figures(typeIntoPlainScan(shop, word, 3, 5, rounds));
    result("pos_search_filtered_key_median", keyedFiltered.median, "ms");
    result("pos_search_filtered_key_worst", keyedFiltered.worst, "ms");
    result("pos_search_filtered_plain_scan_median", plainFiltered.median, "ms");
    result("pos_search_filtered_key_ratio_to_plain", keyedFiltered.median / plainFiltered.median, "x");

    std::vector<double> chipTimes;
    for (int r = 0; r < 21; ++r)
        chipTimes.push_back(millis([&] { (void)CatalogueChips::collect(stored); }));
    const Figures chips = figures(chipTimes);
    result("pos_chips_median", chips.median, "ms");
    result("pos_chips_worst", chips.worst, "ms");
    return 0;
}
