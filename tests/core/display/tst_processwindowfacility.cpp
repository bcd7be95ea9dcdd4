#include "display/frame.h"
#include "display/processwindowfacility.h"
#include "display/secondarydisplayservice.h"
#include "support/coro.h"
#include "support/logcapture.h"

#include <QFileInfo>
#include <QHttpServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

using nlohmann::ordered_json;

// The facility and the service against real display processes of the program, offscreen.
namespace {
// The directory is fixed at build time, so the program has to be built before these tests can run;
// initTestCase() checks that.
const QString program = QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-pos");

ordered_json launchMap()
{
    return {{"business_name", "Ada Stores"}, {"currency", "$"}, {"carousel_images", ordered_json::array()}};
}

// What the cart would send for `lines` lines of 2 at 75.
ordered_json snapshot(int lines)
{
    // Lines alternate between a null variation and a text, so both forms travel to the display.
    ordered_json items = ordered_json::array();
    for (int i = 0; i < lines; ++i) {
        items.push_back({{"product_name", "Item " + std::to_string(i + 1)},
                         {"variation", i % 2 ? ordered_json("Ref: " + std::to_string(100 + i)) : ordered_json()},
                         {"quantity", 2},
                         {"unit_price", "75.00"},
                         {"subtotal", "150.00"}});
    }
    // Each line is worth 2 x 75 = 150, a whole number, so the decimals can be appended as text:
    // three lines give "450.00".
    const std::string total = QString::number(150 * lines).toStdString() + ".00";
    return {{"items", items}, {"subtotal", total}, {"discount", "0.00"}, {"tax", "0.00"},
            {"total", total}, {"balance", "0.00"}};
}

// Signal 0 delivers nothing and only tells whether the process exists. The check for a positive id
// matters because kill() takes 0 and negative numbers as process groups. A child that has ended
// still counts as existing until its parent has collected it.
bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}
}

