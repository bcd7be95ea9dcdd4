// Cart and sale-saving costs, each against the baseline it replaces or needs, in one run:
//  - addToCart on a 500-line cart against a cart that finds its line by scanning;
//  - re-pricing 200 lines against a 100,000-product list against a scan of the list per line;
//  - saveSale of a 20-line sale (sale + 20 stock updates) against one raw durable write
//    (write + fdatasync) of the same bytes, and against one durable write per stock update.
// Prints "RESULT <name> <value> <unit>" lines.
#include "business/businessdetailssource.h"
#include "common/log.h"
#include "customers/customersource.h"
#include "display/cartdisplay.h"
#include "display/cartmirror.h"
#include "display/cartsnapshot.h"
#include "products/localproductservice.h"
#include "sales/cartprovider.h"
#include "sales/localsalesservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Median wall time of one call, in microseconds.
double medianMicros(int runs, const std::function<void()> &call)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

class NoCustomers : public CustomerSource
{
public:
    QList<Contact> customers() const override { return {}; }
};

class NoBusiness : public BusinessDetailsSource
{
public:
    std::optional<BusinessDetails> details() const override { return std::nullopt; }
    QList<BusinessLocation> locations() const override { return {}; }
};

// Encodes every snapshot to text, as the real display channel does before sending.
class EncodingDisplay : public CartDisplay
{
public:
    bool open = false;
    size_t bytes = 0;
    bool isSecondaryWindowOpen() const override { return open; }
    void updateCart(const nlohmann::ordered_json &snapshot) override { bytes += snapshot.dump().size(); }
    QCoro::Task<void> launchCustomerDisplay(nlohmann::ordered_json) override { co_return; }
};

Product makeProduct(qint64 id, double stock = 0)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Product number %1").arg(id);
    p.sku = QStringLiteral("SKU-%1").arg(id);
    p.type = QStringLiteral("single");
    p.sellPrice = QStringLiteral("1,250.00");
    p.currentStock = stock;
    p.groupPrices = {{2, 1100.0}};
    p.unitShortName = QStringLiteral("pc");
    return p;
}

// The cart's add step done the way a scanning cart does it: find the line by walking the list.
struct ScanningCart
{
    QList<SaleItem> items;
    EncodingDisplay *display = nullptr;

    void add(const Product &p)
    {
        const qint64 key = p.lineKey();
        auto it = std::find_if(items.begin(), items.end(), [&](const SaleItem &i) { return i.lineKey() == key; });
        const double price = p.getPrice(std::nullopt);
        if (it == items.end()) {
            SaleItem line;
            line.productId = p.id;
            line.productName = p.name;
            line.quantity = 1;
            line.variationId = p.variationId;
            line.unitPrice = price;
            line.lineTotal = price;
            items.append(line);
        } else {
            it->quantity += 1;
            it->unitPrice = price;
            it->lineTotal = double(it->quantity) * price;
        }
        if (display && display->open) {
            double sub = 0;
            for (const SaleItem &i : items)
                sub += i.unitPrice * double(i.quantity);
            display->updateCart(cartSnapshot(items, sub, 0, 0, sub));
        }
    }
};

void benchAddToCart(RecordStore &store)
{
    NoCustomers customers;
    NoBusiness business;
    EncodingDisplay display;
    CartProvider cart(customers, business, store);
    CartMirror mirror(cart, business, display);
    ScanningCart scanning{{}, &display};
    QList<Product> products;
    for (int i = 0; i < 500; ++i)
        products.append(makeProduct(1000 + i));
    for (const Product &p : products) {
        cart.addToCart(p);
        scanning.add(p);
    }

    const int runs = 2000;
    int next = 0;
    // Raise the quantity of lines spread over the cart (the last ones cost a scan the most).
    auto pick = [&]() -> const Product & { next = (next + 197) % 500; return products[next]; };
    display.open = false;
    const double plain = medianMicros(runs, [&] { cart.addToCart(pick()); });
    const double plainScan = medianMicros(runs, [&] { scanning.add(pick()); });
    display.open = true;
    const double mirrored = medianMicros(runs, [&] { cart.addToCart(pick()); });
    const double mirroredScan = medianMicros(runs, [&] { scanning.add(pick()); });
    // A new line on a 500-line cart, removed again outside the timing.
    display.open = false;
    double added = 0;
    {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const Product p = makeProduct(900000 + i);
            const auto start = Clock::now();
            cart.addToCart(p);
            times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            cart.removeFromCart(p.lineKey());
        }
        std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
        added = times[size_t(runs / 2)];
    }

    result("cart_add_existing_line_500", plain, "us");
    result("cart_add_existing_line_500_scan_baseline", plainScan, "us");
    result("cart_add_existing_line_500_vs_scan", plain / plainScan, "ratio");
    result("cart_add_new_line_500", added, "us");
    result("cart_add_mirrored_500", mirrored, "us");
    result("cart_add_mirrored_500_scan_baseline", mirroredScan, "us");
    result("cart_add_mirrored_500_vs_scan", mirrored / mirroredScan, "ratio");
    result("cart_add_mirrored_500_vs_1ms_goal", mirrored / 1000.0, "ratio");
}

