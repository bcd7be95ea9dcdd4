/*
 * Tests the model behind the customer display without a window. Two inputs feed it: a launch map
 * in JSON with name, currency and pictures, and calls by method name with a JSON text, of which
 * updateCart carries a full snapshot of the cart. The tests send these in and read back the
 * finished texts, the signals of the row model and the page of the carousel. Either input may come
 * first, since amounts already shown are written again when the currency changes.
 */
#include "display/customerdisplaymodel.h"
#include "support/logcapture.h"

#include <QSignalSpy>
#include <QtTest>

using nlohmann::ordered_json;

// Every test makes its own model, so defaults can be checked without traces of an earlier
// snapshot.
class TestCustomerDisplayModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchMapAndItsDefaults_data()
    {
        QTest::addColumn<QString>("launchMap");
        QTest::addColumn<QString>("businessName");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("imageUrls");

        QTest::newRow("empty map") << "{}" << "BRIMTEL POS" << "₦" << QStringList{};
        // A null counts as missing and gives the default, while the currency beside it is still
        // taken.
        QTest::newRow("null name") << R"({"business_name":null,"currency":"$"})" << "BRIMTEL POS" << "$"
                                   << QStringList{};
        QTest::newRow("full map")
            << R"({"business_name":"Ada Stores","currency":"€","carousel_images":["a.jpg","b c.png"]})"
            << "Ada Stores" << "€"
            << QStringList{"https://shop.test/public/uploads/carousel_images/a.jpg",
                           "https://shop.test/public/uploads/carousel_images/b%20c.png"};
        // A name is encoded as one path segment. Its slashes become %2F, so "../" cannot climb out
        // of the folder, and ? and # become %3F and %23, so they cannot start a query or a
        // fragment.
        QTest::newRow("names cannot leave the folder")
            << R"({"carousel_images":["../../etc/x.png","q?a=1#f"]})" << "BRIMTEL POS" << "₦"
            << QStringList{"https://shop.test/public/uploads/carousel_images/..%2F..%2Fetc%2Fx.png",
                           "https://shop.test/public/uploads/carousel_images/q%3Fa%3D1%23f"};
        // A value of the wrong type gives an empty list instead of an error or a single picture.
        QTest::newRow("images not a list") << R"({"carousel_images":"a.jpg"})" << "BRIMTEL POS" << "₦"
                                           << QStringList{};
    }

    void launchMapAndItsDefaults()
    {
        QFETCH(QString, launchMap);
        QFETCH(QString, businessName);
        QFETCH(QString, currency);
        QFETCH(QStringList, imageUrls);

        CustomerDisplayModel model;
        // parse() throws on malformed text, so the rows have to hold valid JSON. toStdString()
        // gives UTF-8, which keeps currency signs intact. The address ends in a slash, and the
        // expected results show that it is not doubled.
        model.setLaunchMap(ordered_json::parse(launchMap.toStdString()), QStringLiteral("https://shop.test/"));
        QCOMPARE(model.businessName(), businessName);
        QCOMPARE(model.welcomeText(), "Welcome to " + businessName);
        QCOMPARE(model.currency(), currency);
        QCOMPARE(model.imageUrls(), imageUrls);
    }

    void snapshotTexts()
    {
        CustomerDisplayModel model;
        model.setLaunchMap(ordered_json::object(), {});
        QSignalSpy changed(&model, &CustomerDisplayModel::cartChanged);

        // Amounts arrive as strings and quantities as numbers. The third item has a quantity and
        // nothing else, to bring out the defaults of a line.
        QVERIFY(model.handleCall("updateCart", QStringLiteral(
            R"({"items":[{"product_name":"Rice","variation":null,"quantity":2,"unit_price":"75.00","subtotal":"150.00"},)"
            R"({"product_name":"Oil","variation":"Ref: 42","quantity":1,"unit_price":"10.00","subtotal":"10.00"},)"
            R"({"quantity":3}],)"
            R"("subtotal":"160.00","discount":"12.50","tax":"0.00","total":"147.50","balance":"0.00"})")));
        // The whole snapshot is announced once, not once per line or amount.
        QCOMPARE(changed.count(), 1);

        const QList<CartLineView> lines = model.lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], (CartLineView{"Rice", "", false, "Qty: 2 x ₦ 75.00", "₦ 150.00"}));
        // "Ref: 42" is the terminal's own id of the variation: not shown to the shopper.
        QCOMPARE(lines[1], (CartLineView{"Oil", "", false, "Qty: 1 x ₦ 10.00", "₦ 10.00"}));
        // Without a name the line reads "Product", and missing prices show as 0.00; the line is
        // kept, not skipped.
        QCOMPARE(lines[2], (CartLineView{"Product", "", false, "Qty: 3 x ₦ 0.00", "₦ 0.00"}));

        QCOMPARE(model.subtotalText(), QStringLiteral("₦ 160.00"));
        // The discount shows because it is not zero, and its text gets a minus sign in front of
        // the currency. The tax of "0.00" was sent as well but stays hidden.
        QVERIFY(model.discountVisible());
        QCOMPARE(model.discountText(), QStringLiteral("-₦ 12.50"));
        QVERIFY(!model.taxVisible());
        QCOMPARE(model.totalText(), QStringLiteral("₦ 147.50"));
        QVERIFY(!model.cartEmpty());
    }

    // A new snapshot replaces the old one whole: what it leaves out falls back to the defaults.
    void snapshotReplacesNotMerges()
    {
        CustomerDisplayModel model;
        QVERIFY(model.handleCall("updateCart",
                                 R"({"items":[{"product_name":"Rice"}],"discount":"5.00","tax":"1.00","total":"9.00"})"));
        QVERIFY(model.discountVisible() && model.taxVisible());

        // This snapshot has a tax and nothing more. Were it merged, the rice, the discount of 5.00
        // and the total of 9.00 would survive.
        QVERIFY(model.handleCall("updateCart", R"({"tax":"2.50"})"));
        QVERIFY(model.cartEmpty());
        QVERIFY(!model.discountVisible());
        QVERIFY(model.taxVisible());
        QCOMPARE(model.taxText(), QStringLiteral("₦ 2.50"));
        QCOMPARE(model.subtotalText(), QStringLiteral("₦ 0.00"));
        QCOMPARE(model.totalText(), QStringLiteral("₦ 0.00"));
    }

    // A changed line is reported as that row alone; added and removed lines as rows at the end.
    void onlyChangedLinesAreReported()
    {
        CustomerDisplayModel model;
        // Makes a snapshot with one line per quantity, named by position: {1, 5} gives P0 with 1
        // and P1 with 5. Lines at the same position thus differ in quantity alone.
        auto snapshot = [](QList<int> quantities) {
            QStringList items;
            for (int i = 0; i < quantities.size(); ++i)
                items << QStringLiteral(R"({"product_name":"P%1","quantity":%2})").arg(i).arg(quantities[i]);
            return QStringLiteral(R"({"items":[%1]})").arg(items.join(','));
        };
        QVERIFY(model.handleCall("updateCart", snapshot({1, 1, 1})));
        CartLinesModel *rows = model.linesModel();
        // The spies are set up after the first snapshot, so its rows are not in the counts.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);

        QVERIFY(model.handleCall("updateCart", snapshot({1, 5, 1})));
        // Rows 0 and 2 are the same as before, so a single report comes, and it names row 1.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 1);
        QCOMPARE(rows->data(rows->index(1), CartLinesModel::QuantityTextRole).toString(),
                 QStringLiteral("Qty: 5 x ₦ 0.00"));

        QVERIFY(model.handleCall("updateCart", snapshot({1, 5, 1, 2})));
        QCOMPARE(inserted.count(), 1);
        // The arguments of rowsInserted are parent, first and last, so this is the first new row:
        // index 3, behind the three already there.
        QCOMPARE(inserted[0][1].toInt(), 3);
        QVERIFY(model.handleCall("updateCart", snapshot({1})));
        QCOMPARE(removed.count(), 1);
        // Going from four lines to one takes rows 1 to 3 away in one step.
        QCOMPARE(removed[0][1].toInt(), 1);
        QCOMPARE(removed[0][2].toInt(), 3);
        QCOMPARE(rows->rowCount(), 1);
        // Still the one report from the changed quantity: adding and removing at the end leaves
        // the other rows alone. With no reset either, a view can keep the rows it already shows.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 0);
    }

    // The currency may arrive after a snapshot: the amounts already shown follow it.
    void launchMapRewritesTheAmountsShown()
    {
        CustomerDisplayModel model;
        QVERIFY(model.handleCall("updateCart", R"({"items":[{"product_name":"Rice","unit_price":"2.00"}],"total":"2.00"})"));
        model.setLaunchMap(ordered_json::parse(R"({"currency":"$"})"), {});
        QCOMPARE(model.totalText(), QStringLiteral("$ 2.00"));
        // The quantity was left out and reads 0, yet the total above stays 2.00: totals are shown
        // as sent, not worked out from the lines.
        QCOMPARE(model.lines()[0].quantityText, QStringLiteral("Qty: 0 x $ 2.00"));
    }

    void callsThatChangeNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("logged");
        // A call with another name is turned down without a log entry even though its argument is
        // valid. Had it been taken for an update, its empty list would have cleared the cart.
        QTest::newRow("another call") << "refresh" << R"({"items":[]})" << false;
        QTest::newRow("not JSON") << "updateCart" << "{oops" << true;
        QTest::newRow("not an object") << "updateCart" << "[1,2]" << true;
    }

    void callsThatChangeNothing()
    {
        QFETCH(QString, method);
        QFETCH(QString, argument);
        QFETCH(bool, logged);
        CustomerDisplayModel model;
        // Gives the model something to lose, so that a rejected call which clears or half applies
        // its argument is noticed.
        QVERIFY(model.handleCall("updateCart", R"({"items":[{"product_name":"Rice"}],"total":"5.00"})"));
        QSignalSpy changed(&model, &CustomerDisplayModel::cartChanged);
        // Created after the accepted call, so what it holds comes from the rejected one.
        LogCapture log;

        QVERIFY(!model.handleCall(method, argument));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.lines().size(), 1);
        QCOMPARE(model.totalText(), QStringLiteral("₦ 5.00"));
        // Works both ways: bad input has to leave a log entry, and a foreign call must not.
        QCOMPARE(!log.lines().isEmpty(), logged);
    }

    void carouselTurnsOnlyWithPictures()
    {
        CustomerDisplayModel none;
        none.startCarousel();
        // With no pictures the start is ignored, and a step by hand stays on page 0, where there
        // is no number of pages to wrap around.
        QVERIFY(!none.carouselRunning());
        none.advanceCarousel();
        QCOMPARE(none.currentPage(), 0);

        CustomerDisplayModel three;
        three.setLaunchMap(ordered_json::parse(R"({"carousel_images":["a","b","c"]})"), "http://x");
        QCOMPARE(three.carouselInterval(), 5000);
        three.startCarousel();
        QVERIFY(three.carouselRunning());
        QList<int> pages;
        // The loop does not return to the event loop, so the timer started above cannot slip in a
        // step of its own.
        for (int i = 0; i < 4; ++i) {
            three.advanceCarousel();
            pages.append(three.currentPage());
        }
        // Wraps after the last of three pages: from 0 to 1, 2, back to 0, then 1. The timer goes
        // on from that page 1.
        QCOMPARE(pages, (QList<int>{1, 2, 0, 1}));

        // The timer itself drives the same step.
        QList<int> ticked;
        connect(&three, &CustomerDisplayModel::currentPageChanged, this,
                [&] { ticked.append(three.currentPage()); });
        // The new interval has to reach the timer that is already running. At the old 5000 ms,
        // three ticks would not fit into the five seconds that QTRY_VERIFY waits by default.
        three.setCarouselInterval(20);
        QTRY_VERIFY(ticked.size() >= 3);
        three.stopCarousel();
        // More than three ticks may have come before the stop, so the first three are compared:
        // from page 1 on to 2, 0 and 1.
        QCOMPARE(ticked.mid(0, 3), (QList<int>{2, 0, 1}));
        QVERIFY(!three.carouselRunning());
    }
};

BRIMTEL_REGISTER_TEST(TestCustomerDisplayModel)
#include "tst_customerdisplaymodel.moc"
