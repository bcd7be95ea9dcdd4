// The checkout's costs, each against its baseline in the same run:
//  - from "CONFIRM TRANSACTION" to the sale stored and the cart emptied (receipt switch off),
//    20 lines, 100,000 products in the catalogue, against one bare durable write
//    (write + fdatasync) of the same bytes the sale adds to its box (goal: at most 3x);
//  - the checkout's figures and lists worked out again after a cart change, 200 lines (goal:
//    under 8 ms), against the cart's own totals for the same change.
// Prints "RESULT <name> <value> <unit>" lines.
#include "business/businessdetailssource.h"
#include "checkout/checkoutviewmodel.h"
#include "common/log.h"
#include "customers/customersource.h"
#include "net/apiclient.h"
#include "products/localproductservice.h"
#include "receipts/printservice.h"
#include "receipts/receiptservice.h"
#include "reference/accountservice.h"
#include "reference/localaccountservice.h"
#include "sales/cartprovider.h"
#include "sales/localsalesservice.h"
#include "sales/salesservice.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "shell/appservices.h"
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
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Takes its own copy because nth_element reorders what it works on. The list must not be empty.
// With an even count the upper of the two middle values is returned: 60 samples give index 30, the
// 31st smallest.
double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Wall time of one call, taken on the steady clock so that a change of the system time cannot
// distort a sample.
double micros(const std::function<void()> &call)
{
    const auto start = SteadyClock::now();
    call();
    return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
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

class NoPrinter : public PrintService
{
public:
    // Finishes at once without touching the document, so no printer is needed to build the receipt
    // service.
    QCoro::Task<void> printPdf(QByteArray, QString) override { co_return; }
};

// The price follows the id and repeats every 900 products: id 1 gives "101.50", id 899 "999.50",
// id 900 "100.50". The stock is large enough that no number of rounds here can use it up.
Product makeProduct(qint64 id)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Product %1").arg(id);
    p.sku = QStringLiteral("SKU%1").arg(id);
    p.sellPrice = QStringLiteral("%1.50").arg(100 + id % 900);
    p.currentStock = 1e9;
    p.variationId = id + 1000000;
    p.unitShortName = QStringLiteral("pc");
    return p;
}

// The services the checkout works with, over one store in `dir`.
struct Terminal
{
    // Members are built in the order they are declared below, not in the order of this list. The
    // comma expression for products runs the store's setup first and then passes the store on, so
    // the setup is done before any later member is given the store.
    explicit Terminal(const QString &dir)
        : store(dir + QStringLiteral("/boxes")),
          settingsStore(dir + QStringLiteral("/settings.ini")),
          settings(settingsStore),
          products((StoreSetup(store).init(), store)),
          localSales(store, products),
          sales(SalesServiceDeps{.localSales = localSales, .localProducts = products}),
          cart(customers, business, store),
          receipts(business, settings, printer, dir),
          api(QStringLiteral("http://127.0.0.1:9"), [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }),
          localAccounts(store),
          accounts(api, localAccounts),
          services(ServiceRefs{.sales = &sales, .receipts = &receipts, .cart = &cart, .accounts = &accounts,
                               .store = &store, .notices = &notices})
    {
    }

    // Declared first because most members below are handed a reference to it; it is therefore also
    // destroyed after them.
    RecordStore store;
    SettingsStore settingsStore;
    SettingsService settings;
    LocalProductService products;
    LocalSalesService localSales;
    SalesService sales;
    NoCustomers customers;
    NoBusiness business;
    NoPrinter printer;
    CartProvider cart;
    ReceiptService receipts;
    ApiClient api;
    LocalAccountService localAccounts;
    AccountService accounts;
    NoticeCenter notices;
    // Holds plain pointers to the members above, so it stays last, and a Terminal must outlive
    // every view-model given these services. A copied Terminal would still point into the old one.
    AppServices services;
};

