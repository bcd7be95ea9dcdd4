/*
 * Checks scanning at three levels: looking a code up in a catalogue, recognising a burst of keys
 * in a bare window, and the selling screen of a running application. The last two share
 * typeBurst(), which sends key events with made-up timestamps, so typing speed is simulated
 * without real waiting. On the selling screen a burst passes from the window through the scanner
 * to the cart, or into the search field when it counts as typing. Bursts sent to one window get
 * rising start times, so that each reads as a separate event.
 */
#include "pos/codelookup.h"
#include "pos/posscanner.h"
#include "pos/posviewmodel.h"
#include "pos/scancatcher.h"
#include "products/productservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/cartprovider.h"
#include "settings/settingsservice.h"
#include "support/appwindow.h"
#include "support/waits.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

namespace {

// Two products with the same id but different variations stand for two variations of one product.
// The stock and the price are fixed values that the lookup tests do not look at.
Product product(qint64 id, const QString &sku, std::optional<qint64> variation = std::nullopt, double stock = 10)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Product %1").arg(id);
    p.sku = sku;
    p.variationId = variation;
    p.currentStock = stock;
    p.sellPrice = QStringLiteral("100.0000");
    return p;
}

// The focused control of a bare window: what reached it.
class KeySink : public QQuickItem
{
public:
    // Text of the keys received, in order of arrival, without Return and Tab.
    QString typed;
    int enters = 0;

protected:
    // Return and Tab are counted apart, so that `typed` can be compared with the bare code. Shift
    // arrives with empty text and so adds nothing.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Tab)
            ++enters;
        else
            typed += event->text();
        // Accepting the event ends its journey here, so it is not passed on to a parent item.
        event->accept();
    }
};

// One key of a burst, pressed and released at `at` milliseconds.
void sendKey(QWindow *window, int key, const QString &text, ulong at)
{
    // sendEvent() delivers at once, so a burst at 120 ms a key takes no real time. The timestamp
    // is what tells a slow key from a fast one.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    press.setTimestamp(at);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    release.setTimestamp(at + 1);
    QCoreApplication::sendEvent(window, &release);
}

// Qt's letter and digit keys are numbered in sequence, so an offset from the first one is enough:
// 'm' is raised to 'M', 12 after 'A', and gives Key_M. Punctuation other than '-' goes out as
// Key_unknown, with the character still carried by the event's text.
int keyOf(QChar c)
{
    if (c.isLetter())
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c.isDigit())
        return Qt::Key_0 + (c.unicode() - '0');
    if (c == u' ')
        return Qt::Key_Space;
    return c == u'-' ? Qt::Key_Minus : Qt::Key_unknown;
}

// Shift has no text of its own, so a catcher must neither add it to the code nor let it break up a
// burst.
void sendModifier(QWindow *window, QEvent::Type type, ulong at)
{
    QKeyEvent shift(type, Qt::Key_Shift, type == QEvent::KeyPress ? Qt::ShiftModifier : Qt::NoModifier);
    shift.setTimestamp(at);
    QCoreApplication::sendEvent(window, &shift);
}

// Types `text` at `gapMs` a key, then `end` (Enter, Tab or none), from time `start`; capitals
// with Shift pressed and released around them, as a keyboard (and a scanner) sends them.
ulong typeBurst(QWindow *window, const QString &text, int gapMs, int end = Qt::Key_Return, ulong start = 1000)
{
    // Each key is one gap after the one before it, and so is the end key: "ABCD" at 8 ms is sent
    // at 1000, 1008, 1016 and 1024, and Enter follows at 1032.
    ulong at = start;
    for (QChar c : text) {
        const bool capital = c.isUpper();
        if (capital)
            sendModifier(window, QEvent::KeyPress, at);
        sendKey(window, keyOf(c), QString(c), at);
        if (capital)
            sendModifier(window, QEvent::KeyRelease, at + 1);
        at += ulong(gapMs);
    }
    // An `end` of 0 sends no closing key. The value 10 is the line feed character, sent as a key
    // code of 10 with the text "\n", unlike Enter, which carries "\r".
    if (end != 0)
        sendKey(window, end, end == Qt::Key_Tab ? QStringLiteral("\t") : end == 10 ? QStringLiteral("\n") : QStringLiteral("\r"), at);
    return at;
}

} // namespace

// Scanner mode: the code lookup, telling a scanner's burst of keys from a person's typing, and
// on the selling screen adding by code, unknown codes, and scans while a dialog is open.
class TestScanner : public QObject
{
    Q_OBJECT

