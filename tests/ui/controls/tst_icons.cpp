/*
 * Checks the SVG icons on two levels. The lower one takes the files from the resource folder,
 * recolours them through IconItem and renders them into an image in memory; the upper one builds a
 * small QML scene with an Icon in it and grabs the window. Pixel checks go through inkOf, which
 * sorts pixels into tint, stray colour and neither, so the tests assert on counts instead of
 * comparing with reference pictures. A slot whose name ends in _data fills the rows for the slot
 * it is named after.
 */
#include "controls/iconitem.h"
#include "support/qmltesthelper.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QSvgRenderer>
#include <QtTest>

#include <cmath>

using test::QmlTestHelper;

// The line icons: every file draws, draws only in the colour asked for, and the Icon item
// shows it tinted on screen.
class TestIcons : public QObject
{
    Q_OBJECT

private:
    // A pixel raises at most one of the two counts. One that lies on the line with half coverage
    // or less raises neither, so soft edges are not held against an icon.
    struct Ink
    {
        int painted = 0;   // pixels with real coverage
        int offColour = 0; // of those, pixels whose colour is not the tint
    };

    // Antialiased ink over the ground lies on the line from the ground colour to the tint;
    // anything off that line was drawn in some other colour.
    static Ink inkOf(const QImage &image, const QColor &tint, const QColor &ground)
    {
        const double tr = tint.red() - ground.red(), tg = tint.green() - ground.green(),
                     tb = tint.blue() - ground.blue();
        // Divides the projection below, so the tint has to differ from the ground. For black on
        // white it is 3 * 255 * 255 = 195075.
        const double length2 = tr * tr + tg * tg + tb * tb;
        Ink ink;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                const double cr = c.red() - ground.red(), cg = c.green() - ground.green(),
                             cb = c.blue() - ground.blue();
                if (cr == 0 && cg == 0 && cb == 0)
                    continue;
                // Projects the pixel onto the line: a is the share of tint in it, 0 for bare
                // ground and 1 for full ink. With black on white, a grey of 102 is 153 below the
                // ground in each channel, so a = 3 * 153 * 255 / 195075 = 0.6 and the pixel counts
                // as painted.
                const double a = (cr * tr + cg * tg + cb * tb) / length2;
                const double dr = cr - a * tr, dg = cg - a * tg, db = cb - a * tb;
                // The remainder beside the line may be 12 levels long, which leaves room for
                // rounding in the blend. The limit on a catches colours on the line but beyond the
                // tint: with a grey tint of 128 on white, black leaves no remainder, yet a = 255 /
                // 127, about 2.
                if (std::sqrt(dr * dr + dg * dg + db * db) > 12 || a > 1.05)
                    ++ink.offColour;
                else if (a > 0.5)
                    ++ink.painted;
            }
        }
        return ink;
    }

