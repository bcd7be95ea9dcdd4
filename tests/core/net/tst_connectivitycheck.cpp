/*
 * Tests how a server's reachability is probed and how a change in it reaches listeners. Single
 * questions go to ServerConnectivityCheck against local sockets that answer, refuse or stay
 * silent. The watching test puts a NetworkChecker on top of the check and counts its statusChanged
 * signals while the server disappears and something else answers on the same port. The last test
 * uses a fake check, so it can flip the status itself.
 */
#include "net/networkchecker.h"
#include "net/serverconnectivitycheck.h"
#include "support/coro.h"
#include "support/fakeconnectivitycheck.h"
#include "support/scriptedserver.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// With a 100 ms period several probes fit into a fraction of a second, and a silent server is
// given up after 400 ms. System hints are off so that the probes alone decide the result, whatever
// network the test machine has.
ServerConnectivityCheck::Options quickOptions()
{
    ServerConnectivityCheck::Options options;
    options.timeout = 400ms;
    options.period = 100ms;
    options.followSystemHints = false;
    return options;
}

} // namespace

// The real check asks the server itself: any HTTP answer means reachable.
class TestConnectivityCheck : public QObject
{
    Q_OBJECT

private slots:
    void reachability_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("server answering 404") << QStringLiteral("server") << true;
        QTest::newRow("refused connection") << QStringLiteral("closed") << false;
        QTest::newRow("server that never answers") << QStringLiteral("silent") << false;
        QTest::newRow("name that does not resolve") << QStringLiteral("unresolvable") << false;
        QTest::newRow("no address set up") << QStringLiteral("empty") << false;
    }

    void reachability()
    {
        QFETCH(QString, what);
        QFETCH(bool, reachable);
        ScriptedServer server;
        QVERIFY(server.listen());
        QTcpServer silent; // accepts connections, never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        // Each socket is taken from the server and left open without a reply, so in the "silent"
        // row the check can only end by giving up.
        connect(&silent, &QTcpServer::newConnection, this, [&] { held.append(silent.nextPendingConnection()); });

        const QString url = what == QLatin1String("server")   ? server.baseUrl()
                            : what == QLatin1String("closed") ? QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort())
                            : what == QLatin1String("silent") ? QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())
                            : what == QLatin1String("unresolvable") ? QStringLiteral("http://no-such-host.invalid")
                                                                    : QString();
        ServerConnectivityCheck check(url, quickOptions());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(test::await(check.isReachable()), reachable);
        // A wide margin over the 400 ms timeout: it catches a check that hangs without failing on
        // a slow machine.
        QVERIFY(timer.elapsed() < 5000);
        if (what == QLatin1String("server")) {
            // One HEAD request is enough for an answer, and it carries no credentials.
            QCOMPARE(server.requests().size(), 1);
            QCOMPARE(server.requests().first().method, QByteArray("HEAD"));
            QVERIFY(!server.requests().first().hasHeader("authorization"));
        }
    }

    // Everyone asking while a probe runs shares it.
    void oneProbeAtATime()
    {
        ScriptedServer server;
        QVERIFY(server.listen());
        ServerConnectivityCheck check(server.baseUrl(), quickOptions());
        // Both questions are asked before either is awaited. Awaiting the first one here would let
        // its probe finish, and the test would no longer cover overlapping calls.
        auto a = check.isReachable();
        auto b = check.isReachable();
        QVERIFY(test::await(std::move(a)));
        QVERIFY(test::await(std::move(b)));
        QCOMPARE(server.requests().size(), 1);
    }

    // Watching, the check re-probes on its period and announces each change once; the
    // NetworkChecker relays it and remembers the last status (true before any report).
    void announcesChanges()
    {
        auto server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        // Kept because the server is destroyed below, while the check goes on probing the URL it
        // was built with; the replacement has to listen on this same port.
        const quint16 port = server->port();
        ServerConnectivityCheck check(server->baseUrl(), quickOptions());
        NetworkChecker network(check);
        QVERIFY(network.lastKnownStatus());
        // Attached before watching starts, so that a needless announcement from the very first
        // probe would be counted too.
        QSignalSpy changes(&network, &NetworkChecker::statusChanged);
        network.startWatching();
        QTRY_VERIFY(server->requests().size() >= 3); // three periods' probes
        QCOMPARE(changes.count(), 0); // reachable, as assumed

        server.reset(); // the server goes away
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 1, 5000);
        QCOMPARE(changes.at(0).at(0).toBool(), false);
        QVERIFY(!network.lastKnownStatus());
        // 350 ms covers three more periods of 100 ms, time enough for a repeated "unreachable" to
        // show up.
        test::letFaultsShow(350);
        QCOMPARE(changes.count(), 1); // still down: no new announcement

        QTcpServer back; // something answers HTTP on the same port again
        QVERIFY(back.listen(QHostAddress::LocalHost, port));
        connect(&back, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = back.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                // Even a 404 counts as reachable. The zero Content-Length completes the answer
                // while the socket stays open.
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            });
        });
        QTRY_COMPARE_WITH_TIMEOUT(changes.count(), 2, 5000);
        QCOMPARE(changes.at(1).at(0).toBool(), true);
        QVERIFY(network.lastKnownStatus());
    }

    // An answer to isConnected that differs from the last status is announced too.
    void answersRevealChanges()
    {
        FakeConnectivityCheck fake;
        NetworkChecker network(fake);
        QSignalSpy changes(&network, &NetworkChecker::statusChanged);
        QVERIFY(test::await(network.isConnected()));
        QCOMPARE(changes.count(), 0);
        fake.setReachable(false);
        // No event loop runs between the two lines, so the signal has to arrive within
        // setReachable() itself.
        QCOMPARE(changes.count(), 1);
        QVERIFY(!test::await(network.isConnected()));
        // The answer repeats the status already announced, so the count stays at 1.
        QCOMPARE(changes.count(), 1);
        network.startWatching();
        QVERIFY(fake.watching);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestConnectivityCheck)
#include "tst_connectivitycheck.moc"
