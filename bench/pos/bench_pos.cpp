// The selling screen's search over 100,000 products, typed one key at a time: the time from a
// key to the grid's model holding its new rows, against a plain scan that lower-cases every
// name and SKU at every test, in the same run. Then the same with a category and a brand
// chosen, and the collection of the filter chips.
// Prints "RESULT <name> <value> <unit>" lines; the goal is a median under 4 ms per key and at
// most a quarter of the plain scan, chips under 5 ms.
#include "business/businessdetailssource.h"
#include "customers/customersource.h"
#include "pos/codelookup.h"
#include "pos/posproductmodel.h"
#include "pos/scancatcher.h"
#include "sales/cartprovider.h"
#include "products/localproductservice.h"
#include "products/productfilter.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoreApplication>
#include <QKeyEvent>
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

void benchScanAdd(const QList<Product> &shop);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchScanAdd(makeShop(100000));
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
        opened.setProducts(stored, [&chips](qsizetype at, const Catalogue::Grouping &g) { chips.see(at, g); });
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

// Scanner mode: from the Enter that ends a scan to its line in the cart, at 100,000 products
// read from the products box, against finding the code by walking the catalogue (lower-casing
// each SKU) in the same run. The goal is a median under 2 ms.
namespace {

class ScanNoCustomers : public CustomerSource
{
public:
    QList<Contact> customers() const override { return {}; }
};

class ScanNoBusiness : public BusinessDetailsSource
{
public:
    std::optional<BusinessDetails> details() const override { return std::nullopt; }
    QList<BusinessLocation> locations() const override { return {}; }
};

// Keys of a code sent at scanner speed; the last, Enter, is timed by the caller.
void sendCodeKeys(QObject *window, const QString &code, ulong &at)
{
    for (QChar c : code) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
        press.setTimestamp(at);
        QCoreApplication::sendEvent(window, &press);
        at += 8;
    }
}

void sendEnter(QObject *window, ulong &at)
{
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    enter.setTimestamp(at);
    QCoreApplication::sendEvent(window, &enter);
    at += 1000;
}

} // namespace

void benchScanAdd(const QList<Product> &shop)
{
    QTemporaryDir dir;
    RecordStore store(dir.path());
    StoreSetup(store).init();
    LocalProductService local(store);
    local.saveProducts(shop);
    const Catalogue stored = local.getProducts();

    ScanNoCustomers customers;
    ScanNoBusiness business;
    CartProvider cart(customers, business, store);
    // What the cart panel does on each change: reads the lines.
    qsizetype lines = 0;
    QObject::connect(&cart, &CartProvider::changed, [&] { lines = cart.items().size(); });

    CodeLookup lookup;
    lookup.setCatalogue(stored);
    result("pos_scan_index_build", millis([&] { lookup.build(); }), "ms");

    QObject window;
    ScanCatcher catcher;
    catcher.setWindow(&window);
    catcher.setEnabled(true);
    QObject::connect(&catcher, &ScanCatcher::scanned, [&](const QString &code) {
        if (const std::optional<Product> p = lookup.find(code))
            cart.addToCart(*p);
    });

    // Codes spread over the whole catalogue, several scanned twice (quantity +1).
    QRandomGenerator random(777);
    std::vector<double> times;
    ulong at = 1000;
    for (int i = 0; i < 201; ++i) {
        const Product &p = shop.at(int(random.bounded(qsizetype(shop.size()))));
        sendCodeKeys(&window, p.sku.toLower(), at);
        const qsizetype before = lines;
        times.push_back(millis([&] { sendEnter(&window, at); }));
        if (lines < before || cart.items().isEmpty())
            std::printf("# scan %d added nothing\n", i);
        if (i % 50 == 49)
            cart.clearCart();
    }
    const Figures indexed = figures(times);

    // The baseline: the same adds, each code found by walking the catalogue.
    std::vector<double> plainTimes;
    for (int i = 0; i < 21; ++i) {
        const QString code = shop.at(int(random.bounded(qsizetype(shop.size())))).sku.toLower();
        plainTimes.push_back(millis([&] {
            std::optional<Product> found;
            stored.forEach([&](qsizetype, const Product &p) {
                if (!found && p.sku.trimmed().toLower() == code)
                    found = p;
            });
            if (found)
                cart.addToCart(*found);
        }));
    }
    const Figures plain = figures(plainTimes);
    result("pos_scan_add_median", indexed.median, "ms");
    result("pos_scan_add_worst", indexed.worst, "ms");
    result("pos_scan_add_plain_scan_median", plain.median, "ms");
    result("pos_scan_add_ratio_to_plain", indexed.median / plain.median, "x");
}
