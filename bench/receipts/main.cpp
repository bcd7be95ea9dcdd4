// Times the receipt layouts against drawing the same text runs with a bare QPainter on a
// QPdfWriter, in the same run. Prints RESULT lines; the goals are under 20 ms (thermal) and
// 40 ms (A4) for 20 lines, and a 200-line receipt at most 10x the 20-line one. The shift report
// of a shift with 1,000 sales (read from the store, worked out and laid out) is timed against
// reading those sales alone; the goal is under 200 ms.

#include "common/formatting.h"
#include "common/log.h"
#include "receipts/a4invoicelayout.h"
#include "receipts/receiptfonts.h"
#include "receipts/thermalreceiptlayout.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreportlayout.h"
#include "registers/shiftreportservice.h"
#include "settings/settingsstore.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

ReceiptTemplate receiptOf(int lines)
{
    Sale sale;
    // runsOf() writes the first eight characters of this id, in upper case, and contact 1 as fixed
    // text, so a change here has to be made there too.
    sale.localId = QStringLiteral("3f2c9a1b-5d4e-4c1a-9b7e-0a1b2c3d4e5f");
    sale.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22));
    sale.contactId = 1;
    for (int i = 1; i <= lines; ++i) {
        SaleItem item;
        item.productId = i;
        item.productName = QStringLiteral("Product number %1 of the shop, family size").arg(i);
        item.quantity = i % 7 + 1;
        item.unitPrice = 125.5 * i;
        sale.products.append(item);
        sale.finalTotal += item.unitPrice * double(item.quantity);
    }
    sale.discountAmount = 50;
    sale.taxAmount = 100;
    sale.shippingCharges = 100;
    // The net of the three adjustments above: -50 discount + 100 tax + 100 shipping = 150.
    sale.finalTotal += 150;
    BusinessDetails business;
    business.name = QStringLiteral("Corner Shop");
    business.addressLine1 = QStringLiteral("12 Market Road, Ikeja");
    business.mobile = QStringLiteral("08012345678");
    business.taxNumber1 = QStringLiteral("TIN-0099");
    return ReceiptTemplate::forSale(sale, business);
}

// One piece of text with its font, the size in points. italic comes last and has a default, so
// most entries in runsOf() can leave it out.
struct Run
{
    QString text;
    double size;
    bool bold;
    bool italic = false;
};

// The text runs of a receipt, as the layouts print them.
std::vector<Run> runsOf(const ReceiptTemplate &t, bool thermal)
{
    // The address and phone below are dereferenced without a test, so the template must carry
    // both; receiptOf() fills them in.
    const QString cur = t.currencySymbol;
    std::vector<Run> runs{{t.businessName.toUpper(), thermal ? 16.0 : 24.0, true},
                          {*t.businessAddress, thermal ? 8.0 : 10.0, false},
                          {QStringLiteral("TEL: ") + *t.businessPhone, thermal ? 8.0 : 10.0, false},
                          {QStringLiteral("TAX INVOICE"), thermal ? 12.0 : 20.0, true},
                          {QStringLiteral("INV #: 3F2C9A1B"), 9, true},
                          {QStringLiteral("DATE: ") + t.formattedDate(), 8, false},
                          {QStringLiteral("CUST: 1"), 8, false},
                          {QStringLiteral("ITEM"), 8, true},
                          {QStringLiteral("QTY"), 8, true},
                          {QStringLiteral("TOTAL"), 8, true}};
    const double body = thermal ? 8 : 12;
    // Each item gives three runs on the thermal receipt and four on A4, which also prints the unit
    // price. With the 23 runs outside this loop, 20 lines make 83 thermal or 103 A4 runs, and 200
    // lines make 623 thermal runs.
    for (const SaleItem &item : t.items) {
        runs.push_back({item.productName, body, false});
        runs.push_back({QString::number(item.quantity), body, false});
        if (!thermal)
            runs.push_back({Format::money(cur, item.unitPrice), body, false});
        runs.push_back({Format::money(cur, item.unitPrice * double(item.quantity)), body, false});
    }
    for (const QString &label : {QStringLiteral("Subtotal"), QStringLiteral("Discount"), QStringLiteral("Tax"),
                                 QStringLiteral("Shipping")}) {
        runs.push_back({label, thermal ? 8.0 : 10.0, false});
        // The same amount stands in for all four rows; these runs are there to be drawn, not to
        // add up.
        runs.push_back({Format::moneySigned(cur, 100), thermal ? 8.0 : 10.0, true});
    }
    runs.push_back({QStringLiteral("TOTAL"), thermal ? 12.0 : 14.0, true});
    runs.push_back({Format::money(cur, t.finalTotal()), thermal ? 14.0 : 16.0, true});
    if (thermal) {
        runs.push_back({QStringLiteral("PAYMENT: CASH"), 8, true});
        runs.push_back({QStringLiteral("THANK YOU FOR YOUR PATRONAGE!"), 9, true, true});
    } else {
        runs.push_back({QStringLiteral("Payment Method: CASH"), 10, true});
        runs.push_back({QStringLiteral("Thank you for your business!"), 12, false, true});
    }
    runs.push_back({QStringLiteral("Powered by Brimtel ERP"), thermal ? 7.0 : 8.0, false});
    return runs;
}