    static bool openPos(AppWindow &w)
    {
        // The register is opened before going to the selling screen, and only if none is active
        // yet.
        if (!w.services().registers()->activeRegister())
            w.services().registers()->openRegister(1000);
        // The steps run in order and stop at the first that fails. Waiting for the product cards
        // matters to the callers, which pick their products from the catalogue right afterwards.
        return w.showing(QStringLiteral("dashboardScreen")) && w.scrolledTo(QStringLiteral("posAction"))
            && w.qml().click(QStringLiteral("posAction")) && w.showing(QStringLiteral("posScreen"))
            && QmlTestHelper::waitFor([&] { return !w.qml().findAll(QStringLiteral("posProductCard")).isEmpty(); }, 15000);
    }
    // Gives null when the selling screen is not there.
    static PosScanner *scanner(AppWindow &w)
    {
        QObject *screen = w.qml().find(QStringLiteral("posScreen"));
        return screen ? screen->property("scanner").value<PosScanner *>() : nullptr;
    }
    // Finds the nth product, counted from 0, that has a code and more than 5 in stock, which
    // leaves room for scanning it twice. An empty Product means that too few qualify.
    static Product inStock(AppWindow &w, int nth = 0)
    {
        int seen = 0;
        // `seen` goes up only for products that pass the first two conditions. With nth = 1 the
        // first match compares 0 with 1 and moves on, and the second one is returned.
        for (const Product &p : w.services().products()->products())
            if (p.currentStock > 5 && !p.sku.isEmpty() && seen++ == nth)
                return p;
        return {};
    }

private slots:
    // Codes match whole, whatever their case and the blanks around them. The key expected is the
    // variation's id where there is one (31, 32), otherwise the product's id.
    void lookupFindsExactCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("lineKey"); // 0: nothing found
        QTest::newRow("sku") << "ABC-1" << qint64(1);
        QTest::newRow("longer sku sharing the prefix") << "ABC-10" << qint64(2);
        QTest::newRow("prefix alone is no code") << "ABC-" << qint64(0);
        QTest::newRow("lower case") << "abc-10" << qint64(2);
        QTest::newRow("spaces around") << "  ABC-1 \t" << qint64(1);
        QTest::newRow("variation sub-sku") << "TEE-RED-M" << qint64(31);
        QTest::newRow("second variation") << "tee-red-l" << qint64(32);
        QTest::newRow("first of two with one code") << "DUP" << qint64(4);
        QTest::newRow("name is no code") << "Product 1" << qint64(0);
        QTest::newRow("unknown") << "NOPE-77" << qint64(0);
        QTest::newRow("blank") << "   " << qint64(0);
    }
    void lookupFindsExactCodes()
    {
        QFETCH(QString, code);
        QFETCH(qint64, lineKey);
        CodeLookup lookup;
        // The stored codes mix upper and lower case, so both sides have to be folded: "ABC-10" is
        // stored as "abc-10". "DUP" and "dup" become the same code, and product 4 wins because it
        // comes first.
        lookup.setCatalogue(QList<Product>{product(1, QStringLiteral("ABC-1")), product(2, QStringLiteral("abc-10")),
                                           product(3, QStringLiteral("TEE-RED-M"), 31), product(3, QStringLiteral("TEE-RED-L"), 32),
                                           product(4, QStringLiteral("DUP")), product(5, QStringLiteral("dup"))});
        const std::optional<Product> found = lookup.find(code);
        QCOMPARE(found ? found->lineKey() : qint64(0), lineKey);
    }

    // A new catalogue is indexed anew: a code that left is no longer found.
    void lookupFollowsTheCatalogue()
    {
        CodeLookup lookup;
        lookup.setCatalogue(QList<Product>{product(1, QStringLiteral("OLD"))});
        QVERIFY(lookup.find(QStringLiteral("old")));
        // The same product with a new code: the old entry has to go even though the product's id
        // is still in the catalogue.
        lookup.setCatalogue(QList<Product>{product(1, QStringLiteral("NEW"))});
        QVERIFY(!lookup.find(QStringLiteral("old")));
        QCOMPARE(lookup.find(QStringLiteral("new"))->id, 1);
    }

    // The rows pin the limits from both sides. Four characters make a scan and three do not; a gap
    // of 30 ms is still a scan and 31 ms is typing; and without a closing Enter, Tab or line feed
    // even fast keys are typing.
    void burstDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("isScan");
        QTest::newRow("scanner, 8 ms a key") << "NOPE-77" << 8 << int(Qt::Key_Return) << true;
        QTest::newRow("scanner ending in Tab") << "4006381333931" << 8 << int(Qt::Key_Tab) << true;
        QTest::newRow("scanner ending in a line feed") << "BT00001" << 8 << 10 << true;
        QTest::newRow("at the gap itself") << "ABCD" << 30 << int(Qt::Key_Return) << true;
        QTest::newRow("person, 120 ms a key") << "NOPE-77" << 120 << int(Qt::Key_Return) << false;
        QTest::newRow("just over the gap") << "ABCD" << 31 << int(Qt::Key_Return) << false;
        QTest::newRow("too short") << "ABC" << 8 << int(Qt::Key_Return) << false;
        QTest::newRow("fast keys without Enter") << "ABCDEF" << 8 << 0 << false;
    }
    void burstDetection()
    {
        QFETCH(QString, text);
        QFETCH(int, gapMs);
        QFETCH(int, end);
        QFETCH(bool, isScan);
        QQuickWindow window;
        KeySink sink;
        // This sets the visual parent only; the sink stays a local variable and is destroyed
        // before the window.
        sink.setParentItem(window.contentItem());
        sink.setFocus(true);
        // Keys sent to the window go to the item with active focus, so the sink has to hold it
        // before the burst starts.
        sink.forceActiveFocus();
        ScanCatcher catcher;
        catcher.setWindow(&window);
        catcher.setEnabled(true);
        QSignalSpy scans(&catcher, &ScanCatcher::scanned);

        typeBurst(&window, text, gapMs, end);
        if (isScan) {
            QCOMPARE(scans.size(), 1);
            // The reported code has the case it was sent in and does not include the end key.
            QCOMPARE(scans.at(0).at(0).toString(), text);
            // None of it reached the focused control.
            test::letFaultsShow(100);
            // Typed and counted keys are both checked, since a leaked Enter could press a button
            // even if the code itself was held back.
            QCOMPARE(sink.typed, QString());
            QCOMPARE(sink.enters, 0);
        } else {
            // Everything reaches the control, in order, once it is clear it was typed.
            QTRY_COMPARE(sink.typed, text);
            // The end key is passed on too when the burst turns out to be typing; the row with an
            // `end` of 0 has none to pass on.
            QCOMPARE(sink.enters, end != 0 ? 1 : 0);
            QCOMPARE(scans.size(), 0);
        }
    }

    // Off, the catcher lets every key through as it comes.
    void disabledCatcherCatchesNothing()
    {
        QQuickWindow window;
        KeySink sink;
        sink.setParentItem(window.contentItem());
        sink.forceActiveFocus();
        ScanCatcher catcher;
        // setEnabled() is not called, so this also shows that a new catcher starts switched off.
        catcher.setWindow(&window);
        QSignalSpy scans(&catcher, &ScanCatcher::scanned);
        typeBurst(&window, QStringLiteral("ABCDEF"), 8);
        // Compared at once and without waiting: a key held back even for a moment would fail here.
        QCOMPARE(sink.typed, QStringLiteral("ABCDEF"));
        QCOMPARE(scans.size(), 0);
    }

    void scanAddsAndEnterInTheSearchField()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        w.services().settings()->setScannerMode(true);
        QVERIFY(openPos(w));
        PosScanner *s = scanner(w);
        QVERIFY(s && s->scannerMode());
        int beeps = 0;
        // Replaces the sound with a counter, so the test can tell when a beep was asked for.
        s->setBeeper([&beeps] { ++beeps; });
        const Product first = inStock(w, 0);
        const Product second = inStock(w, 1);
        CartProvider &cart = *w.services().cart();

        // A scan while the search field has the focus: added, and the field keeps nothing.
        w.qml().pressKey(Qt::Key_F2);
        // The burst is sent to whatever has the focus, so it must wait until the field really has
        // it.
        QTRY_VERIFY(w.qml().item(QStringLiteral("posSearchFieldInput"))->hasActiveFocus());
        typeBurst(w.qml().window(), first.sku, 8);
        QTRY_COMPARE(cart.items().size(), 1);
        QCOMPARE(cart.items().at(0).productId, first.id);
        // Starts at 5000, long after the first burst, so it is a scan of its own. The same code
        // raises the quantity of the existing line instead of adding a second one.
        typeBurst(w.qml().window(), first.sku, 8, Qt::Key_Return, 5000);
        QTRY_COMPARE(cart.items().at(0).quantity, 2);
        QCOMPARE(w.property(QStringLiteral("posSearchFieldInput"), "text").toString(), QString());

        // Typed by hand (120 ms a key) with Enter: the code in other case and with blanks adds
        // and empties the field.
        typeBurst(w.qml().window(), QStringLiteral("  ") + second.sku.toLower() + u' ', 120, Qt::Key_Return, 7000);
        // At 120 ms a key this is typing, so the text went through the field and was looked up on
        // Enter, with its blanks removed and its case ignored.
        QTRY_COMPARE(cart.items().size(), 2);
        QCOMPARE(cart.items().at(1).productId, second.id);
        QTRY_COMPARE(w.property(QStringLiteral("posSearchFieldInput"), "text").toString(), QString());
        // A word that is no code stays a search.
        typeBurst(w.qml().window(), QStringLiteral("zzzq"), 120, Qt::Key_Return, 9000);
        QTRY_COMPARE(w.property(QStringLiteral("posSearchFieldInput"), "text").toString(), QStringLiteral("zzzq"));
        test::letFaultsShow(100);
        // Checked again after a pause, because the field might first show the word and then be
        // emptied by a late reaction to Enter.
        QCOMPARE(w.property(QStringLiteral("posSearchFieldInput"), "text").toString(), QStringLiteral("zzzq"));
        // A typed word that matches nothing is an ordinary search and must not beep; the beep
        // belongs to unknown scans, as below.
        QCOMPARE(beeps, 0);

        // An unknown scanned code: named in a red notice, a beep, nothing added.
        typeBurst(w.qml().window(), QStringLiteral("NOPE-77"), 8, Qt::Key_Return, 12000);
        QTRY_COMPARE(w.notices().text(), QStringLiteral("No product with code NOPE-77"));
        QCOMPARE(w.notices().kind(), NoticeCenter::Red);
        QCOMPARE(beeps, 1);
        // Still the two lines from before, so the unknown code left the cart alone.
        QCOMPARE(cart.items().size(), 2);
    }

    // Scans while a dialog is open wait, untyped into its fields, and apply in order once it closes.
    void scansDuringADialogApplyAfterIt()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        w.services().settings()->setScannerMode(true);
        QVERIFY(openPos(w));
        PosScanner *s = scanner(w);
        s->setBeeper([] {});
        const Product first = inStock(w, 0);
        const Product second = inStock(w, 1);
        CartProvider &cart = *w.services().cart();

        QVERIFY(w.qml().click(QStringLiteral("quickAddProductButton")));
        // Popups report `opened` once their opening transition is over, so the scans below meet a
        // dialog that is fully there.
        QTRY_VERIFY(w.qml().find(QStringLiteral("quickAddProductDialog"))
                    && w.qml().find(QStringLiteral("quickAddProductDialog"))->property("opened").toBool());
        QVERIFY(s->dialogOpen());
        typeBurst(w.qml().window(), first.sku, 8, Qt::Key_Return, 1000);
        typeBurst(w.qml().window(), second.sku, 8, Qt::Key_Return, 3000);
        typeBurst(w.qml().window(), first.sku, 8, Qt::Key_Return, 5000);
        // Compared directly: by the time typeBurst() returns, its scan must already be in the
        // queue.
        QCOMPARE(s->waiting(), 3);
        // Gives a scan that wrongly skipped the queue time to reach the cart before the cart is
        // checked.
        test::letFaultsShow(200);
        QVERIFY(cart.items().isEmpty());
        for (const char *field : {"productNameField", "productPriceField", "productSkuField"})
            QCOMPARE(w.text(QString::fromLatin1(field)), QString());

        w.qml().pressKey(Qt::Key_Escape);
        // The queue held first, second, first. Applied in that order it gives two lines: the first
        // product with quantity 2 and the second below it.
        QTRY_COMPARE(cart.items().size(), 2);
        QCOMPARE(cart.items().at(0).productId, first.id);
        QCOMPARE(cart.items().at(0).quantity, 2);
        QCOMPARE(cart.items().at(1).productId, second.id);
        QCOMPARE(s->waiting(), 0);
    }

    // With the setting off (the default), a burst is typed into the search field as before.
    void scannerModeOffTypesIntoTheSearch()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn, {.windowSize = QSize(1366, 768)}));
        QVERIFY(openPos(w));
        const Product first = inStock(w, 0);
        w.qml().pressKey(Qt::Key_F2);
        QTRY_VERIFY(w.qml().item(QStringLiteral("posSearchFieldInput"))->hasActiveFocus());
        typeBurst(w.qml().window(), first.sku, 8);
        // The field shows the code exactly as sent, including its case.
        QTRY_COMPARE(w.property(QStringLiteral("posSearchFieldInput"), "text").toString(), first.sku);
        // The burst ended with Enter, so this also shows that Enter after a valid code sells
        // nothing while scanner mode is off.
        QVERIFY(w.services().cart()->items().isEmpty());
    }
};

BRIMTEL_REGISTER_TEST(TestScanner)
#include "tst_scanner.moc"