void benchConfirm(const QString &dir)
{
    Terminal t(dir);
    QList<Product> catalogue;
    catalogue.reserve(100000);
    for (int i = 1; i <= 100000; ++i)
        catalogue.append(makeProduct(i));
    t.products.saveProducts(catalogue);

    // The step of 4099 gives 20 different products: the last line lies 19 * 4099 = 77881 past the
    // first, less than the catalogue's 100,000. Round 1 takes indexes 97, 4196, 8295 and so on, so
    // each round sells other products than the one before.
    auto fillCart = [&](int round) {
        for (int line = 0; line < 20; ++line)
            t.cart.addToCart(catalogue.at((round * 97 + line * 4099) % catalogue.size()));
    };
    // One confirmation, from the button to the emptied cart, with the switch off.
    auto confirmOnce = [&] {
        // A fresh view-model for each sale, prepared outside the timing. It has to live until the
        // wait below ends, since the confirmation may still be running when confirm() returns.
        CheckoutViewModel vm;
        vm.setServices(&t.services);
        vm.fillLines();
        vm.setAutoSaveReceipt(false);
        const double took = micros([&] {
            vm.confirm();
            // The loop polls without sleeping, so no wait interval is added to the measured time;
            // the deadline keeps a confirmation that never completes from hanging the run.
            const auto giveUp = SteadyClock::now() + std::chrono::seconds(5);
            while (!t.cart.isEmpty() && SteadyClock::now() < giveUp)
                QCoreApplication::processEvents();
        });
        // A cart that still has lines would spoil the next round as well, so the run stops here
        // with the notice text as the reason.
        if (!t.cart.isEmpty()) {
            std::fprintf(stderr, "confirm did not complete: %s\n", qPrintable(t.notices.text()));
            std::exit(1);
        }
        return took;
    };

    const QString salesFile = t.store.box(BoxNames::sales).dataPath();
    // This first sale is not timed. It only shows how much the sales box file grows, which sets
    // the size of the raw write.
    fillCart(0);
    const qint64 before = QFileInfo(salesFile).size();
    confirmOnce();
    const qint64 bytes = QFileInfo(salesFile).size() - before;

    const QByteArray raw(int(bytes), 'x');
    // Kept under the same directory as the boxes, so that both write to the same disk.
    const QString rawPath = dir + QStringLiteral("/raw.bin");
    const int fd = ::open(QFile::encodeName(rawPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    auto rawWriteOnce = [&] {
        return micros([&] {
            if (::write(fd, raw.constData(), size_t(raw.size())) != raw.size() || ::fdatasync(fd) != 0)
                std::perror("raw write");
        });
    };

    // Disk latency drifts with other load: the two take turns, so each sees the same disk.
    std::vector<double> confirmTimes, rawTimes;
    // Starts at 1 because round 0 was the sizing sale. Filling the cart stays outside the timing.
    for (int round = 1; round <= 60; ++round) {
        fillCart(round);
        confirmTimes.push_back(confirmOnce());
        rawTimes.push_back(rawWriteOnce());
    }
    ::close(fd);
    const double confirm = median(confirmTimes);
    const double rawWrite = median(rawTimes);
    result("checkout_confirm_20_lines", confirm / 1000.0, "ms");
    result("checkout_confirm_sale_bytes", double(bytes), "bytes");
    result("checkout_raw_durable_write_baseline", rawWrite / 1000.0, "ms");
    result("checkout_confirm_vs_raw_write", confirm / rawWrite, "ratio");
}

void benchRecompute(const QString &dir)
{
    Terminal t(dir);
    QList<Product> catalogue;
    for (int i = 1; i <= 200; ++i)
        catalogue.append(makeProduct(i));
    for (const Product &p : catalogue)
        t.cart.addToCart(p);

    CheckoutViewModel vm;
    vm.setServices(&t.services);
    vm.fillLines();
    vm.addLine(QStringLiteral("card"));
    // What the screen reads after a change: every figure, the strip, the button, the lines.
    size_t sink = 0;
    // Adding up the sizes gives every read a visible use, so the compiler cannot drop the calls.
    auto readAll = [&] {
        sink += vm.orderLines().size() + vm.orderHeader().size() + vm.subtotalText().size() + vm.discountText().size()
            + vm.taxText().size() + vm.shippingText().size() + vm.totalText().size() + vm.balanceText().size()
            + vm.balanceLabel().size() + size_t(vm.canConfirm()) + size_t(vm.showDiscount());
    };
    std::vector<double> changeTimes, cartTimes;
    for (int i = 0; i < 200; ++i) {
        // With 200 rounds and 200 products, each cart line is repriced in exactly one round.
        const qint64 key = catalogue.at(i % 200).lineKey();
        // Whole prices from 50 to 249 never equal the products' own, which end in .50, and the
        // second update adds 0.5, so each call brings a new price.
        const double price = 50 + i;
        changeTimes.push_back(micros([&] {
            t.cart.updateItemPrice(key, price); // the view-model rebuilds on the cart's signal
            readAll();
        }));
        cartTimes.push_back(micros([&] {
            t.cart.updateItemPrice(key, price + 0.5);
            sink += size_t(t.cart.total());
        }));
    }
    result("checkout_recompute_200_lines", median(changeTimes) / 1000.0, "ms");
    result("checkout_recompute_cart_only_baseline", median(cartTimes) / 1000.0, "ms");
    // A fixed target, not a measurement, printed next to the figures it is compared with.
    result("checkout_recompute_goal", 8.0, "ms");
    // This test is what makes the sum count as used.
    if (sink == 0)
        std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Log lines written during a timed call would be counted in its time.
    setLogToStderr(false);
    QTemporaryDir dir;
    // Each bench gets its own subdirectory, so the recompute run leaves nothing in the store that
    // the confirm run measures.
    benchRecompute(dir.filePath(QStringLiteral("recompute")));
    benchConfirm(dir.filePath(QStringLiteral("confirm")));
    return 0;
}