private slots:
    void everyIconDrawsInItsTint_data()
    {
        QTest::addColumn<QString>("path");
        // The iterator does not enter subfolders, so the icons have to lie directly in this one.
        QDirIterator it(QStringLiteral(":/Brimtel/icons"), {QStringLiteral("*.svg")});
        int count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            QTest::newRow(qPrintable(QFileInfo(path).baseName())) << path;
            ++count;
        }
        // An empty or misplaced folder fails here instead of leaving the test without an icon to
        // look at.
        QVERIFY(count > 0);
    }

    void everyIconDrawsInItsTint()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        QVERIFY2(svg.contains("currentColor"), "an icon must take its colour from the item");

        // The three channels differ, so swapping red and blue cannot pass: 0x8010C0 lies about 89
        // levels off the line from white to this tint.
        const QColor tint(0xC0, 0x10, 0x80);
        QSvgRenderer renderer(IconItem::tintedSvg(svg, tint));
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 24, 24));

        // The view box of 24 units fills 48 pixels each way, so a unit is two pixels wide. The
        // threshold below asks for more than 40 of the 2304 pixels.
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();

        const Ink ink = inkOf(image, tint, Qt::white);
        QVERIFY2(ink.painted > 40, qPrintable(QString::number(ink.painted)));
        QCOMPARE(ink.offColour, 0);
    }

    void theNamedSetIsThere_data()
    {
        QTest::addColumn<QString>("name");
        // Written out by hand, unlike the rows read from the folder: a file that is renamed or
        // removed drops out of that test silently but fails here.
        const char *names[] = {"lock-person", "person", "lock", "error", "sync", "cloud-done", "cloud-upload",
                               "cloud-off", "logout", "refresh", "search", "inventory", "broken-image", "settings",
                               "point-of-sale", "history", "monitor", "cash", "save", "business", "location", "phone",
                               "print", "info", "store", "wallet", "shopping-bag", "storefront", "shopping-cart",
                               "check", "close", "add", "remove", "receipt"};
        for (const char *name : names)
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void theNamedSetIsThere()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::exists(IconItem::iconPath(name)));
    }

    void iconItemTints_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::newRow("emerald") << "#10B981";
        QTest::newRow("navy") << "#0F172A";
        QTest::newRow("error") << "#D66A6A";
    }

    void iconItemTints()
    {
        QFETCH(QString, colour);
        QmlTestHelper qml;
        // The white rectangle is the ground that inkOf is told to expect below, so the two have to
        // stay the same.
        QObject *root = qml.createFromData(
            "import QtQuick\nimport Brimtel\n"
            "Rectangle { width: 96; height: 96; color: 'white'\n"
            "  Icon { objectName: 'icon'; anchors.centerIn: parent; name: 'cloud-done'; size: 64; color: '"
                + colour.toLatin1() + "' } }\n",
            {}, QSize());
        QVERIFY(root);
        QVERIFY(qml.warnings().isEmpty());
        QCOMPARE(qml.item(QStringLiteral("icon"))->width(), 64.0);
        QVERIFY(qml.find(QStringLiteral("icon"))->property("valid").toBool());

        const QImage shot = qml.window()->grabWindow();
        const Ink ink = inkOf(shot.convertToFormat(QImage::Format_ARGB32), QColor(colour), Qt::white);
        QVERIFY2(ink.painted > 100, qPrintable(QString::number(ink.painted)));
        QCOMPARE(ink.offColour, 0);

        // A new colour repaints in it.
        qml.find(QStringLiteral("icon"))->setProperty("color", QColor(0x25, 0x63, 0xEB));
        const auto blueInk = [&] {
            return inkOf(qml.window()->grabWindow().convertToFormat(QImage::Format_ARGB32), QColor(0x25, 0x63, 0xEB), Qt::white);
        };
        // The earlier colour cannot satisfy this. Full navy, for example, gives a = 92772 / 72260,
        // about 1.28, against the blue and counts as off colour.
        QTRY_VERIFY(blueInk().painted > 100);
        const Ink blue = blueInk();
        QCOMPARE(blue.offColour, 0);
    }

    void iconSheet()
    {
        QStringList names;
        QDirIterator it(QStringLiteral(":/Brimtel/icons"), {QStringLiteral("*.svg")});
        while (it.hasNext())
            names.append(QFileInfo(it.next()).baseName());
        // A directory iterator promises no order; sorting keeps an icon easy to find on the sheet.
        names.sort();
        QmlTestHelper qml;
        // Eight cells of 114 and seven gaps of 8 take 968, which fits the width of 1000 after the
        // left margin of 20. The height follows the grid, so the sheet grows with the number of
        // icons.
        QObject *root = qml.createFromData(
            "import QtQuick\nimport Brimtel\n"
            "Rectangle { width: 1000; height: grid.height + 40; color: AppTheme.background\n"
            "  property var names: []\n"
            "  Grid { id: grid; x: 20; y: 20; columns: 8; spacing: 8\n"
            "    Repeater { model: names\n"
            "      Rectangle { width: 114; height: 96; radius: 12; color: 'white'; border.color: AppTheme.border\n"
            "        Row { anchors.horizontalCenter: parent.horizontalCenter; y: 14; spacing: 12\n"
            "          Icon { name: modelData; size: 24; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }\n"
            "          Icon { name: modelData; size: 40; color: AppTheme.secondary } }\n"
            "        AppText { anchors.horizontalCenter: parent.horizontalCenter; y: 70; text: modelData;"
            "          font.pixelSize: 11; color: AppTheme.hint } } } } }\n",
            {{QStringLiteral("names"), names}}, QSize());
        QVERIFY(root);
        QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warnings().join('\n')));
        QVERIFY(!qml.screenshot(QStringLiteral("icons")).isEmpty());
    }

    void unknownNameDrawsNothingAndSaysSo()
    {
        QmlTestHelper qml;
        QObject *root = qml.createFromData(
            "import QtQuick\nimport Brimtel\n"
            "Rectangle { width: 48; height: 48; color: 'white'\n"
            "  Icon { objectName: 'icon'; anchors.fill: parent; name: 'no-such-icon'; color: 'black' } }\n",
            {}, QSize());
        // A wrong name does not stop the scene from loading. It shows in the valid property and in
        // a warning, so a warning is required here.
        QVERIFY(root);
        QVERIFY(!qml.find(QStringLiteral("icon"))->property("valid").toBool());
        QVERIFY(qml.warnings().join('\n').contains(QStringLiteral("no icon named \"no-such-icon\"")));
        const Ink ink = inkOf(qml.window()->grabWindow().convertToFormat(QImage::Format_ARGB32), Qt::black, Qt::white);
        QCOMPARE(ink.painted, 0);
    }
};

// The class with its Q_OBJECT macro is declared in a .cpp file, so moc's code for it has to be
// included below, after the class.
BRIMTEL_REGISTER_TEST(TestIcons)
#include "tst_icons.moc"
