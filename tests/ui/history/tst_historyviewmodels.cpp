/*
 * Drives three view models of the sales history: the list of sales, the choice of items to return
 * and the search for a sale by its number. Qt Test runs init() before a test function or data row
 * and cleanup() after it, so each works on its own terminal, offline and logged out. The tests put
 * sales into the store, hand the services to a view model, and then check its texts, its signals,
 * the notices and the stored records. The invoice lookup needs answers to its requests, so it
 * swaps that terminal for a logged-in window with a simulated server.
 */
#include "common/clock.h"
#include "history/returnitemsviewmodel.h"
#include "history/returnsaleviewmodel.h"
#include "history/salesindex.h"
#include "history/saleshistoryviewmodel.h"
#include "notices/noticecenter.h"
#include "products/localproductservice.h"
#include "sales/localsalesservice.h"
#include "shell/appservices.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/appwindow.h"
#include "support/scriptedserver.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::AppWindow;
using test::TerminalFixture;

// The sales history's rules: the filter and search over the stored sales with their counts,
// the details, the void and return gating, the bounds of the return quantities and the lines
// a return sends, and the lookup by invoice number against the simulator.
class TestHistoryViewModels : public QObject
{
    Q_OBJECT

    std::unique_ptr<TerminalFixture> m_t;

    // Dereferences m_t, so it and the two helpers built on it are valid only between init() and
    // the reset of m_t. A test that drops the fixture early has to use the services of whatever
    // replaces it.
    AppServices &services() const { return m_t->services(); }
    NoticeCenter &notices() const { return *services().notices(); }
    Box &salesBox() const { return services().store()->box(BoxNames::sales); }

    // The minute sets the time, the total and the server id together, so expected texts can be
    // worked out: minute 45 gives 14:45, a total of 145 and, when synced, server id 945. The total
    // doesn't follow from the line, which is 2 x 75 = 150, so a test can tell the two amounts
    // apart.
    static Sale sale(const QString &id, int minute, bool synced, std::optional<qint64> contact)
    {
        Sale s;
        s.localId = id;
        s.transactionDate = QDateTime(QDate(2024, 1, 5), QTime(14, minute));
        s.finalTotal = 100 + minute;
        s.isSynced = synced;
        s.contactId = contact;
        if (synced)
            s.serverId = 900 + minute;
        SaleItem bread;
        bread.productId = 7;
        bread.productName = QStringLiteral("Bread");
        bread.quantity = 2;
        bread.unitPrice = 75;
        s.products = {bread};
        return s;
    }

    // Five sales, two uploaded, in an order of keys unlike their order of time.
    void storeFive()
    {
        // The key repeats the sale's localId, the same id that details(), voidSale() and
        // startReturn() are given later.
        salesBox().putRecord(QStringLiteral("aa11"), sale(QStringLiteral("aa11"), 5, false, 1));
        salesBox().putRecord(QStringLiteral("bb22"), sale(QStringLiteral("bb22"), 30, true, 25));
        salesBox().putRecord(QStringLiteral("cc33"), sale(QStringLiteral("cc33"), 10, false, std::nullopt));
        salesBox().putRecord(QStringLiteral("dd44"), sale(QStringLiteral("dd44"), 45, true, 7));
        salesBox().putRecord(QStringLiteral("ee55"), sale(QStringLiteral("ee55"), 20, false, 31));
    }

