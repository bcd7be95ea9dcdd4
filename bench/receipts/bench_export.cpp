// The accountant's export of 100,000 stored sales (three lines and one or two payments each,
// a month of trading) against reading the same sales out of their box alone, in the same run.
// The goal is under 2 s for the export. Prints "RESULT <name> <value> <unit>" lines.
#include "common/clock.h"
#include "export/accountantexport.h"
#include "sales/sale.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int saleCount = 100000;

// Times every run on its own and returns the middle one in milliseconds, so a single slow run does
// not move the figure. runs must be at least 1, since the result is read from index runs / 2.
double medianMillis(int runs, const std::function<void()> &call)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Steady::now();
        call();
        times.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    }
    // Only the middle position has to be right, so a full sort is not needed: with 5 runs, index 2
    // receives the third smallest time.
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Builds sale i from its index alone, apart from the random id, so the amounts and the mix of
// payments repeat from run to run.
Sale makeSale(int i, const QDateTime &start)
{
    Sale sale;
    sale.localId = newUuidV4();
    // A month: one sale every 26 seconds.
    sale.transactionDate = start.addSecs(qint64(i) * 26);
    sale.isSynced = i % 3 != 0;
    if (sale.isSynced)
        sale.serverId = 1000 + i;
    sale.contactId = i % 5 == 0 ? 1 : 100 + i % 700;
    for (int l = 0; l < 3; ++l) {
        SaleItem line;
        line.productId = 1 + (i + l) % 400;
        line.productName = QStringLiteral("Product %1, family size").arg(line.productId);
        line.quantity = 1 + l;
        // The three lines come to 249.5 x 1 + 250.5 x 2 + 251.5 x 3 = 1505, or 1455 once the fixed
        // discount is taken off.
        line.unitPrice = 249.5 + l;
        line.lineTotal = line.unitPrice * double(line.quantity);
        sale.products.append(line);
        sale.finalTotal += line.lineTotal;
    }
    if (i % 4 == 0) {
        sale.discountType = QStringLiteral("fixed");
        sale.discountAmount = 50;
        sale.finalTotal -= 50;
    }
    // Built after the discount, so that the payments add up to the final total.
    SalePayment first{i % 2 ? QStringLiteral("cash") : QStringLiteral("card"), sale.finalTotal, {}, {}, {}};
    // Every seventh sale is split: 500 on the first payment and the rest by bank transfer, which
    // is 955 for sale 0 (1455 - 500) and 1005 for sale 7.
    if (i % 7 == 0) {
        first.amount = 500;
        sale.payments = {first, SalePayment{QStringLiteral("bank_transfer"), sale.finalTotal - 500, {}, QStringLiteral("TRX-1"), 3}};
    } else {
        sale.payments = {first};
    }
    return sale;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    RecordStore store(dir.path());
    StoreSetup(store).init();
    const QDateTime start(QDate(2024, 5, 1), QTime(0, 0));
    std::vector<std::pair<BoxKey, Value>> entries;
    entries.reserve(saleCount);
    for (int i = 0; i < saleCount; ++i) {
        Sale s = makeSale(i, start);
        // The key is copied out before the sale is moved into the record, as the moved-from sale
        // can no longer be relied on for its id.
        const QString key = s.localId;
        entries.emplace_back(key, Value::record(std::move(s)));
    }
    store.box(BoxNames::sales).putAll(std::move(entries));
    const QDate from = start.date();
    // 100,000 x 26 s is 30 days and 8,000 s, so the range runs from 1 to 31 May and takes in the
    // last sale.
    const QDate to = start.addSecs(qint64(saleCount) * 26).date();

    // Baseline: every sale decoded from the box, nothing else.
    qint64 lines = 0;
    const double read = medianMillis(5, [&] {
        // Reset in each run, so that after the last one it holds a single pass, 300,000 lines, for
        // the check below.
        lines = 0;
        store.box(BoxNames::sales).forEachRecord<Sale>([&](const BoxKey &, Sale &&s) { lines += s.products.size(); });
    });

    const QString out = dir.filePath(QStringLiteral("export"));
    QStringList written;
    const double exported = medianMillis(5, [&] { written = AccountantExport::write(store, from, to, out); });
    // Built once more outside the timing, because write() hands back only a list of strings and
    // the check needs the counts.
    const AccountantExport::Files files =
        AccountantExport::build(store.box(BoxNames::sales), nullptr, store.box(BoxNames::expenses), from, to);
    // An export that dropped sales or lines would look fast, so a mismatch ends the program with 1
    // before any RESULT line is printed.
    if (written.size() != 4 || files.saleCount != saleCount || files.lineCount != lines) {
        std::fprintf(stderr, "the export left sales out: %d of %d\n", files.saleCount, saleCount);
        return 1;
    }
    result("export_read_box_ms", read, "ms");
    result("export_100k_ms", exported, "ms");
    result("export_100k_vs_read_box", exported / read, "x");
    result("export_100k_bytes", double(files.sales.size() + files.saleLines.size() + files.payments.size()), "bytes");
    return 0;
}
