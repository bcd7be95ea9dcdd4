/*
 * Walks the inventory screen as a cashier would: click through from the dashboard, then read
 * properties of the QML items found by object name. Each test builds its own AppWindow, so
 * catalogue, picture cache and simulator faults are not shared between tests. Two tests call
 * startTerminal() first, rewrite the stored products through localProducts(), and then call
 * show(), because the screen has to open on the prepared rows. Checks that depend on loading or
 * layout poll with the QTRY macros instead of reading once.
 */
#include "support/appwindow.h"
#include "products/localproductservice.h"

#include <QDir>
#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The inventory screen in the main window over the simulator: pictures from the disk cache and
// their placeholders, the search, the refresh and the empty catalogue.
class TestInventoryScreen : public QObject
{
    Q_OBJECT

private slots:
    void inventoryShowsPicturesAndPlaceholders()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn));
        const QList<Product> downloaded = w.services().localProducts()->getProducts().toList();
        QVERIFY(!downloaded.isEmpty());
        // Three kinds of picture: one the server has, one it lacks, and none at all.
        QList<Product> products;
        // Stops taking after the first product with an image, so the list holds one entry or none;
        // the size check below fails the test early if the simulator's catalogue has no pictures.
        for (const Product &p : downloaded)
            if (p.image && products.isEmpty())
                products.append(p);
        QCOMPARE(products.size(), 1);
        // Copies of the second and third downloaded products, so the catalogue must hold at least
        // three. They keep their own ids and other fields; what is set here is all that differs.
        Product missing = downloaded.at(1);
        missing.name = QStringLiteral("Missing Picture");
        missing.image = w.sim().baseUrl().toString() + QStringLiteral("/public/uploads/img/not-there.png");
        Product none = downloaded.at(2);
        none.name = QStringLiteral("No Picture");
        none.image.reset();
        none.currentStock = 3;
        products << missing << none;
        // Stored before the window is shown, so the grid is filled from these three rows.
        w.services().localProducts()->saveProducts(products);

        QVERIFY(w.show());
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("inventoryAction")));
        QVERIFY(w.showing(QStringLiteral("inventoryScreen")));
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("productCard")).size(), 3);

        auto cardNamed = [&](const QString &name) -> QObject * {
            for (QObject *card : w.qml().findAll(QStringLiteral("productCard")))
                if (card->property("name").toString() == name)
                    return card;
            return nullptr;
        };
        // Gives -1 while the card or its picture item does not exist yet, so the polling macros
        // keep trying instead of dereferencing null.
        auto pictureStatus = [&](const QString &name) {
            QObject *card = cardNamed(name);
            auto *image = card ? card->property("picture").value<QObject *>() : nullptr;
            return image ? image->property("status").toInt() : -1;
        };
        // Image.Ready is 1, Image.Error is 3.
        QTRY_COMPARE_WITH_TIMEOUT(pictureStatus(products.first().name), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(pictureStatus(QStringLiteral("Missing Picture")), 3, 10000);
        // The wait for three cards above is what makes it fine to use cardNamed() without a null
        // check here. A stock of 3 is below the low-stock limit, which the view model tests place
        // at 10.
        QCOMPARE(cardNamed(QStringLiteral("No Picture"))->property("stockText").toString(), QStringLiteral("3"));
        QVERIFY(cardNamed(QStringLiteral("No Picture"))->property("lowStock").toBool());
        // The picture was kept on disk for the next time.
        QVERIFY(!QDir(w.imageCacheFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(w.snap(QStringLiteral("inventory")));

        // Search on every keystroke.
        QVERIFY(w.qml().typeText(QStringLiteral("searchField"), QStringLiteral("PICTURE")));
        // Matches "Missing Picture" and "No Picture" despite the capitals; the downloaded product
        // drops out.
        QTRY_COMPARE(w.qml().findAll(QStringLiteral("productCard")).size(), 2);
        QVERIFY(w.qml().typeText(QStringLiteral("searchField"), QStringLiteral("zzz")));
        QTRY_VERIFY(w.shown(QStringLiteral("inventoryEmpty")));
        QCOMPARE(w.qml().find(QStringLiteral("inventoryEmpty"))->property("text").toString(),
                 QStringLiteral("No products found"));
        // The download button belongs to an empty catalogue. Here three products are stored and
        // merely filtered away.
        QVERIFY(!w.shown(QStringLiteral("inventoryEmptyAction")));
        QVERIFY(w.snap(QStringLiteral("inventory-no-match")));
    }

    void inventoryRefreshSyncsOnce()
    {
        AppWindow w;
        // Unlike startTerminal(), this needs no separate show(): the dashboard is checked straight
        // after it.
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("inventoryAction")));
        QVERIFY(w.showing(QStringLiteral("inventoryScreen")));
        // Slows the product request down so that the disabled state lasts long enough for the
        // polling check to see it. With an instant answer the button could be enabled again before
        // the first look.
        w.sim().injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/product"), 600));
        auto *refresh = w.qml().item(QStringLiteral("refreshButton"));
        QVERIFY(w.qml().click(refresh));
        QTRY_VERIFY(!refresh->isEnabled()); // busy: it cannot be pressed again
        QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 30000);
        QCOMPARE(w.notices().text(), QStringLiteral("Inventory synced successfully"));
    }

    void emptyInventoryOffersADownload()
    {
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn));
        // Clears what the login stored; without this the grid would show the simulator's products
        // and the empty view would not appear.
        w.services().localProducts()->saveProducts({});
        QVERIFY(w.show());
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("inventoryAction")));
        QVERIFY(w.showing(QStringLiteral("inventoryScreen")));
        QVERIFY(w.shown(QStringLiteral("inventoryEmpty")));
        QCOMPARE(w.qml().find(QStringLiteral("inventoryEmpty"))->property("text").toString(),
                 QStringLiteral("No products in inventory"));
        QVERIFY(w.snap(QStringLiteral("inventory-empty")));
        QVERIFY(w.qml().click(QStringLiteral("inventoryEmptyAction")));
        // Pressing the button has to start a real download: the store was emptied above, so cards
        // can appear here just from the simulator's answer.
        QTRY_VERIFY_WITH_TIMEOUT(w.qml().findAll(QStringLiteral("productCard")).size() > 0, 30000);
    }

};

BRIMTEL_REGISTER_TEST(TestInventoryScreen)
#include "tst_inventoryscreen.moc"