// The baseline: every run drawn once, one under the other, on a page of the same width.
QByteArray barePainter(const std::vector<Run> &runs, double width, double height)
{
    // The order of these objects matters: the writer writes into the buffer and the buffer into
    // bytes, so each must outlive the one declared after it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so the drawing positions below are in the
    // same unit as the page size.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const ReceiptFonts &fonts = ReceiptFonts::shipped();
    double y = 14;
    for (const Run &r : runs) {
        QFont font(fonts.family(r.bold, r.italic));
        font.setPointSizeF(r.size);
        font.setBold(r.bold);
        font.setItalic(r.italic);
        painter.setFont(font);
        // Measured against the writer, so that the heights follow its resolution and not the
        // screen's.
        const QFontMetricsF metrics(font, &writer);
        // drawText() places the baseline, so the ascent is added to make y the top of the text.
        painter.drawText(QPointF(14, y + metrics.ascent()), r.text);
        y += metrics.height() * 0.5; // runs share lines in the real layouts
    }
    // Ending the painter completes the PDF in the buffer; bytes taken before this would be an
    // unfinished document.
    painter.end();
    return bytes;
}

// CPU time used by the calling thread, in milliseconds. Only the difference between two readings
// has a meaning, and work done on other threads is not in it.
double cpuMsNow()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing
{
    double wallMs;
    double cpuMs;
};

// Medians of wall-clock and thread CPU time: the machine may be shared, CPU time shows the
// work itself.
Timing measure(const std::function<QByteArray()> &work, int rounds)
{
    std::vector<double> times;
    std::vector<double> cpu;
    // Adding up the sizes uses every result, so the work cannot be optimised away, and a sum of 0
    // shows that nothing was made.
    qint64 sink = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double c0 = cpuMsNow();
        sink += work().size();
        cpu.push_back(cpuMsNow() - c0);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // The two lists are sorted separately, so the median wall time and the median CPU time may
    // come from different rounds.
    std::sort(cpu.begin(), cpu.end());
    std::sort(times.begin(), times.end());
    if (sink == 0)
        std::fprintf(stderr, "nothing was produced\n");
    // With an even number of rounds this is the upper of the two middle values: index 20 of 40. At
    // least one round is needed, which the minimum of 2 in main() ensures even where the rounds
    // are halved.
    return {times[times.size() / 2], cpu[cpu.size() / 2]};
}

// Takes a QByteArray so that names put together from a prefix and a suffix can be passed directly.
// Flushing each line keeps the results printed so far if a later step stops the program.
void result(const QByteArray &name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name.constData(), value, unit);
    std::fflush(stdout);
}

