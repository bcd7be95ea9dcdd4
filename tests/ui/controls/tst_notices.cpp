/*
 * Tests the notices in two layers. The first slots drive a bare NoticeCenter and read its state
 * and signals, with the time scale cut where a test has to sit out a notice's life. The host slots
 * put a NoticeHost in a window, give it a center and look at the bubble it draws. The bubble fades
 * and moves, so they poll for its final state instead of reading it once.
 */
#include "notices/noticecenter.h"
#include "support/qmltesthelper.h"
#include "support/waits.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QtTest>

using test::QmlTestHelper;

// The shared notices: what NoticeCenter holds and for how long, and how NoticeHost draws it.
class TestNotices : public QObject
{
    Q_OBJECT

private:
    // Milliseconds until the center hides its notice, measured from now.
    static qint64 msUntilHidden(NoticeCenter &center)
    {
        QElapsedTimer clock;
        clock.start();
        // The wait runs the event loop, without which the center's timer could not fire. After 10
        // s it gives up with -1, which lies below the lower bounds the callers check, so a notice
        // that stays forever fails them.
        if (!QTest::qWaitFor([&] { return !center.isVisible(); }, 10000))
            return -1;
        return clock.elapsed();
    }

private slots:
    void showHoldsTheNotice()
    {
        NoticeCenter center;
        // The spies have to exist before show(), or they would miss its signals.
        QSignalSpy changed(&center, &NoticeCenter::changed);
        QSignalSpy requested(&center, &NoticeCenter::noticeRequested);

        center.show(QStringLiteral("Settings saved successfully"));

        QVERIFY(center.isVisible());
        QCOMPARE(center.text(), QStringLiteral("Settings saved successfully"));
        QCOMPARE(center.kind(), NoticeCenter::Dark);
        QCOMPARE(center.durationMs(), 4000);
        // Text, kind and duration change together, yet listeners hear of it once.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(requested.count(), 1);
        // The request carries the text as its first argument and the duration in effect as its
        // third, so the default of 4000 arrives there although show() was given none.
        QCOMPARE(requested.first().at(0).toString(), QStringLiteral("Settings saved successfully"));
        QCOMPARE(requested.first().at(2).toInt(), 4000);
    }

    void durations_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("effective");