    // Reads the ids through the model's rows, top to bottom, so a comparison checks the order as
    // well as the selection.
    static QStringList shown(SalesHistoryViewModel &vm)
    {
        QStringList ids;
        for (int row = 0; row < vm.sales()->rowCount(); ++row)
            ids.append(vm.sales()->index(row).data(SalesHistoryModel::LocalIdRole).toString());
        return ids;
    }

private slots:
    void init()
    {
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(ScriptedServer::closedPort()),
            .clientId = QStringLiteral("3"),
            .clientSecret = QStringLiteral("secret"),
            .fakeConnectivity = true,
        });
        // Set before start(), so the terminal is already offline while it starts up. Together with
        // the closed port this keeps the tests on stored data.
        m_t->connectivity->setReachable(false);
        QVERIFY(m_t->start());
    }
    void cleanup()
    {
        // The view models are locals of the test functions, so they are gone before the services
        // they point to. After a test that has already reset m_t this does nothing.
        m_t.reset();
    }

    void filterAndSearch_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected"); // newest first
        // The minutes run 45, 30, 20, 10, 5 down this list, while the keys in order would give
        // aa11 first.
        QTest::newRow("all") << "all" << "" << QStringList{"dd44", "bb22", "ee55", "cc33", "aa11"};
        QTest::newRow("synced") << "synced" << "" << QStringList{"dd44", "bb22"};
        QTest::newRow("unsynced") << "unsynced" << "" << QStringList{"ee55", "cc33", "aa11"};
        QTest::newRow("id in capitals") << "all" << "CC3" << QStringList{"cc33"};
        // Contact ids 1, 25, 7, 31 and no contact: "1" finds contact 1 and 31, and the ids with a 1.
        QTest::newRow("contact digit") << "all" << "1" << QStringList{"ee55", "aa11"};
        QTest::newRow("contact number") << "all" << "25" << QStringList{"bb22"};
        // The customer's name finds the sale too: contact 1 is the walk-in customer.
        QTest::newRow("customer name") << "all" << "WALK-IN" << QStringList{"aa11"};
        // The contact is "1" and the name starts with "walk", so this row would find aa11 if the
        // two were joined into one text before matching.
        QTest::newRow("not across contact and name") << "all" << "1walk" << QStringList{};
        // Both synced sales pass the filter, but bb22 has no 7 in its id or in its contact 25, so
        // dd44 alone is left.
        QTest::newRow("search within filter") << "synced" << "7" << QStringList{"dd44"};
        // "dd44" has contact 7: a search is matched within the id or the contact, never across.
        QTest::newRow("not across id and contact") << "all" << "447" << QStringList{};
    }
    void filterAndSearch()
    {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        storeFive();
        SalesHistoryViewModel vm;
        vm.setServices(&services());
        // Filter and search are expected to take effect at once, hence the plain comparisons
        // below. Changes in the store reach the list later and are awaited with QTRY_COMPARE in
        // the other tests.
        vm.setFilter(filter);
        vm.setSearchText(search);
        QCOMPARE(shown(vm), expected);
        QCOMPARE(vm.isEmpty(), expected.isEmpty());
        // The chips count every stored sale, whatever the search.
        QCOMPARE(vm.allText(), QStringLiteral("All (5)"));
        QCOMPARE(vm.syncedText(), QStringLiteral("Synced (2)"));
        QCOMPARE(vm.unsyncedText(), QStringLiteral("Unsynced (3)"));
    }

    void searchFollowsStoreChanges()
    {
        storeFive();
        SalesHistoryViewModel vm;
        vm.setServices(&services());
        vm.setSearchText(QStringLiteral("cc3"));
        QCOMPARE(shown(vm), QStringList{QStringLiteral("cc33")});
        // The new sale matches the search still in force and is the newest at minute 50, so it
        // must come in above cc33 without the search being set again.
        salesBox().putRecord(QStringLiteral("cc39"), sale(QStringLiteral("cc39"), 50, false, std::nullopt));
        QTRY_COMPARE(shown(vm), (QStringList{QStringLiteral("cc39"), QStringLiteral("cc33")}));
        salesBox().deleteKey(QStringLiteral("cc33"));
        QTRY_COMPARE(shown(vm), QStringList{QStringLiteral("cc39")});
    }

    void cardsAndDetails()
    {
        storeFive();
        SalesHistoryViewModel vm;
        vm.setServices(&services());
        const QModelIndex top = vm.sales()->index(0);
        QCOMPARE(top.data(SalesHistoryModel::TotalTextRole).toString(), QStringLiteral("₦ 145.00"));
        // Counts the lines of the sale, not the pieces: two Bread on one line are "1 item", and
        // likewise "Items (1)" in the details.
        QCOMPARE(top.data(SalesHistoryModel::ItemsTextRole).toString(), QStringLiteral("1 item"));
        QCOMPARE(top.data(SalesHistoryModel::DateTextRole).toString(), QStringLiteral("Jan 05, 2024 02:45 PM"));
        QCOMPARE(top.data(SalesHistoryModel::IdTextRole).toString(), QStringLiteral("ID: dd44..."));
        QVERIFY(top.data(SalesHistoryModel::SyncedRole).toBool());

        const QVariantMap synced = vm.details(QStringLiteral("dd44"));
        QCOMPARE(synced.value("statusText").toString(), QStringLiteral("Synced"));
        QCOMPARE(synced.value("serverIdText").toString(), QStringLiteral("945"));
        QCOMPARE(synced.value("itemsTitle").toString(), QStringLiteral("Items (1)"));
        const QVariantMap line = synced.value("items").toList().first().toMap();
        QCOMPARE(line.value("name").toString(), QStringLiteral("Bread x2"));
        // The amount is quantity times unit price, 2 x 75; the helper leaves lineTotal unset.
        QCOMPARE(line.value("amountText").toString(), QStringLiteral("₦ 150.00"));
        const QVariantMap pending = vm.details(QStringLiteral("aa11"));
        QCOMPARE(pending.value("statusText").toString(), QStringLiteral("Pending Sync"));
        QCOMPARE(pending.value("serverIdText").toString(), QString());
    }

    // A new sale is counted and listed without a recount of the others.
    void aNewSaleUpdatesCountsAndList()
    {
        storeFive();
        SalesHistoryViewModel vm;
        vm.setServices(&services());
        // Attached after setServices(), so signals from the first load aren't counted and the
        // single put below must give exactly one.
        QSignalSpy counts(&vm, &SalesHistoryViewModel::countsChanged);
        salesBox().putRecord(QStringLiteral("ff66"), sale(QStringLiteral("ff66"), 50, false, 1));
        // The counts are compared right away, with no event loop in between, while the list is
        // given time to catch up.
        QCOMPARE(counts.count(), 1);
        QCOMPARE(vm.unsyncedText(), QStringLiteral("Unsynced (4)"));
        QTRY_COMPARE(shown(vm).value(0), QStringLiteral("ff66"));
    }

    // Logged out nobody holds a permission: both are refused with their messages.
    void voidAndReturnNeedPermissions()
    {
        storeFive();
        SalesHistoryViewModel vm;
        vm.setServices(&services());
        QSignalSpy navigation(services().navigator(), &Navigator::navigationRequested);
        // mayVoid() does more than answer: a refusal also puts up the notice checked next.
        QVERIFY(!vm.mayVoid());
        QCOMPARE(notices().text(), QStringLiteral("Access Denied: Delete Permission Required"));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QVERIFY(!vm.startReturn(QStringLiteral("dd44")));
        QCOMPARE(notices().text(), QStringLiteral("Access Denied: Return Permission Required"));
        // A refused return must not open the next page, and asking whether a void is allowed must
        // leave the five sales in place.
        QCOMPARE(navigation.count(), 0);
        QCOMPARE(salesBox().length(), 5);
    }

    // Voiding puts the sold quantities back and removes the sale; an uploaded sale is never
    // voided, even when asked.
    void voidPutsStockBack()
    {
        Product bread;
        bread.id = 7;
        bread.name = QStringLiteral("Bread");
        bread.currentStock = 10;
        services().localProducts()->saveProducts({bread});
        storeFive();
        SalesHistoryViewModel vm;
        vm.setServices(&services());
        // The permission question belongs to mayVoid(), which callers ask first; voidSale() itself
        // goes ahead in this logged-out terminal.
        vm.voidSale(QStringLiteral("aa11"));
        // The stock, the store and the counts are checked without waiting once this notice shows,
        // so the notice has to come after all of that work. The stock goes from 10 to 12, as aa11
        // sold two.
        QTRY_COMPARE(notices().text(), QStringLiteral("Sale voided successfully"));
        QCOMPARE(notices().kind(), NoticeCenter::Green);
        QCOMPARE(services().localProducts()->getProducts().first().currentStock, 12.0);
        QVERIFY(!salesBox().containsKey(QStringLiteral("aa11")));
        QCOMPARE(vm.unsyncedText(), QStringLiteral("Unsynced (2)"));
        QVERIFY(!shown(vm).contains(QStringLiteral("aa11")));

        // The refusal must leave both sides alone: the sale stays stored and the stock stays at 12
        // instead of rising to 14.
        vm.voidSale(QStringLiteral("dd44"));
        QTRY_COMPARE(notices().text(), QStringLiteral("Failed to void sale"));
        QVERIFY(salesBox().containsKey(QStringLiteral("dd44")));
        QCOMPARE(services().localProducts()->getProducts().first().currentStock, 12.0);
    }

    void returnQuantitiesStayWithinTheSale()
    {
        Sale s = sale(QStringLiteral("abcdef123456"), 5, true, 1);
        SaleItem milk;
        milk.productId = 8;
        milk.variationId = 81;
        milk.productName = QStringLiteral("Milk");
        milk.quantity = 3;
        milk.unitPrice = 250;
        milk.transactionSellLineId = 5001;
        s.products.append(milk);

        ReturnItemsViewModel vm;
        vm.setServices(&services());
        vm.loadSale(s);
        QCOMPARE(vm.title(), QStringLiteral("Return Items - abcdef12"));
        QVERIFY(!vm.canConfirm());
        QCOMPARE(vm.lines().at(1).toMap().value("detailText").toString(), QStringLiteral("Original: 3 | Unit: ₦ 250.00"));
        // A decrease at zero stays at zero, and the five increases below stop at the three sold.
        vm.decrease(1);
        QCOMPARE(vm.quantityAt(1), qint64(0));
        for (int i = 0; i < 5; ++i)
            vm.increase(1);
        QCOMPARE(vm.quantityAt(1), qint64(3));
        QVERIFY(!vm.lines().at(1).toMap().value("canIncrease").toBool());
        QVERIFY(vm.canConfirm());
        vm.decrease(1);
        // Checking a line takes its whole quantity, here 2, and unchecking sets it back to 0, so
        // the check mark and the quantity can't disagree.
        vm.setChecked(0, true);
        QCOMPARE(vm.quantityAt(0), qint64(2));
        vm.setChecked(0, false);
        QCOMPARE(vm.quantityAt(0), qint64(0));
        QVERIFY(!vm.lines().at(0).toMap().value("checked").toBool());

        // The quantities are matched to the sale's lines by position. Bread at 0 is dropped; Milk
        // keeps its product, variation and sell line ids, while its quantity becomes 2 and its
        // total is worked out anew as 2 x 250 = 500.
        const QList<SaleItem> lines = ReturnItemsViewModel::returnLines(s, {0, 2});
        QCOMPARE(lines.size(), 1);
        const SaleItem &back = lines.first();
        QCOMPARE(back.productId, qint64(8));
        QCOMPARE(back.variationId, std::optional<qint64>(81));
        QCOMPARE(back.productName, QStringLiteral("Milk"));
        QCOMPARE(back.transactionSellLineId, std::optional<qint64>(5001));
        QCOMPARE(back.quantity, qint64(2));
        QCOMPARE(back.unitPrice, 250.0);
        QCOMPARE(back.lineTotal, 500.0);
    }

    // Returns recorded before, and one recorded while the dialog is open, lower what it offers;
    // pressing past the limit says why.
    void returnOffersOnlyWhatIsLeft()
    {
        Sale s = sale(QStringLiteral("abcdef123456"), 5, true, 1);
        // Replaces the helper's 905 so that the sale and the return below name the same number.
        // The sell line id is set before the line is copied into the return, so the copy carries
        // it too.
        s.serverId = 945;
        s.products.first().quantity = 3;
        s.products.first().transactionSellLineId = 5000;
        SaleReturn before;
        before.localId = QStringLiteral("r1");
        before.saleServerId = 945;
        before.transactionDate = QDateTime::currentDateTime();
        SaleItem back = s.products.first();
        back.quantity = 1;
        before.lines = {back};
        services().localSales()->saveReturn(before);

        ReturnItemsViewModel vm;
        vm.setServices(&services());
        vm.loadSale(s);
        QVERIFY(vm.lines().first().toMap().value("detailText").toString().endsWith(QStringLiteral(" | Returned: 1")));
        // Checking now takes what is left, 3 sold less 1 returned, rather than the whole line. One
        // more press leaves the 2 in place and puts up the notice.
        vm.setChecked(0, true);
        QCOMPARE(vm.quantityAt(0), qint64(2));
        vm.increase(0);
        QCOMPARE(vm.quantityAt(0), qint64(2));
        QCOMPARE(notices().text(), QStringLiteral("Only 2 of %1 is left to return.").arg(back.productName));
        QCOMPARE(notices().kind(), NoticeCenter::Red);

        // A new localId makes this another return of one piece instead of overwriting r1; the
        // three records counted below rely on it. The open dialog must lower its chosen 2 to 1 as
        // soon as the return is saved, and the third return leaves nothing to choose.
        before.localId = QStringLiteral("r2");
        services().localSales()->saveReturn(before);
        QCOMPARE(vm.quantityAt(0), qint64(1));
        before.localId = QStringLiteral("r3");
        services().localSales()->saveReturn(before);
        QCOMPARE(vm.quantityAt(0), qint64(0));
        QVERIFY(!vm.lines().first().toMap().value("checkable").toBool());
        QVERIFY(!vm.canConfirm());
        QCOMPARE(services().store()->box(BoxNames::saleReturns).length(), 3);

        SalesHistoryViewModel history;
        history.setServices(&services());
        // The sale is stored only now: loadSale() worked from the object in hand, whereas
        // details() looks it up by its localId. The three returns of one piece add up to "3
        // returned".
        services().localSales()->saveSale(s);
        QCOMPARE(history.details(s.localId).value("items").toList().first().toMap().value("returnedText").toString(),
                 QStringLiteral("3 returned"));
    }

    void returnTitles_data()
    {
        QTest::addColumn<QString>("localId");
        QTest::addColumn<QString>("invoiceNo");
        QTest::addColumn<QString>("title");
        // An invoice number wins over the local id. Without one the title takes up to eight
        // characters of the id, so a shorter or empty id must pass through as it is.
        QTest::newRow("invoice") << "abcdef123456" << "INV-9" << "Return Items - INV-9";
        QTest::newRow("short id") << "abc" << "" << "Return Items - abc";
        QTest::newRow("found by invoice") << "" << "" << "Return Items - ";
    }
    void returnTitles()
    {
        QFETCH(QString, localId);
        QFETCH(QString, invoiceNo);
        Sale s;
        s.localId = localId;
        if (!invoiceNo.isEmpty())
            s.invoiceNo = invoiceNo;
        ReturnItemsViewModel vm;
        // No services are set here, so loadSale() and title() have to work without them.
        vm.loadSale(s);
        QTEST(vm.title(), "title");
    }

    // Found, unknown and a server that fails: only a found sale leaves the lookup.
    void invoiceLookupAgainstTheServer()
    {
        // Drops the offline terminal before the window starts its own. From here on services() and
        // notices() of this class must not be used, as m_t is empty.
        m_t.reset();
        AppWindow w;
        QVERIFY(w.startTerminal(AppWindow::LoggedIn));
        AppServices &s = w.services();
        const QList<Product> products = s.localProducts()->getProducts().toList();
        // The sale below is built from the first product, and first() must not be called on an
        // empty list.
        QVERIFY(!products.isEmpty());
        Sale made;
        made.localId = newUuidV4();
        made.transactionDate = QDateTime::currentDateTime();
        SaleItem line;
        line.productId = products.first().id;
        line.variationId = products.first().variationId;
        line.productName = products.first().name;
        line.quantity = 1;
        line.unitPrice = 10;
        line.lineTotal = 10;
        made.products = {line};
        made.finalTotal = 10;
        s.localSales()->saveSale(made);
        // The server can find the sale only after it is uploaded, so the lookups wait for the
        // sync.
        test::await(s.sales()->syncUnsyncedSales());
        QVERIFY(s.localSales()->getSale(made.localId)->isSynced);

        ReturnSaleViewModel vm;
        vm.setServices(&s);
        QSignalSpy found(&vm, &ReturnSaleViewModel::found);
        // Watches all four lookups, so the single navigation counted at the end also shows that
        // the earlier ones opened nothing.
        QSignalSpy navigation(s.navigator(), &Navigator::navigationRequested);

        vm.setInvoiceText(QStringLiteral("   "));
        vm.lookup();
        QVERIFY(!vm.busy()); // nothing to look up

        vm.setInvoiceText(QStringLiteral("NOSUCH99"));
        vm.lookup();
        QTRY_COMPARE(w.notices().text(), QStringLiteral("Sale not found. Please check the invoice number."));
        QVERIFY(!vm.busy());
        QCOMPARE(found.count(), 0);

        // The failing request ends in the same text as the unknown number, so the old notice has
        // to go first or the next check could pass on it.
        w.notices().dismiss();
        // Fails one GET and no more, which leaves the last lookup to succeed. The number typed
        // belongs to a stored sale, so "not found" here comes from the fault.
        w.sim().injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/sell"), 500).times(1).forMethod("GET"));
        vm.setInvoiceText(made.localId.left(8).toUpper());
        vm.lookup();
        QVERIFY(vm.busy());
        // The notice is compared without a further wait, so it must be up by the time busy() turns
        // false.
        QTRY_VERIFY(!vm.busy());
        QCOMPARE(w.notices().text(), QStringLiteral("Sale not found. Please check the invoice number."));
        QCOMPARE(found.count(), 0);

        // Spaces around the number are to be ignored, and the first eight characters of the local
        // id are enough to find the sale.
        vm.setInvoiceText(QStringLiteral(" ") + made.localId.left(8).toLower() + QStringLiteral(" "));
        vm.lookup();
        QTRY_COMPARE(found.count(), 1);
        QCOMPARE(navigation.count(), 1);
        QCOMPARE(navigation.first().at(0).toString(), QStringLiteral("returnItems"));
        // The page gets the whole sale as a value in its parameters, under the key "sale", rather
        // than an id to look up.
        const Sale handed = navigation.first().at(1).toMap().value(QStringLiteral("sale")).value<Sale>();
        QCOMPARE(handed.products.size(), 1);
        QVERIFY(handed.isSynced);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it; without
// that include its meta-object code would be missing at link time.
BRIMTEL_REGISTER_TEST(TestHistoryViewModels)
#include "tst_historyviewmodels.moc"