// A shift of `count` sales, paid in cash, by card or both, some with discount and tax.
void storeShift(RecordStore &store, LocalCashRegisterService &registers, const QDateTime &opened, int count)
{
    // The register is opened before any sale is stored. Its clock, set in main(), returns
    // `opened`, and the first sale is dated 30 seconds after that, so all the sales fall after the
    // opening.
    registers.openRegister(20000);
    Box &box = store.box(BoxNames::sales);
    for (int i = 0; i < count; ++i) {
        Sale s;
        // The index in hexadecimal, padded to eight digits, makes each id unique and the same in
        // every run: sale 255 starts with 000000ff. The id is also the box key, so a repeated one
        // would not add a sale.
        s.localId = QStringLiteral("%1-5d4e-4c1a-9b7e-0a1b2c3d4e5f").arg(i, 8, 16, QLatin1Char('0'));
        // One sale every 20 seconds: with 1,000 sales the last is 20,010 s after the opening, at
        // 13:33:30 for a shift opened at 08:00.
        s.transactionDate = opened.addSecs(30 + i * 20);
        for (int l = 0; l < 3; ++l) {
            SaleItem item;
            item.productId = l + 1;
            item.productName = QStringLiteral("Product %1").arg(l + 1);
            // Quantities rotate through 1, 2 and 3. Sale 0 has 1 x 150 + 2 x 175 + 3 x 200 = 1100;
            // less the 50 discount and plus the 75 tax its total is 1125.
            item.quantity = 1 + (i + l) % 3;
            item.unitPrice = 150 + 25 * l;
            item.lineTotal = item.unitPrice * double(item.quantity);
            s.products.append(item);
            s.finalTotal += item.lineTotal;
        }
        if (i % 5 == 0) {
            s.discountAmount = 50;
            s.finalTotal -= 50;
        }
        if (i % 4 == 0) {
            s.taxRateId = 1 + i % 2;
            s.taxAmount = 75;
            s.finalTotal += 75;
        }
        SalePayment p;
        p.method = i % 3 == 0 ? QStringLiteral("card") : QStringLiteral("cash");
        // Set only after discount and tax have been applied, so the payment equals the final
        // total.
        p.amount = s.finalTotal;
        s.payments.append(p);
        s.isSynced = i % 2 == 0;
        box.putRecord(s.localId, s);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this must come
    // first. A platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    setLogToStderr(false);

    const ReceiptTemplate twenty = receiptOf(20);
    const ReceiptTemplate twoHundred = receiptOf(200);

    // Timed on its own before the medians are taken, so the one-off cost of loading fonts is
    // reported separately and does not reach them.
    QElapsedTimer cold;
    cold.start();
    ThermalReceiptLayout::render(twenty); // loads the shipped fonts once
    result("thermal_20_first_call_with_font_loading", double(cold.nsecsElapsed()) / 1e6, "ms");

    // "--rounds N" for a quick run (or under a profiler); medians need a few dozen.
    const qsizetype at = QCoreApplication::arguments().indexOf(QStringLiteral("--rounds"));
    // Index 0 is the program and -1 means not found, so both fall back to 40. Text that is not a
    // number converts to 0 and is raised to 2, so that rounds / 2 is still at least 1.
    const int rounds = at > 0 && at + 1 < QCoreApplication::arguments().size()
                           ? std::max(2, QCoreApplication::arguments().at(at + 1).toInt())
                           : 40;
    const Timing thermal20 = measure([&] { return ThermalReceiptLayout::render(twenty); }, rounds);
    const Timing a420 = measure([&] { return A4InvoiceLayout::render(twenty); }, rounds);
    const Timing thermal200 = measure([&] { return ThermalReceiptLayout::render(twoHundred); }, rounds / 2);

    // The runs are prepared outside the timing, so the baseline pays for fonts, metrics and
    // drawing but not for formatting the text.
    const auto thermalRuns20 = runsOf(twenty, true);
    const auto a4Runs20 = runsOf(twenty, false);
    const auto thermalRuns200 = runsOf(twoHundred, true);
    // Page sizes are in points: 595 x 842 is A4, and 204 is about 72 mm. The 200-line page is made
    // taller to hold its longer column.
    const Timing bareThermal20 = measure([&] { return barePainter(thermalRuns20, 204, 900); }, rounds);
    const Timing bareA420 = measure([&] { return barePainter(a4Runs20, 595, 842); }, rounds);
    const Timing bareThermal200 = measure([&] { return barePainter(thermalRuns200, 204, 8000); }, rounds / 2);

    // Prints one layout beside its baseline. The ratio uses CPU time, which other programs on the
    // machine disturb less than wall time.
    const auto report = [](const char *name, const Timing &layout, const Timing &bare) {
        const QByteArray n(name);
        result(n + "_wall", layout.wallMs, "ms");
        result(n + "_cpu", layout.cpuMs, "ms");
        result(n + "_bare_painter_wall", bare.wallMs, "ms");
        result(n + "_bare_painter_cpu", bare.cpuMs, "ms");
        result(n + "_vs_bare_painter_cpu", layout.cpuMs / bare.cpuMs, "ratio");
    };
    report("thermal_20_lines", thermal20, bareThermal20);
    report("a4_20_lines", a420, bareA420);
    report("thermal_200_lines", thermal200, bareThermal200);
    // Ten times the lines should cost at most ten times as much. Part of a receipt does not grow
    // with its lines: the bare runs go from 83 to 623, about 7.5 times, and the baseline ratio
    // printed last shows what that costs.
    result("thermal_200_vs_20_lines_wall", thermal200.wallMs / thermal20.wallMs, "ratio");
    result("thermal_200_vs_20_lines_cpu", thermal200.cpuMs / thermal20.cpuMs, "ratio");
    result("thermal_200_vs_20_lines_bare_painter_cpu", bareThermal200.cpuMs / bareThermal20.cpuMs, "ratio");

    // The shift report of 1,000 sales, against the bare cost of reading them from the box.
    QTemporaryDir dir;
    // Declared after the temporary directory, so the store is destroyed before the directory is
    // removed.
    RecordStore store(dir.path());
    StoreSetup(store).init();
    SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    const QDateTime opened(QDate(2024, 5, 1), QTime(8, 0));
    LocalCashRegisterService registers(store, [opened] { return opened; });
    registers.init();
    // Must run before activeRegister() is dereferenced below, as it is what opens the register.
    storeShift(store, registers, opened, 1000);
    ShiftReportService reports(ShiftReportServiceDeps{.store = store, .registers = registers, .counter = settings});
    const CashRegister shift = *registers.activeRegister();
    const int reportRounds = std::max(2, rounds / 2);
    // Decodes all the sales and does nothing else with them. The byte array, one byte per sale,
    // only gives measure() a result whose size is not 0.
    const Timing readSales = measure([&] { return QByteArray(int(store.box(BoxNames::sales).values<Sale>().size()), 'x'); },
                                     reportRounds);
    // Gathers the input and works out the figures without laying them out, so the gap between this
    // time and the whole report's is roughly the cost of layout and drawing.
    const Timing figures = measure([&] { return QByteArray(buildShiftReport(reports.inputFor(shift)).salesCount, 'x'); },
                                   reportRounds);
    const Timing whole = measure([&] { return ShiftReportLayout::render(*reports.currentReport(), true); }, reportRounds);
    result("zreport_1000_sales_ms", whole.wallMs, "ms");
    result("zreport_1000_sales_cpu", whole.cpuMs, "ms");
    result("zreport_1000_sales_figures_only_ms", figures.wallMs, "ms");
    result("zreport_1000_sales_read_sales_baseline_ms", readSales.wallMs, "ms");
    result("zreport_1000_sales_vs_read_sales_cpu", whole.cpuMs / readSales.cpuMs, "ratio");
    return 0;
}