class TestProcessWindowFacility : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // Sends the children's cache and configuration to the temporary directory, away from the
    // user's own. Tests that need other settings change the returned copy before they build the
    // facility, which takes its options on construction.
    ProcessWindowFacility::Options options() const
    {
        ProcessWindowFacility::Options o;
        o.program = program;
        o.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        o.environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
        o.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        return o;
    }

    // Searches everything the spy has recorded, so it says nothing about order or repetition, and
    // a test interested in new events must clear the spy first. A null arg matches any argument.
    static bool seen(const QSignalSpy &spy, const QString &windowId, const QString &name, const QString &arg = {})
    {
        for (const auto &event : spy) {
            if (event[0].toString() == windowId && event[1].toString() == name
                && (arg.isNull() || event[2].toString() == arg))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY2(QFileInfo::exists(program), "build brimtel-pos first");
    }

    void snapshotReachesTheDisplayAndIsDrawn()
    {
        ProcessWindowFacility facility(options());
        SecondaryDisplayService service(facility);
        QSignalSpy events(&facility, &ProcessWindowFacility::windowEvent);

        test::await(service.launchCustomerDisplay(launchMap()));
        QVERIFY(service.isSecondaryWindowOpen());
        const QString id = *service.windowId();
        QCOMPARE(facility.windowIds(), QStringList{id});
        QTRY_VERIFY(seen(events, id, "shown"));

        service.updateCart(snapshot(1));
        QTRY_VERIFY(seen(events, id, "handled", "1 $ 150.00"));
        QTRY_VERIFY(seen(events, id, "drawn", "1 $ 150.00"));

        // Each snapshot replaces the last, handled in the order sent.
        events.clear();
        service.updateCart(snapshot(3));
        service.updateCart(snapshot(2));
        QTRY_COMPARE(events.count(), 3);
        QCOMPARE(events[0][2].toString(), QStringLiteral("3 $ 450.00"));
        QCOMPARE(events[1][2].toString(), QStringLiteral("2 $ 300.00"));
        QCOMPARE(events[2][1].toString(), QStringLiteral("drawn"));
    }

    void launchingTwiceKeepsOneWindow()
    {
        ProcessWindowFacility facility(options());
        SecondaryDisplayService service(facility);
        QSignalSpy events(&facility, &ProcessWindowFacility::windowEvent);

        test::await(service.launchCustomerDisplay(launchMap()));
        const QString id = *service.windowId();
        // Kept to prove that the second launch reuses the running process and does not start
        // another one under the same window id.
        const qint64 pid = facility.processId(id);
        QTRY_VERIFY(seen(events, id, "shown"));
        // Without this the "shown" of the first launch would satisfy the last check.
        events.clear();

        test::await(service.launchCustomerDisplay(launchMap()));
        QCOMPARE(service.windowId(), std::optional<QString>(id));
        QCOMPARE(facility.windowIds(), QStringList{id});
        QCOMPARE(facility.processId(id), pid);
        QTRY_VERIFY(seen(events, id, "shown")); // brought forward
    }

    void windowClosedByHandThenLaunchedAgain()
    {
        ProcessWindowFacility facility(options());
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(launchMap()));
        const QString first = *service.windowId();
        const qint64 firstPid = facility.processId(first);
        // Starts after the launch, so only the lines about closing are counted.
        LogCapture log;

        facility.closeWindow(first);
        QTRY_VERIFY(!service.isSecondaryWindowOpen());
        QCOMPARE(log.count("Customer Display window closed and cleaned up."), 1);
        QVERIFY(facility.windowIds().isEmpty());
        // The facility forgets the window before the process is gone, so its end has to be waited
        // for separately.
        QTRY_VERIFY(!processAlive(firstPid));

        test::await(service.launchCustomerDisplay(launchMap()));
        QVERIFY(service.isSecondaryWindowOpen());
        // Window ids are not reused, so a late message about the first window cannot be mistaken
        // for one about the second.
        QVERIFY(*service.windowId() != first);
        QVERIFY(facility.processId(*service.windowId()) != firstPid);
    }

    void displayKilledWhileTheCartKeepsChanging()
    {
        ProcessWindowFacility facility(options());
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(launchMap()));
        const QString id = *service.windowId();
        LogCapture log;

        QCOMPARE(::kill(pid_t(facility.processId(id)), SIGKILL), 0);
        int changes = 0;
        while (service.isSecondaryWindowOpen() && changes < 500) {
            service.updateCart(snapshot(1 + changes % 5)); // never throws towards the cart
            (void)QTest::qWaitFor([&] { return !service.isSecondaryWindowOpen(); }, 10);
            ++changes;
        }
        QVERIFY(!service.isSecondaryWindowOpen());
        const int lines = log.count("Customer Display window closed and cleaned up.")
                          + log.count("Error updating cart on secondary display: ")
                          + log.count("Async error updating cart on secondary display: ");
        QCOMPARE(lines, 1);
        QVERIFY(facility.windowIds().isEmpty());

        // Once dropped, further changes send nothing and log nothing.
        log.clear();
        service.updateCart(snapshot(2));
        QVERIFY(log.lines().isEmpty());
    }

    void hungDisplayIsDroppedWithoutSlowingTheCart()
    {
        auto o = options();
        // Low enough to be reached quickly: a snapshot of 100 lines is around 10 KB of JSON, so
        // about fifty unread ones fill it.
        o.maxPendingBytes = 512 * 1024;
        ProcessWindowFacility facility(o);
        SecondaryDisplayService service(facility);
        QSignalSpy events(&facility, &ProcessWindowFacility::windowEvent);
        test::await(service.launchCustomerDisplay(launchMap()));
        const QString id = *service.windowId();
        const qint64 pid = facility.processId(id);
        QTRY_VERIFY(seen(events, id, "shown"));
        LogCapture log;

        // The display stops reading; the cart goes on changing and is never held up.
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        const ordered_json big = snapshot(100);
        int changes = 0;
        // A stopped process keeps its connection open, so the growing backlog is the sign that it
        // no longer reads. The upper limit ends the loop if the window is never dropped.
        while (service.isSecondaryWindowOpen() && changes < 5000) {
            service.updateCart(big);
            // Handles what is pending without waiting, so the loop runs as fast as updates can be
            // sent.
            QCoreApplication::processEvents();
            ++changes;
        }
        ::kill(pid_t(pid), SIGCONT);
        QVERIFY(!service.isSecondaryWindowOpen());
        // Ten snapshots are only about 100 KB, far below the limit, so a display that lags briefly
        // must not be dropped.
        QVERIFY(changes > 10);
        QVERIFY2(log.contains("Error updating cart on secondary display: Display window " + id
                              + " is not reading its messages"),
                 qPrintable(log.lines().join('\n')));

        // The facility gave up on it: once it runs again it finds itself alone and ends.
        QTRY_VERIFY(facility.windowIds().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    }

    // The display reads no settings: the terminal's server address reaches it through the
    // child's environment, and it fetches the carousel pictures from there.
    void picturesComeFromTheTerminalsServer()
    {
        // Declared before the server, whose handler refers to it, so it is still there when the
        // server is destroyed.
        QStringList requested;
        QHttpServer server;
        server.route("/public/uploads/carousel_images/<arg>", [&requested](const QString &name) {
            requested.append(name);
            // The pictures themselves do not matter here; recording the requested names is enough.
            return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
        });
        // Port 0 lets the system pick a free port, which then goes into the base URL.
        const quint16 port = server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(port != 0);

        auto o = options();
        o.imageBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        ProcessWindowFacility facility(o);
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(
            {{"business_name", "Ada"}, {"currency", "$"}, {"carousel_images", {"front.jpg", "shelf 2.jpg"}}}));
        QVERIFY(service.isSecondaryWindowOpen());
        QTRY_COMPARE(requested.size(), 2);
        // The two pictures may be requested in either order.
        requested.sort();
        // The name with a space arrives unchanged, so it survives being put into a URL and taken
        // out again.
        QCOMPARE(requested, (QStringList{"front.jpg", "shelf 2.jpg"}));
    }

    void strangersCannotSpeakForTheDisplay_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("wrong token") << Frame{Frame::Kind::Hello, "1", "0123456789abcdef"}.encode();
        QTest::newRow("a call without introduction") << Frame{Frame::Kind::Event, "handled", "1 $ 0.00"}.encode();
        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\n\r\n");
    }

    void strangersCannotSpeakForTheDisplay()
    {
        QFETCH(QByteArray, bytes);
        ProcessWindowFacility facility(options());
        SecondaryDisplayService service(facility);
        QSignalSpy events(&facility, &ProcessWindowFacility::windowEvent);
        test::await(service.launchCustomerDisplay(launchMap()));
        const QString id = *service.windowId();

        // Only this user may open the channel.
        const QFileInfo socketFile(facility.serverName());
        QVERIFY(socketFile.exists());
        QCOMPARE(socketFile.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());

        LogCapture log;
        QLocalSocket stranger;
        stranger.connectToServer(facility.serverName());
        QVERIFY(stranger.waitForConnected(5000));
        stranger.write(bytes);
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QVERIFY(log.contains("Refused a display connection"));

        // Nothing the stranger said was heard, and the real window did not notice.
        for (const auto &event : events)
            QVERIFY(event[2].toString() != QStringLiteral("1 $ 0.00"));
        service.updateCart(snapshot(1));
        QTRY_VERIFY(seen(events, id, "handled", "1 $ 150.00"));
        QVERIFY(service.isSecondaryWindowOpen());
    }

    void failedLaunchesAreLogged_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("logged");
        QTest::newRow("missing program") << "" << "Failed to launch secondary window: Could not start the display window";
        QTest::newRow("ends at once") << "exit 3" << "Failed to launch secondary window: The display window ended (exit code 3)";
        // With exec the shell is replaced by sleep, so the process the facility started is the
        // sleeping one and stopping it leaves no other behind.
        QTest::newRow("never connects") << "exec sleep 30" << "Failed to launch secondary window: The display window did not connect in time";
    }

    void failedLaunchesAreLogged()
    {
        QFETCH(QString, script);
        QFETCH(QString, logged);
        auto o = options();
        // Far shorter than the 30 seconds of the sleeping script, so that row ends in a timeout
        // quickly.
        o.connectTimeoutMs = 500;
        o.program = m_home.filePath(QStringLiteral("no-such-program"));
        // An empty script keeps the path above, where no file exists. Otherwise a script named
        // after the row is written, with spaces turned into dashes: "ends at once" becomes
        // fake-display-ends-at-once.sh.
        if (!script.isEmpty()) {
            o.program = m_home.filePath(QStringLiteral("fake-display-%1.sh").arg(QTest::currentDataTag()).replace(' ', '-'));
            QFile file(o.program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
            // Closing writes the buffered text to disk; only then is the file made executable and
            // started.
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        ProcessWindowFacility facility(o);
        SecondaryDisplayService service(facility);
        LogCapture log;

        // The wait ends normally even though the launch fails: the failure shows in the log and in
        // the closed state, not as an exception.
        test::await(service.launchCustomerDisplay(launchMap()));
        QVERIFY(!service.isSecondaryWindowOpen());
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
        QVERIFY(facility.windowIds().isEmpty());
    }

    // A display whose terminal cannot be reached ends instead of waiting hidden for ever.
    void displayWithoutItsTerminalEnds()
    {
        QProcess display;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Sets by hand the variables through which a display finds its terminal, with a server
        // name on which nobody listens.
        env.insert(QString::fromLatin1(ProcessWindowFacility::serverVariable), m_home.filePath(QStringLiteral("no-server")));
        env.insert(QString::fromLatin1(ProcessWindowFacility::tokenVariable), QStringLiteral("abc"));
        display.setProcessEnvironment(env);
        display.start(program, {QStringLiteral("multi_window"), QStringLiteral("1"), QString()});
        QVERIFY(display.waitForFinished(10000));
        // The display has to end by itself in an orderly way, not by a crash, and say why on its
        // error output.
        QCOMPARE(display.exitStatus(), QProcess::NormalExit);
        QVERIFY(display.readAllStandardError().contains("Customer Display closing: "));
    }

    // Display mode started by hand with the argument forms it must cope with.
    void displayModeArguments_data()
    {
        // The error column is used only for rows that end; rows that keep running leave it empty.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("keepsRunning");
        QTest::addColumn<QString>("error");
        QTest::newRow("no argument text") << QStringList{"multi_window", "1"} << true << "";
        QTest::newRow("word alone") << QStringList{"multi_window"} << true << "";
        QTest::newRow("empty argument text") << QStringList{"multi_window", "1", ""} << true << "";
        QTest::newRow("launch map") << QStringList{"multi_window", "1", R"({"business_name":"Ada ₦"})"} << true << "";
        QTest::newRow("not an object") << QStringList{"multi_window", "1", "[1]"} << false << "not a JSON object";
        QTest::newRow("not JSON") << QStringList{"multi_window", "1", "{bad"} << false << "parse error";
    }

    void displayModeArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, keepsRunning);
        QFETCH(QString, error);

        QProcess display;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Uses the same environment as the facility's children but adds no server name or token,
        // so the display runs on its own.
        const auto extra = options().environment;
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        // A store or settings file appearing here would mean display mode touched them.
        env.insert(QStringLiteral("HOME"), m_home.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), m_home.filePath(QStringLiteral("home/Documents")));
        display.setProcessEnvironment(env);
        display.start(program, args);
        QVERIFY(display.waitForStarted());

        if (keepsRunning) {
            // Still running after 1.5 seconds counts as having accepted the arguments.
            QVERIFY(!display.waitForFinished(1500));
            QCOMPARE(display.state(), QProcess::Running);
            display.kill();
            // Once the process has ended it can create no more files, so the two checks below are
            // final.
            display.waitForFinished();
            QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("home/Documents"))));
            QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("config/Brimtel"))));
        } else {
            QVERIFY(display.waitForFinished(10000));
            QCOMPARE(display.exitStatus(), QProcess::NormalExit);
            // A normal exit with a code other than 0 tells a reported error from both a crash and
            // a successful end.
            QVERIFY(display.exitCode() != 0);
            QVERIFY2(display.readAllStandardError().contains(error.toUtf8()), qPrintable(error));
        }
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestProcessWindowFacility)
#include "tst_processwindowfacility.moc"
