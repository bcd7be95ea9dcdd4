// How long a cart change takes to be handled in the display process, for a 100-line cart,
// against a bare local-socket round trip of the same bytes between the same two kinds of
// process, measured in the same run.
//
//   bench_display [rounds]       (default 300)
//
// Prints RESULT lines: medians and 95th percentiles in milliseconds, and their ratios. "handled"
// runs from the service's updateCart to the display's report that it applied the snapshot;
// "cart_change" adds the building of the snapshot from the cart; "drawn" runs to the display's
// next frame.

#include "common/log.h"
#include "display/processwindowfacility.h"
#include "display/secondarydisplayservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <vector>

using nlohmann::ordered_json;

namespace {

struct Line
{
    std::string name;
    std::optional<qint64> variationId;
    qint64 quantity;
    double unitPrice;
};

std::string fixed2(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// What the cart sends on each change (a minimal stand-in for its snapshot builder).
ordered_json snapshotOf(const std::vector<Line> &lines)
{
    ordered_json items = ordered_json::array();
    double subtotal = 0;
    for (const Line &l : lines) {
        const double lineTotal = l.unitPrice * double(l.quantity);
        subtotal += lineTotal;
        items.push_back({{"product_name", l.name},
                         {"variation", l.variationId ? ordered_json("Ref: " + std::to_string(*l.variationId)) : ordered_json()},
                         {"quantity", l.quantity},
                         {"unit_price", fixed2(l.unitPrice)},
                         {"subtotal", fixed2(lineTotal)}});
    }
    return {{"items", items}, {"subtotal", fixed2(subtotal)}, {"discount", "0.00"}, {"tax", "0.00"},
            {"total", fixed2(subtotal)}, {"balance", "0.00"}};
}

std::vector<Line> cartOf(int count)
{
    std::vector<Line> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back({"Product number " + std::to_string(i + 1) + " family pack",
                         i % 3 ? std::optional<qint64>(1000 + i) : std::nullopt, 1 + i % 4, 125.5 + i});
    }
    return lines;
}

// Waits on the event loop until done() holds; false on time-out.
template <class F>
bool waitUntil(F done, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Stats
{
    double median = 0;
    double p95 = 0;
};

Stats statsOf(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.4f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The echo side of the bare round trip: read each length-prefixed message whole, answer one byte.
int runEcho(const QString &server)
{
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(5000))
        return 1;
    QByteArray buffer;
    for (;;) {
        if (!socket.waitForReadyRead(-1))
            return 0;
        buffer += socket.readAll();
        while (buffer.size() >= 4) {
            const qsizetype size = qFromBigEndian<quint32>(buffer.constData());
            if (buffer.size() < 4 + size)
                break;
            buffer.remove(0, 4 + size);
            socket.write("!", 1);
            socket.flush();
        }
    }
}

std::vector<double> bareRoundTrips(const QByteArray &payload, int rounds)
{
    QLocalServer server;
    server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QStringLiteral("bench-display-echo-%1").arg(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    server.listen(name);

    QProcess echo;
    echo.setProcessChannelMode(QProcess::ForwardedChannels);
    echo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--echo"), server.fullServerName()});
    if (!waitUntil([&] { return server.hasPendingConnections(); }))
        qFatal("echo process did not connect");
    QLocalSocket *socket = server.nextPendingConnection();

    QByteArray message(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), message.data());
    message += payload;

    std::vector<double> ms;
    for (int i = 0; i < rounds + 10; ++i) {
        QElapsedTimer t;
        t.start();
        socket->write(message);
        qint64 got = 0;
        waitUntil([&] { got += socket->read(1).size(); return got > 0; });
        if (i >= 10) // the first rounds warm up both ends
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    socket->disconnectFromServer();
    echo.waitForFinished(5000);
    return ms;
}

struct DisplayTimes
{
    std::vector<double> build;   // the cart building its snapshot
    std::vector<double> handled; // updateCart called -> snapshot handled in the display process
    std::vector<double> drawn;   // updateCart called -> the display's next frame is out
};

DisplayTimes displayUpdates(int rounds, qsizetype *bytes)
{
    ProcessWindowFacility::Options options;
    options.program = QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos");
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ProcessWindowFacility facility(options);
    SecondaryDisplayService service(facility);

    qint64 handledAt = 0, drawnAt = 0;
    bool shown = false;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&facility, &ProcessWindowFacility::windowEvent,
                     [&](const QString &, const QString &name, const QString &) {
                         if (name == QLatin1String("handled"))
                             handledAt = clock.nsecsElapsed();
                         else if (name == QLatin1String("drawn"))
                             drawnAt = clock.nsecsElapsed();
                         else if (name == QLatin1String("shown"))
                             shown = true;
                     });

    bool launched = false;
    const ordered_json launchMap = {{"business_name", "Bench"}, {"currency", "₦"},
                                    {"carousel_images", ordered_json::array()}};
    auto launch = [&]() -> QCoro::Task<void> {
        co_await service.launchCustomerDisplay(launchMap);
        launched = true;
    };
    auto task = launch();
    if (!waitUntil([&] { return launched && shown; }, 30000) || !service.isSecondaryWindowOpen())
        qFatal("display window did not start");

    std::vector<Line> cart = cartOf(100);
    *bytes = qsizetype(snapshotOf(cart).dump().size());
    DisplayTimes times;
    for (int i = 0; i < rounds + 10; ++i) {
        cart[std::size_t(i) % cart.size()].quantity += 1; // the cart changes
        const qint64 changed = clock.nsecsElapsed();
        const ordered_json snapshot = snapshotOf(cart);
        const qint64 sent = clock.nsecsElapsed();
        handledAt = drawnAt = 0;
        service.updateCart(snapshot);
        // Cart changes come at the cashier's pace: let the display finish drawing before the next.
        if (!waitUntil([&] { return handledAt > 0 && drawnAt > 0; }))
            qFatal("display stopped answering");
        if (i < 10) // the first rounds warm up both ends
            continue;
        times.build.push_back(double(sent - changed) / 1e6);
        times.handled.push_back(double(handledAt - sent) / 1e6);
        times.drawn.push_back(double(drawnAt - sent) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args[1] == QLatin1String("--echo"))
        return runEcho(args[2]);
    const int rounds = args.size() >= 2 ? std::max(20, args[1].toInt()) : 300;
    setLogToStderr(false);

    qsizetype bytes = 0;
    const DisplayTimes times = displayUpdates(rounds, &bytes);
    const Stats build = statsOf(times.build);
    const Stats handled = statsOf(times.handled);
    const Stats drawn = statsOf(times.drawn);
    std::vector<double> withBuild;
    for (std::size_t i = 0; i < times.handled.size(); ++i)
        withBuild.push_back(times.build[i] + times.handled[i]);
    const Stats change = statsOf(withBuild);
    // The same bytes the display received (one snapshot of the 100-line cart).
    const QByteArray payload = QByteArray::fromStdString(snapshotOf(cartOf(100)).dump());
    const Stats bare = statsOf(bareRoundTrips(payload, rounds));
    // For scale: reading the snapshot's JSON alone, which the display cannot skip.
    std::vector<double> parses;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(payload);
        parses.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!doc.isObject())
            qFatal("snapshot is not an object");
    }
    const Stats parse = statsOf(parses);

    result("display_snapshot_bytes", double(bytes), "bytes");
    result("snapshot_build_median", build.median, "ms");
    result("display_handled_median", handled.median, "ms");
    result("display_handled_p95", handled.p95, "ms");
    result("cart_change_to_handled_median", change.median, "ms");
    result("cart_change_to_handled_p95", change.p95, "ms");
    result("display_drawn_median", drawn.median, "ms");
    result("display_drawn_p95", drawn.p95, "ms");
    result("bare_roundtrip_median", bare.median, "ms");
    result("bare_roundtrip_p95", bare.p95, "ms");
    result("snapshot_parse_median", parse.median, "ms");
    result("display_handled_vs_bare_median_ratio", handled.median / bare.median, "x");
    result("cart_change_vs_bare_median_ratio", change.median / bare.median, "x");
    return 0;
}
