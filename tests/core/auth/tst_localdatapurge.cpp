#include "localdata/localdatapurge.h"
#include "sales/salesinflight.h"
#include "support/coro.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/waits.h"

#include <QTemporaryDir>
#include <QTest>

// The purge run by login, logout and a change of business: unsynced sales are kept for the
// business they were made for, across restarts and interrupted moves.
class TestLocalDataPurge : public QObject
{
    Q_OBJECT

    static Sale sale(const QString &id, bool synced)
    {
        Sale s;
        s.localId = id;
        s.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        s.isSynced = synced;
        return s;
    }
    static QStringList ids(Box &box)
    {
        QStringList out;
        for (const Sale &s : box.values<Sale>())
            out.append(s.localId);
        return out;
    }

private slots:
    void ownerUnknownKeepsUnsyncedSalesInPlace()
    {
        QTemporaryDir dir;
        RecordStore store(dir.path());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        Box &sales = store.box(BoxNames::sales);
        sales.putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), false));
        sales.putRecord(QStringLiteral("b"), sale(QStringLiteral("b"), true));
        test::await(purge.purgeKeepingUnsyncedSales());
        QCOMPARE(ids(sales), QStringList{QStringLiteral("a")});
        QCOMPARE(purge.heldSalesCount(), 0);

        test::await(purge.businessConfirmed(std::nullopt)); // a business without id decides nothing
        QVERIFY(!purge.salesBusinessId());
        test::await(purge.businessConfirmed(5)); // the first known business adopts them
        QCOMPARE(purge.salesBusinessId(), std::optional<qint64>(5));
        QCOMPARE(ids(sales), QStringList{QStringLiteral("a")});
    }

    void ownerAndHeldSalesSurviveRestart()
    {
        QTemporaryDir dir;
        {
            RecordStore store(dir.path());
            StoreSetup(store).init();
            LocalDataPurge purge(store);
            test::await(purge.businessConfirmed(5));
            store.box(BoxNames::sales).putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), false));
            test::await(purge.purgeKeepingUnsyncedSales());
            QVERIFY(store.box(BoxNames::sales).isEmpty());
        }
        RecordStore store(dir.path());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        QCOMPARE(purge.salesBusinessId(), std::optional<qint64>(5));
        test::await(purge.businessConfirmed(6));
        QVERIFY(store.box(BoxNames::sales).isEmpty());
        test::await(purge.businessConfirmed(5));
        QCOMPARE(ids(store.box(BoxNames::sales)), QStringList{QStringLiteral("a")});
        QCOMPARE(purge.heldSalesCount(), 0);
    }

    void interruptedMoveLosesNothing()
    {
        QTemporaryDir dir;
        RecordStore store(dir.path());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        test::await(purge.businessConfirmed(5));
        // A crash between copying a sale aside and deleting it left it in both boxes.
        Box &sales = store.box(BoxNames::sales);
        sales.putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), false));
        store.box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("5:a"), sale(QStringLiteral("a"), false));

        test::await(purge.businessConfirmed(5));
        QCOMPARE(ids(sales), QStringList{QStringLiteral("a")});
        QCOMPARE(purge.heldSalesCount(), 0);

        store.box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("5:a"), sale(QStringLiteral("a"), false));
        test::await(purge.businessConfirmed(7)); // moving to another business: one copy aside, none left here
        QVERIFY(sales.isEmpty());
        QCOMPARE(purge.heldSalesCount(), 1);
    }

    // Setting sales aside waits for the sales on their way to the server and starts no new
    // upload meanwhile; a sale the server accepted is dropped like an uploaded one, even when
    // its mark was never written.
    void setAsideWaitsForUploadsUnderWay()
    {
        QTemporaryDir dir;
        RecordStore store(dir.path());
        StoreSetup(store).init();
        SalesInFlight inFlight;
        LocalDataPurge purge(store, &inFlight);
        test::await(purge.businessConfirmed(5));
        Box &sales = store.box(BoxNames::sales);
        for (const char *id : {"accepted", "sending", "waiting"})
            sales.putRecord(QString::fromLatin1(id), sale(QString::fromLatin1(id), false));
        inFlight.accept(SyncMark{QStringLiteral("accepted"), 11, std::nullopt}); // mark not written yet
        SalesInFlight::Claim sending = inFlight.claim(QStringLiteral("sending"));
        QVERIFY(sending);

        QCoro::Task<void> purging = purge.purgeKeepingUnsyncedSales();
        test::letFaultsShow(20);
        QVERIFY(purge.isBusy());
        QCOMPARE(sales.length(), 3); // nothing set aside yet
        QVERIFY(!inFlight.claim(QStringLiteral("waiting"))); // and no upload starts

        // The answer comes: accepted too.
        inFlight.accept(SyncMark{QStringLiteral("sending"), 12, std::nullopt});
        sending.reset();
        test::await(std::move(purging));
        QVERIFY(sales.isEmpty());
        const auto held = purge.heldSales();
        QCOMPARE(held.size(), 1);
        QCOMPARE(held.first().second.localId, QStringLiteral("waiting"));
        QCOMPARE(inFlight.size(), 0);
        QVERIFY(inFlight.claim(QStringLiteral("waiting"))); // uploads go on
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLocalDataPurge)
#include "tst_localdatapurge.moc"
