// bench_startup: from process start to the dashboard's first frame ("Screen: Dashboard drawn" in
// the terminal's log), logged in with a stored token against the back-office simulator on
// loopback, with 100,000 products and 100,000 stored sales and with 100,000 products and
// 300,000 sales, against the same start with empty boxes in the same run; and the peak memory
// (VmHWM) of the terminal at that moment. The difference between the two full profiles gives
// what each further 1,000 sales add to the start and to the peak memory.
//
// Each run starts from a fresh copy of its prepared profile: the terminal's background sync
// rewrites the catalogue from the simulator, which must not leak into the next run.
#include "common/log.h"
#include "products/product.h"
#include "sales/sale.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace {

// Also the modulus makeSales uses for product ids, so each sale line names a product that
// makeProducts creates.
constexpr int productCount = 100000;
constexpr int saleCount = 100000;
constexpr int largeSaleCount = 300000;
// Sales 0 to 9 carry no server id or invoice number. They lie in the first part written, so both
// full profiles hold the same ten unsynced sales and differ only in synced ones.
constexpr int unsyncedSales = 10;
// An odd count gives median() a true middle value. The warm-up start of each profile comes on top
// of these.
constexpr int runsPerProfile = 5;

const QString binDir = QStringLiteral(BRIMTEL_BIN_DIR);

// The noreturn mark lets callers go straight on after a failed check. The message goes to stderr,
// which keeps stdout for the notes and RESULT lines.
[[noreturn]] void die(const QString &why)
{
    std::fprintf(stderr, "bench_startup: %s\n", qPrintable(why));
    std::exit(1);
}

// The terminal's whole world in one folder, as the demo profile: never the user's own.
// The window system the terminal draws on: the offscreen platform (software renderer), or a
// real X server (Xvfb, OpenGL through Mesa) as on a desktop.
struct Platform
{
    QString name;    // in the RESULT names
    QString qpa;     // QT_QPA_PLATFORM
    QString display; // DISPLAY for xcb
};

// Starts from the caller's environment and redirects the home and XDG folders below root, so a
// program run with it keeps its files there. Without a platform, as for the command-line tool, Qt
// gets the offscreen plugin and no DISPLAY.
QProcessEnvironment profileEnvironment(const QString &root, const Platform *platform = nullptr)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform ? platform->qpa : QStringLiteral("offscreen"));
    // These three would still point a child at the desktop session of whoever runs the benchmark.
    // DISPLAY comes back below only when the platform names one, which must therefore happen after
    // the removal.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (platform && !platform->display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), platform->display);
    return env;
}

// Lays out the folders that profileEnvironment() points to. home/Documents is also where main()
// opens the record store to fill it.
void makeProfileFolders(const QString &root)
{
    for (const char *sub : {"home/Documents", "config", "data", "cache", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    // The XDG rules want the runtime folder open to its owner alone (mode 0700). The copy made by
    // cp -a keeps this mode.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Runs a helper to its end and returns its standard output. A failed start, a timeout, a crash or
// a non-zero exit code ends the whole benchmark, so callers need no error check.
QByteArray runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                   const QByteArray &input = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        die(program + QStringLiteral(" did not start"));
    p.write(input);
    // Closing the channel gives the tool an end of file after the input, so one that reads to the
    // end does not wait forever. With the default empty input it sees the end at once.
    p.closeWriteChannel();
    // The order matters: exit status and code mean something only once the process has finished.
    // Both output streams go into the message, since a tool may report its error on either.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        die(program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(" failed: ")
            + QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput()));
    return p.readAllStandardOutput();
}

// Builds the catalogue from the index alone, so each run of the benchmark stores the same
// products, with ids from 1 to productCount.
std::vector<Value> makeProducts()
{
    std::vector<Value> values;
    values.reserve(productCount);
    for (int i = 1; i <= productCount; ++i) {
        Product p;
        p.id = i;
        p.name = QStringLiteral("Product %1").arg(i);
        // Padded to six digits: product 42 gets BT000042, and product 100000 just fills the width.
        p.sku = QStringLiteral("BT%1").arg(i, 6, 10, QLatin1Char('0'));
        p.type = QStringLiteral("single");
        p.image = QStringLiteral("http://127.0.0.1:1/img/%1.png").arg(i);
        // Prices run from 100.0000 to 5099.0000 and then repeat: product 4999 costs 5099.0000 and
        // product 5000 costs 100.0000 again.
        p.sellPrice = QStringLiteral("%1.0000").arg(100 + i % 5000);
        // Every seventh product is out of stock, and so are multiples of 200: product 14 has 0,
        // product 15 has 15, product 200 has 0.
        p.currentStock = i % 7 == 0 ? 0 : i % 200;
        // makeSales derives the variation id from the product id with the same offset, so the two
        // must change together.
        p.variationId = 1000000 + i;
        p.categoryId = i % 10;
        p.categoryName = QStringLiteral("Category %1").arg(i % 10);
        p.brandId = i % 12;
        p.brandName = QStringLiteral("Brand %1").arg(i % 12);
        p.unitShortName = QStringLiteral("Pc(s)");
        values.push_back(Value::record(std::move(p)));
    }
    return values;
}