void benchRepricing(RecordStore &store)
{
    NoCustomers customers;
    NoBusiness business;
    EncodingDisplay display;
    CartProvider cart(customers, business, store);
    CartMirror mirror(cart, business, display);
    QList<Product> catalogue;
    catalogue.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        catalogue.append(makeProduct(i + 1, 50));
    // 200 lines spread over the whole list, the deepest near its end.
    for (int i = 0; i < 200; ++i)
        cart.addToCart(catalogue[499 + i * 500]);
    Contact gold{7, QStringLiteral("Gold"), QStringLiteral("CO7"), QStringLiteral("customer"), 2, std::nullopt, std::nullopt};
    bool toggle = false;
    auto nextCustomer = [&] {
        toggle = !toggle;
        return toggle ? gold : Contact::walkIn();
    };

    // The cart reprices against the stored catalogue, as the terminal does.
    LocalProductService local(store);
    local.saveProducts(catalogue);
    const Catalogue stored = local.getProducts();
    cart.selectCustomer(nextCustomer(), stored); // the line-key index is made once, on first use
    const double reprice = medianMicros(60, [&] { cart.selectCustomer(nextCustomer(), stored); });
    // Baseline: the first product of each line's key found by walking the list.
    QList<SaleItem> lines = cart.items();
    const double scan = medianMicros(7, [&] {
        const Contact c = nextCustomer();
        for (SaleItem &line : lines) {
            auto it = std::find_if(catalogue.cbegin(), catalogue.cend(),
                                   [&](const Product &p) { return p.lineKey() == line.lineKey(); });
            if (it != catalogue.cend()) {
                line.unitPrice = it->getPrice(c.sellingPriceGroupId);
                line.lineTotal = line.unitPrice * double(line.quantity);
            }
        }
    });

    result("cart_reprice_200_of_100k", reprice / 1000.0, "ms");
    result("cart_reprice_200_of_100k_scan_baseline", scan / 1000.0, "ms");
    result("cart_reprice_200_of_100k_vs_scan", reprice / scan, "ratio");
    result("cart_reprice_200_of_100k_vs_5ms_goal", reprice / 5000.0, "ratio");
}

Sale makeSale(int n, const QList<Product> &products)
{
    Sale s;
    s.localId = QStringLiteral("bench-sale-%1").arg(n, 6, 10, QLatin1Char('0'));
    s.transactionDate = QDateTime::currentDateTime();
    for (int i = 0; i < 20; ++i) {
        const Product &p = products[(n * 37 + i * 211) % products.size()];
        SaleItem line;
        line.productId = p.id;
        line.productName = p.name;
        line.quantity = 1;
        line.unitPrice = 1250;
        line.lineTotal = 1250;
        line.variationId = p.variationId;
        s.products.append(line);
    }
    s.finalTotal = 25000;
    return s;
}

void benchSaveSale(const QString &dir)
{
    RecordStore store(dir);
    StoreSetup(store).init();
    LocalProductService products(store);
    LocalSalesService sales(store, products);
    QList<Product> catalogue;
    for (int i = 0; i < 5000; ++i)
        catalogue.append(makeProduct(i + 1, 1e9));
    products.saveProducts(catalogue);

    const QString salesFile = store.box(BoxNames::sales).dataPath();
    const QString productsFile = store.box(BoxNames::products).dataPath();
    const qint64 salesBefore = QFileInfo(salesFile).size();
    const qint64 productsBefore = QFileInfo(productsFile).size();
    sales.saveSale(makeSale(0, catalogue));
    const qint64 bytes = (QFileInfo(salesFile).size() - salesBefore) + (QFileInfo(productsFile).size() - productsBefore);

    // The floor: the same bytes appended with one write and one fdatasync.
    const QByteArray raw(int(bytes), 'x');
    const QString rawPath = dir + QStringLiteral("/raw.bin");
    const int fd = ::open(QFile::encodeName(rawPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    auto rawWriteOnce = [&] {
        if (::write(fd, raw.constData(), size_t(raw.size())) != raw.size() || ::fdatasync(fd) != 0)
            std::perror("raw write");
    };
    int n = 1;
    auto saveOnce = [&] { sales.saveSale(makeSale(n++, catalogue)); };
    // One stock write per line, as a service without batching does it.
    auto perLineOnce = [&] {
        const Sale s = makeSale(n++, catalogue);
        store.box(BoxNames::sales).putRecord(s.localId, s);
        for (const SaleItem &line : s.products)
            products.updateProductStock(line.productId, double(line.quantity), line.variationId);
    };

    // Disk latency drifts with other load: the cases take turns, so each sees the same disk.
    const int runs = 80;
    std::vector<double> saveTimes, rawTimes, perLineTimes;
    auto timed = [](std::vector<double> &into, const std::function<void()> &call) {
        const auto start = Clock::now();
        call();
        into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    };
    for (int i = 0; i < runs; ++i) {
        timed(saveTimes, saveOnce);
        timed(rawTimes, rawWriteOnce);
        if (i % 4 == 0)
            timed(perLineTimes, perLineOnce);
    }
    ::close(fd);
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double save = median(saveTimes);
    const double rawWrite = median(rawTimes);
    const double perLine = median(perLineTimes);

    result("save_sale_20_lines", save / 1000.0, "ms");
    result("save_sale_20_lines_bytes", double(bytes), "bytes");
    result("save_sale_raw_durable_write_baseline", rawWrite / 1000.0, "ms");
    result("save_sale_20_lines_vs_raw_write", save / rawWrite, "ratio");
    result("save_sale_20_lines_one_write_per_line", perLine / 1000.0, "ms");
    result("save_sale_20_lines_vs_one_write_per_line", save / perLine, "ratio");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setLogToStderr(false); // price resolution logs a line per call
    QTemporaryDir dir;
    {
        RecordStore store(dir.filePath(QStringLiteral("cart")));
        StoreSetup(store).init();
        benchAddToCart(store);
        benchRepricing(store);
    }
    benchSaveSale(dir.filePath(QStringLiteral("sales")));
    return 0;
}