        // Positive values pass as given, also when they are shorter than the default; zero and
        // below fall back to it.
        QTest::newRow("custom") << 5000 << 5000;
        QTest::newRow("short") << 1500 << 1500;
        QTest::newRow("zero means the default") << 0 << 4000;
        QTest::newRow("negative means the default") << -20 << 4000;
    }

    void durations()
    {
        QFETCH(int, requested);
        QFETCH(int, effective);
        NoticeCenter center;
        center.show(QStringLiteral("x"), NoticeCenter::Red, requested);
        QCOMPARE(center.durationMs(), effective);
    }

    void emptyTextShowsNothing()
    {
        NoticeCenter center;
        QSignalSpy changed(&center, &NoticeCenter::changed);
        center.show(QString());
        // An empty text is dropped before it touches the state, so the center stays hidden and
        // listeners get no change signal.
        QVERIFY(!center.isVisible());
        QCOMPARE(changed.count(), 0);
    }

    void expiresAfterItsDuration_data()
    {
        QTest::addColumn<int>("durationMs");
        QTest::newRow("default 4 s") << 0;
        QTest::newRow("5 s") << 5000;
    }

    void expiresAfterItsDuration()
    {
        QFETCH(int, durationMs);
        NoticeCenter center;
        center.setTimeScale(0.05); // 4 s becomes 200 ms
        center.show(QStringLiteral("Inventory synced successfully"), NoticeCenter::Dark, durationMs);
        // The real time to wait: 4000 * 0.05 = 200 ms for the default row and 250 ms for the 5 s
        // row. Less 5 % and 10 ms of slack, the bounds below are 180 and 227.5 ms. A late end is
        // tolerated up to the limit in msUntilHidden.
        const qint64 expected = qint64(center.durationMs() * 0.05);

        const qint64 elapsed = msUntilHidden(center);
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(elapsed >= expected * 0.95 - 10, qPrintable(QString::number(elapsed)));
        // Hidden, but the text stays for the host's fade-out.
        QCOMPARE(center.text(), QStringLiteral("Inventory synced successfully"));
    }

    void newerNoticeReplacesAndRestartsTheClock()
    {
        NoticeCenter center;
        center.setTimeScale(0.05);
        center.show(QStringLiteral("Item is out of stock."), NoticeCenter::Red);
        // Uses up 120 of the first notice's 200 ms. If that clock ran on, the second notice would
        // vanish after about 80 ms, far below the 180 asked for at the end.
        test::letTimePass(120); // the first notice's clock runs a while
        center.show(QStringLiteral("Sale suspended successfully"));

        QCOMPARE(center.text(), QStringLiteral("Sale suspended successfully"));
        QCOMPARE(center.kind(), NoticeCenter::Dark);
        // Two calls of show() on a fresh center bring the serial to 2.
        QCOMPARE(center.serial(), 2);
        // The first notice's clock must not cut the second one short.
        const qint64 elapsed = msUntilHidden(center);
        // 180 is the scaled 200 ms less 5 % and 10 ms, the same slack as in
        // expiresAfterItsDuration.
        QVERIFY2(elapsed >= 180, qPrintable(QString::number(elapsed)));
    }

    void dismissHidesAtOnce()
    {
        NoticeCenter center;
        center.show(QStringLiteral("x"));
        center.dismiss();
        // Read without running the event loop in between, so dismiss() has to change the state
        // itself and cannot leave it to a timer.
        QVERIFY(!center.isVisible());
        // A dismissed notice's timer must not fire into a later one.
        center.setTimeScale(0.05);
        center.show(QStringLiteral("y"));
        QVERIFY(center.isVisible());
    }

    void hostColours_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QColor>("colour");

        // The kind travels as an int, as its column is declared, and is cast back when the notice
        // is shown. The colours are spelled out instead of read from the theme, so a change there
        // shows up here.
        QTest::newRow("dark") << int(NoticeCenter::Dark) << QColor(0x2C, 0x33, 0x33);
        QTest::newRow("red") << int(NoticeCenter::Red) << QColor(0xD6, 0x6A, 0x6A);
        QTest::newRow("blue") << int(NoticeCenter::Blue) << QColor(0x25, 0x63, 0xEB);
        QTest::newRow("green") << int(NoticeCenter::Green) << QColor(0x16, 0xA3, 0x4A);
    }

    void hostColours()
    {
        QFETCH(int, kind);
        QFETCH(QColor, colour);
        QmlTestHelper qml;
        NoticeCenter center;
        // The alias puts the host's center on the root object, where the property map can set it
        // to the C++ object.
        QVERIFY(qml.createFromData("import QtQuick\nimport Brimtel\nItem { width: 800; height: 400\n"
                                   "  property alias center: host.center\n"
                                   "  NoticeHost { id: host } }\n",
                                   {{QStringLiteral("center"), QVariant::fromValue(&center)}}, QSize()));
        QQuickItem *bubble = qml.item(QStringLiteral("noticeBubble"));
        QVERIFY(bubble);
        QVERIFY(!QmlTestHelper::isShown(bubble));

        center.show(QStringLiteral("Draft saved locally!"), NoticeCenter::Kind(kind));
        // The bubble fades in, so full opacity comes some time after show() has returned.
        QTRY_COMPARE(bubble->opacity(), 1.0);
        QCOMPARE(bubble->property("color").value<QColor>(), colour);
        QCOMPARE(qml.find(QStringLiteral("noticeText"))->property("text").toString(), QStringLiteral("Draft saved locally!"));
        // At the bottom of the window, centred.
        const auto box = [&] { return bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height())); };
        // In a window 400 high the lower edge has to come to rest between 360 and 400. The lambda
        // maps the bubble anew at each try, so movement and changes of size are followed.
        QTRY_VERIFY(box().bottom() <= 400 && box().bottom() >= 400 - 40);
        QVERIFY(qAbs(box().center().x() - 400) <= 1);
        // A text that brings its own tick shows it once, beside the picture; it is read whole.
        center.show(QStringLiteral("✓ Sale completed successfully!"), NoticeCenter::Kind(kind));
        QTRY_COMPARE(qml.find(QStringLiteral("noticeText"))->property("text").toString(), QStringLiteral("Sale completed successfully!"));
        // The bubble's own text property keeps the whole message; the tick is taken off the
        // visible label alone.
        QCOMPARE(bubble->property("text").toString(), QStringLiteral("✓ Sale completed successfully!"));

        center.dismiss();
        QTRY_VERIFY(!bubble->isVisible());
    }

    void hostFloatsAboveOpenDialogs()
    {
        QmlTestHelper qml;
        QObject *root = qml.createFromData(
            "import QtQuick\nimport Brimtel\n"
            "Rectangle { width: 900; height: 600; color: AppTheme.background\n"
            "  property alias notices: center\n"
            "  NoticeCenter { id: center }\n"
            "  ConfirmDialog { objectName: 'dialog'; title: 'Suspend Sale'; text: 'Are you sure you want to suspend this sale for later?';"
            "    confirmText: 'Suspend'; Component.onCompleted: open() }\n"
            "  NoticeHost { center: center } }\n");
        QVERIFY(root);
        // The dialog opens itself on completion. Waiting until it is open makes sure the notice
        // comes up over a dialog already in place instead of racing with it.
        QVERIFY(QmlTestHelper::waitFor([&] { return qml.find(QStringLiteral("dialog"))->property("opened").toBool(); }));
        // Here the center is declared in the QML and lives as long as the scene, so the test
        // merely borrows a pointer to it.
        auto *center = root->property("notices").value<NoticeCenter *>();
        center->show(QStringLiteral("Cart is empty"), NoticeCenter::Red);
        QQuickItem *bubble = qml.item(QStringLiteral("noticeBubble"));
        // The screenshot has to wait for full opacity, or the red would be mixed with what lies
        // behind the bubble.
        QTRY_COMPARE(bubble->opacity(), 1.0);

        const QString path = qml.screenshot(QStringLiteral("notices-over-dialog"));
        QVERIFY(!path.isEmpty());
        // The pixel beside the notice's icon is the notice's own red, not dimmed by the dialog.
        const QImage shot(path);
        // Eight units in from the left edge, at half height. The scene position is used as a
        // position in the image, so the shot has to have one pixel per scene unit.
        const QPointF probe = bubble->mapToScene(QPointF(8, bubble->height() / 2));
        const QColor pixel = shot.pixelColor(probe.toPoint());
        // Allows three levels per channel. A veil of half black over the bubble would turn its red
        // channel from 214 to 107.
        QVERIFY2(qAbs(pixel.red() - 0xD6) <= 3 && qAbs(pixel.green() - 0x6A) <= 3 && qAbs(pixel.blue() - 0x6A) <= 3,
                 qPrintable(pixel.name()));
    }
};

BRIMTEL_REGISTER_TEST(TestNotices)
#include "tst_notices.moc"