// Builds the sales numbered from up to but not including to. Key and contents follow from the
// number, so adjoining ranges can be written in parts without a gap or a duplicate key.
std::vector<std::pair<BoxKey, Value>> makeSales(int from, int to)
{
    std::vector<std::pair<BoxKey, Value>> entries;
    entries.reserve(size_t(to - from));
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = from; i < to; ++i) {
        Sale s;
        // Six digits cover the largest number used, 299999, so all keys have the same length.
        s.localId = QStringLiteral("bench-sale-%1").arg(i, 6, 10, QLatin1Char('0'));
        for (int line = 0; line < 2; ++line) {
            SaleItem item;
            // Steps through the catalogue and wraps, staying within 1 to productCount. Sale 3 gets
            // products 22 and 23: 1 + (21 + 0) and 1 + (21 + 1).
            item.productId = 1 + (i * 7 + line) % productCount;
            item.variationId = 1000000 + item.productId;
            item.quantity = 1 + line;
            item.unitPrice = 250;
            // The two lines add 250 * 1 = 250 and 250 * 2 = 500, which puts 750 on the sale.
            item.lineTotal = item.unitPrice * double(item.quantity);
            item.productName = QStringLiteral("Product %1").arg(item.productId);
            item.unitShortName = QStringLiteral("Pc(s)");
            s.finalTotal += item.lineTotal;
            s.products.push_back(item);
        }
        // Spread over the last year, a few hundred today.
        s.transactionDate = now.addSecs(-qint64(i % 365) * 86400 - (i % 3600));
        s.isSynced = i >= unsyncedSales;
        if (s.isSynced) {
            s.serverId = 500000 + i;
            s.invoiceNo = QStringLiteral("INV-%1").arg(i);
        }
        s.contactId = 1;
        SalePayment cash;
        cash.method = QStringLiteral("cash");
        // Taken after the loop over the lines, when the total is complete, so the single cash
        // payment covers the whole sale.
        cash.amount = s.finalTotal;
        s.payments.push_back(cash);
        BoxKey key(s.localId); // before the move below
        entries.emplace_back(std::move(key), Value::record(std::move(s)));
    }
    return entries;
}

struct RunResult
{
    double milliseconds = 0;
    double peakMegabytes = 0;
};

// Reads the kernel's high-water mark of resident memory for a process that is still running.
// Returns -1 when the status file cannot be opened or has no such line.
double peakRssMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel writes the value in kB after padding: "VmHWM:   204800 kB" is trimmed to
        // "204800 kB", cut at the space and divided by 1024 to give 200.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Starts the terminal on a fresh copy of the template profile and waits for the dashboard.
RunResult runTerminal(const QString &templateRoot, const QString &runRoot, const Platform &platform)
{
    // The old copy has to go first: cp -a into an existing folder would put the template inside
    // it, as run/full, instead of making run the profile itself.
    QDir(runRoot).removeRecursively();
    runTool(QStringLiteral("cp"), {QStringLiteral("-a"), templateRoot, runRoot}, QProcessEnvironment::systemEnvironment());

    QProcess pos;
    // The environment points to the copy and not to the template, so whatever the terminal writes
    // is dropped with the next run.
    pos.setProcessEnvironment(profileEnvironment(runRoot, &platform));
    // The log lines are searched in one stream, whether the terminal writes them to stdout or to
    // stderr.
    pos.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    // Started before the process, so the figure includes process creation and library loading. The
    // copying above stays outside it.
    clock.start();
    pos.start(binDir + QStringLiteral("/brimtel-pos"), {});
    if (!pos.waitForStarted(10000))
        die(QStringLiteral("brimtel-pos did not start"));

    QByteArray log;
    RunResult result;
    bool drawn = false;
    // The 60 s limit covers the whole start, not each wait: every wait gets just the time that is
    // left.
    while (!drawn && clock.elapsed() < 60000) {
        // A wait that brings no data ends the loop only if the process is gone. Otherwise the loop
        // condition decides whether time remains.
        if (!pos.waitForReadyRead(int(60000 - clock.elapsed())) && pos.state() != QProcess::Running)
            break;
        // Only complete lines are taken, since output can arrive cut in the middle of one and
        // would then match neither screen name.
        while (pos.canReadLine()) {
            const QByteArray line = pos.readLine().trimmed();
            log += line + '\n';
            if (line == "Screen: Dashboard drawn") {
                // Taken as soon as the line is recognised, before any other work.
                result.milliseconds = double(clock.nsecsElapsed()) / 1e6;
                drawn = true;
                break;
            }
            // The login screen means the stored login was not accepted, so the dashboard will not
            // follow. Stopping here shows the log at once instead of after the full 60 s.
            if (line == "Screen: Login")
                die(QStringLiteral("the terminal is not logged in:\n") + QString::fromUtf8(log));
        }
    }
    if (!drawn)
        die(QStringLiteral("the dashboard was not drawn within 60 s:\n") + QString::fromUtf8(log + pos.readAll()));
    // Must come before kill(): the memory figures under /proc disappear with the process.
    result.peakMegabytes = peakRssMegabytes(pos.processId());
    pos.kill();
    // Waits for the process to be gone, so that the next run can delete and replace the folder.
    pos.waitForFinished(10000);
    return result;
}

