#include "auth/localdatapurge.h"
#include "store/adapters.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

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
        purge.purgeKeepingUnsyncedSales();
        QCOMPARE(ids(sales), QStringList{QStringLiteral("a")});
        QCOMPARE(purge.heldSalesCount(), 0);

        purge.businessConfirmed(std::nullopt); // a business without id decides nothing
        QVERIFY(!purge.salesBusinessId());
        purge.businessConfirmed(5); // the first known business adopts them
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
            purge.businessConfirmed(5);
            store.box(BoxNames::sales).putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), false));
            purge.purgeKeepingUnsyncedSales();
            QVERIFY(store.box(BoxNames::sales).isEmpty());
        }
        RecordStore store(dir.path());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        QCOMPARE(purge.salesBusinessId(), std::optional<qint64>(5));
        purge.businessConfirmed(6);
        QVERIFY(store.box(BoxNames::sales).isEmpty());
        purge.businessConfirmed(5);
        QCOMPARE(ids(store.box(BoxNames::sales)), QStringList{QStringLiteral("a")});
        QCOMPARE(purge.heldSalesCount(), 0);
    }

    void interruptedMoveLosesNothing()
    {
        QTemporaryDir dir;
        RecordStore store(dir.path());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        purge.businessConfirmed(5);
        // A crash between copying a sale aside and deleting it left it in both boxes.
        Box &sales = store.box(BoxNames::sales);
        sales.putRecord(QStringLiteral("a"), sale(QStringLiteral("a"), false));
        store.box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("5:a"), sale(QStringLiteral("a"), false));

        purge.businessConfirmed(5);
        QCOMPARE(ids(sales), QStringList{QStringLiteral("a")});
        QCOMPARE(purge.heldSalesCount(), 0);

        store.box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("5:a"), sale(QStringLiteral("a"), false));
        purge.businessConfirmed(7); // moving to another business: one copy aside, none left here
        QVERIFY(sales.isEmpty());
        QCOMPARE(purge.heldSalesCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLocalDataPurge)
#include "tst_localdatapurge.moc"
