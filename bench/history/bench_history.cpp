// The sales history and the register closing over 100,000 stored sales, each against a plain
// pass over the decoded sales in the same run:
//  - a keystroke in the history search: the list model holds the matching sales, newest first;
//  - the chip counts after one new sale (kept up to date, not recounted);
//  - the closing screen's expected cash (the sales after the shift's opening, their cash).
// Prints "RESULT <name> <value> <unit>" lines.
#include "history/salesindex.h"
#include "history/saleshistorymodel.h"
#include "common/clock.h"
#include "sales/sale.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int saleCount = 100000;

double medianMicros(int runs, const std::function<void()> &call)
{
    std::vector<double> times;
    times.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = Steady::now();
        call();
        times.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

Sale makeSale(int i, std::mt19937 &random, const QDateTime &start)
{
    Sale sale;
    (void)random;
    sale.localId = newUuidV4();
    sale.transactionDate = start.addSecs(i * 60);
    sale.isSynced = i % 3 != 0;
    if (sale.isSynced)
        sale.serverId = 1000 + i;
    sale.contactId = i % 5 == 0 ? 1 : 100 + i % 700;
    for (int l = 0; l < 3; ++l) {
        SaleItem line;
        line.productId = 1 + (i + l) % 400;
        line.productName = QStringLiteral("Product %1").arg(line.productId);
        line.quantity = 1 + l;
        line.unitPrice = 250;
        line.lineTotal = 250.0 * double(line.quantity);
        sale.products.append(line);
        sale.finalTotal += line.lineTotal;
    }
    SalePayment cash;
    cash.method = i % 2 ? QStringLiteral("cash") : QStringLiteral("card");
    cash.amount = sale.finalTotal;
    sale.payments = {cash};
    return sale;
}

// The plain way: the decoded sales, filtered and sorted newest first.
std::vector<QString> plainSearch(const QList<Sale> &sales, const QString &search)
{
    const QString lower = search.toLower();
    std::vector<const Sale *> kept;
    for (const Sale &s : sales) {
        if (s.localId.toLower().contains(lower) || (s.contactId && QString::number(*s.contactId).contains(lower)))
            kept.push_back(&s);
    }
    std::sort(kept.begin(), kept.end(), [](const Sale *a, const Sale *b) { return a->transactionDate > b->transactionDate; });
    std::vector<QString> ids;
    ids.reserve(kept.size());
    for (const Sale *s : kept)
        ids.push_back(s->localId);
    return ids;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    RecordStore store(dir.path());
    StoreSetup(store).init();
    Box &sales = store.box(BoxNames::sales);

    std::mt19937 random(7);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    std::vector<std::pair<BoxKey, Value>> entries;
    entries.reserve(saleCount);
    for (int i = 0; i < saleCount; ++i) {
        Sale s = makeSale(i, random, start);
        const QString key = s.localId;
        entries.emplace_back(key, Value::record(std::move(s)));
    }
    sales.putAll(std::move(entries));

    const auto built = Steady::now();
    SalesIndex index(store);
    result("history_index_build", std::chrono::duration<double, std::milli>(Steady::now() - built).count(), "ms");
    SalesHistoryModel model;
    model.setBox(&sales);

    // A keystroke: the search grows by one character each time.
    const QStringList keystrokes{QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("a"), QStringLiteral("ab"),
                                 QStringLiteral("abc"), QStringLiteral("")};
    int next = 0;
    const double keystroke = medianMicros(31, [&] {
        model.setKeys(index.find(SalesIndex::Filter::All, keystrokes[next++ % keystrokes.size()]));
    });
    next = 0;
    const double keystrokePlain = medianMicros(5, [&] {
        const std::vector<QString> ids = plainSearch(sales.values<Sale>(), keystrokes[next++ % keystrokes.size()]);
        (void)ids;
    });
    result("history_keystroke", keystroke / 1000.0, "ms");
    result("history_keystroke_plain_pass", keystrokePlain / 1000.0, "ms");
    result("history_keystroke_speedup", keystrokePlain / keystroke, "x");

    // The counts after one new sale: the index's share of the work done on the box's change
    // notice, from the notice to the index's own change signal.
    Steady::time_point noticed;
    double countsMicros = 0;
    // Slots run in the order they were connected: the time is taken after the first index and
    // before the second, which is the one measured.
    QObject::connect(&sales, &Box::changed, &sales, [&] { noticed = Steady::now(); });
    SalesIndex timed(store);
    QObject::connect(&timed, &SalesIndex::changed, &timed,
                     [&] { countsMicros = std::chrono::duration<double, std::micro>(Steady::now() - noticed).count(); });
    std::vector<double> counts;
    for (int i = 0; i < 21; ++i) {
        Sale s = makeSale(saleCount + i, random, start);
        sales.putRecord(s.localId, s);
        counts.push_back(countsMicros);
    }
    std::nth_element(counts.begin(), counts.begin() + counts.size() / 2, counts.end());
    const double countsPlain = medianMicros(5, [&] {
        int synced = 0;
        const QList<Sale> all = sales.values<Sale>();
        for (const Sale &s : all)
            synced += s.isSynced ? 1 : 0;
        (void)synced;
    });
    result("history_counts_after_new_sale", counts[counts.size() / 2] / 1000.0, "ms");
    result("history_counts_plain_pass", countsPlain / 1000.0, "ms");
    result("history_counts_speedup", countsPlain / counts[counts.size() / 2], "x");

    // The expected cash of a shift opened part-way through the stored sales.
    const QDateTime openedAt = start.addSecs(qint64(saleCount - 600) * 60);
    SalesIndex::ShiftCash fast;
    const double expected = medianMicros(31, [&] { fast = timed.shiftCashAfter(openedAt); });
    SalesIndex::ShiftCash plain;
    const double expectedPlain = medianMicros(5, [&] { plain = SalesIndex::shiftCashOf(openedAt, sales.values<Sale>()); });
    if (std::abs(fast.cashTaken - plain.cashTaken) > 1e-6 || std::abs(fast.totalSales - plain.totalSales) > 1e-6) {
        std::fprintf(stderr, "expected cash differs: %f vs %f\n", fast.cashTaken, plain.cashTaken);
        return 1;
    }
    result("close_expected_cash", expected / 1000.0, "ms");
    result("close_expected_cash_plain_pass", expectedPlain / 1000.0, "ms");
    result("close_expected_cash_speedup", expectedPlain / expected, "x");
    return 0;
}