// Sorts its own copy, so the caller's list keeps its order. The list must not be empty. Five
// values give the third smallest; an even count gives the upper of the two middle ones.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setLogToStderr(false);

    QTemporaryDir work;
    if (!work.isValid())
        die(QStringLiteral("no temporary folder"));

    // The simulator on a free loopback port, for the stored login's start-up requests.
    QProcess sim;
    // Port 0 lets the system choose a free port, which the simulator reports in its first line.
    // Its standard input stays open for the whole benchmark, because closing it is the signal to
    // exit.
    sim.start(binDir + QStringLiteral("/brimtel-backoffice-sim"), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--exit-on-stdin-close")});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(30000))
        die(QStringLiteral("the simulator did not start"));
    const QByteArray listening = sim.readLine().trimmed();
    if (!listening.startsWith("LISTENING "))
        die(QStringLiteral("the simulator said ") + QString::fromUtf8(listening));
    // The prefix "LISTENING " has ten characters, so "LISTENING 41234" leaves the port 41234.
    const QString apiUrl = QStringLiteral("http://127.0.0.1:") + QString::fromUtf8(listening.mid(10));

    // A second, short run of the simulator prints its demo data as JSON. The client id and secret
    // are read from there, so they match what the running simulator knows.
    const auto demo = nlohmann::json::parse(runTool(binDir + QStringLiteral("/brimtel-backoffice-sim"), {QStringLiteral("--dump-demo-data")},
                                                    QProcessEnvironment::systemEnvironment()).toStdString());
    const auto &client = demo.at("oauth_clients").at(0);
    const QString clientId = QString::fromStdString(client.at("client_id").get<std::string>());
    const QByteArray clientSecret = QByteArray::fromStdString(client.at("client_secret").get<std::string>());

    // Two profiles, logged in as the demo cashier through the operator tool.
    const QString emptyRoot = work.filePath(QStringLiteral("empty"));
    const QString fullRoot = work.filePath(QStringLiteral("full"));
    const QString largeRoot = work.filePath(QStringLiteral("large"));
    for (const QString &root : {emptyRoot, fullRoot, largeRoot}) {
        makeProfileFolders(root);
        const auto env = profileEnvironment(root);
        const QString cli = binDir + QStringLiteral("/brimtel-cli");
        // setup has to precede login, which is given neither an address nor a client. The client
        // secret and the password go through standard input, not the argument list.
        runTool(cli, {QStringLiteral("setup"), QStringLiteral("--api-url"), apiUrl, QStringLiteral("--client-id"), clientId}, env, clientSecret);
        runTool(cli, {QStringLiteral("login"), QStringLiteral("--username"), QStringLiteral("cashier")}, env, "cashier123");
    }

    // The empty profile is logged in like the others but left out here, so it shows the cost of a
    // start without stored records.
    for (const auto &[root, sales] : {std::pair{fullRoot, saleCount}, std::pair{largeRoot, largeSaleCount}}) {
        QElapsedTimer fill;
        fill.start();
        {
            RecordStore store(root + QStringLiteral("/home/Documents"));
            StoreSetup(store).init();
            Box &products = store.box(BoxNames::products);
            // Leaves nothing from the store's setup in the box, so it holds exactly productCount
            // entries.
            products.clear();
            products.addAll(makeProducts());
            // In parts, so the writer's own buffer stays small.
            for (int from = 0; from < sales; from += 50000)
                store.box(BoxNames::sales).putAll(makeSales(from, std::min(sales, from + 50000)));
            // The store is closed before the profile serves as a template for cp. The time printed
            // below includes building the records and this closing.
            store.closeAll();
        }
        std::printf("# profile with %d products and %d sales written in %.1f s\n", productCount, sales, double(fill.elapsed()) / 1000.0);
        std::fflush(stdout);
    }

    // A private X server on a display number it picks itself (written to its standard output).
    QProcess xvfb;
    // With -displayfd 1 the server picks a free display and writes its number to stdout once it is
    // ready, so the wait for output is also the wait for readiness.
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(10000) || !xvfb.waitForReadyRead(15000))
        die(QStringLiteral("Xvfb did not start (bash scripts/install-deps.sh installs it)"));
    // The server writes a bare number: "99" becomes the display name ":99".
    const QString display = QLatin1Char(':') + QString::fromUtf8(xvfb.readLine().trimmed());

    const std::vector<Platform> platforms{{QStringLiteral("xvfb"), QStringLiteral("xcb"), display},
                                          {QStringLiteral("offscreen"), QStringLiteral("offscreen"), QString()}};
    for (const Platform &platform : platforms) {
        // Declared inside the loop, so the figures of the two platforms never mix.
        std::vector<double> emptyMs, fullMs, largeMs, emptyMb, fullMb, largeMb;
        // One start of each first, not counted: the disk cache and shader caches warm up.
        runTerminal(emptyRoot, work.filePath(QStringLiteral("run")), platform);
        runTerminal(fullRoot, work.filePath(QStringLiteral("run")), platform);
        runTerminal(largeRoot, work.filePath(QStringLiteral("run")), platform);
        for (int i = 0; i < runsPerProfile; ++i) {
            // The three profiles take turns within a round, so a slow drift in the machine's load
            // touches all of them alike. They can share one folder because runTerminal replaces it
            // each time.
            const RunResult e = runTerminal(emptyRoot, work.filePath(QStringLiteral("run")), platform);
            const RunResult f = runTerminal(fullRoot, work.filePath(QStringLiteral("run")), platform);
            const RunResult l = runTerminal(largeRoot, work.filePath(QStringLiteral("run")), platform);
            std::printf("# %s run %d: empty %.0f ms %.0f MB, full %.0f ms %.0f MB, 300k sales %.0f ms %.0f MB\n",
                        qPrintable(platform.name), i + 1, e.milliseconds, e.peakMegabytes, f.milliseconds, f.peakMegabytes,
                        l.milliseconds, l.peakMegabytes);
            std::fflush(stdout);
            emptyMs.push_back(e.milliseconds);
            fullMs.push_back(f.milliseconds);
            largeMs.push_back(l.milliseconds);
            emptyMb.push_back(e.peakMegabytes);
            fullMb.push_back(f.peakMegabytes);
            largeMb.push_back(l.peakMegabytes);
        }
        // Keeps the bytes alive for the pointer taken from them, which all the printf calls below
        // use.
        const QByteArray nameBytes = platform.name.toUtf8();
        const char *name = nameBytes.constData();
        const double empty = median(emptyMs);
        const double full = median(fullMs);
        std::printf("RESULT startup_%s_empty_to_dashboard %.0f ms\n", name, empty);
        std::printf("RESULT startup_%s_full_to_dashboard %.0f ms\n", name, full);
        std::printf("RESULT startup_%s_full_vs_empty_ratio %.2f x\n", name, full / empty);
        std::printf("RESULT startup_%s_empty_peak_rss %.0f MB\n", name, median(emptyMb));
        std::printf("RESULT startup_%s_full_peak_rss %.0f MB\n", name, median(fullMb));
        std::printf("RESULT startup_%s_full_300k_sales_to_dashboard %.0f ms\n", name, median(largeMs));
        std::printf("RESULT startup_%s_full_300k_sales_peak_rss %.0f MB\n", name, median(largeMb));
        // What each further 1,000 sales add, between the two full profiles.
        const double perThousand = double(largeSaleCount - saleCount) / 1000.0;
        // The profiles differ by 200 thousand sales: medians of 700 ms and 900 ms give 200 / 200 =
        // 1.00 ms per thousand. Noise larger than the difference can make the result negative.
        const double perMs = (median(largeMs) - full) / perThousand;
        const double perMb = (median(largeMb) - median(fullMb)) / perThousand;
        // The offscreen figures go out under names without a platform and the X server's with one,
        // so whatever reads the RESULT lines must know both forms.
        if (platform.name == QLatin1String("offscreen")) {
            std::printf("RESULT startup_per_1000_sales_ms %.2f ms\n", perMs);
            std::printf("RESULT startup_per_1000_sales_mb %.3f MB\n", perMb);
        } else {
            std::printf("RESULT startup_%s_per_1000_sales_ms %.2f ms\n", name, perMs);
            std::printf("RESULT startup_%s_per_1000_sales_mb %.3f MB\n", name, perMb);
        }
        std::fflush(stdout);
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    // Ends the simulator, which was started to exit when its standard input closes.
    sim.closeWriteChannel();
    sim.waitForFinished(5000);
    return 0;
}
