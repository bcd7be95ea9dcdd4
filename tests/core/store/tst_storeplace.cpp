#include "localdata/localdatapurge.h"
#include "common/apperror.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storeplace.h"
#include "store/storesetup.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The first start of this version moves the boxes out of the documents folder into the
// program's own, all or nothing.
class TestStorePlace : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }
    QString data() const { return m_home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/boxes")); }

    static Sale pending(const QString &id, double total)
    {
        Sale s;
        s.localId = id;
        s.transactionDate = QDateTime(QDate(2026, 12, 1), QTime(9, 30));
        s.finalTotal = total;
        return s;
    }
    // A profile of the older version: pending and uploaded sales, a catalogue, sales set aside
    // for another business, beside the user's own files.
    void olderProfile()
    {
        QVERIFY(QDir().mkpath(documents()));
        RecordStore store(documents());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        for (int i = 0; i < 50; ++i)
            store.box(BoxNames::sales).putRecord(QStringLiteral("p%1").arg(i), pending(QStringLiteral("p%1").arg(i), 100 + i));
        Sale uploaded = pending(QStringLiteral("u1"), 7);
        uploaded.isSynced = true;
        uploaded.serverId = 99;
        store.box(BoxNames::sales).putRecord(uploaded.localId, uploaded);
        Product soap;
        soap.id = 5;
        soap.name = QStringLiteral("Soap");
        store.box(BoxNames::products).addRecord(soap);
        store.box(LocalDataPurge::heldSalesBoxName()).putRecord(QStringLiteral("2:h1"), pending(QStringLiteral("h1"), 5));
        QFile own(documents() + QStringLiteral("/shopping list.txt"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("bread\n");
        QFile receipt(documents() + QStringLiteral("/receipt_p1.pdf"));
        QVERIFY(receipt.open(QIODevice::WriteOnly));
    }
    static QStringList boxFiles(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.box"), QStringLiteral("*.boxc"), QStringLiteral("*.lock")}, QDir::Files);
    }

private slots:
    void init() { QVERIFY(m_home.isValid()); }
    void cleanup()
    {
        QDir(documents()).removeRecursively();
        QDir(m_home.filePath(QStringLiteral(".local"))).removeRecursively();
    }

    void upgradeKeepsEveryPendingSale()
    {
        olderProfile();
        QCOMPARE(StorePlace::moveFromOlderVersion(documents(), data()), int(StoreSetup::boxNames().size()) + 1); // and the held sales
        QVERIFY(boxFiles(documents()).isEmpty());
        // The user's files and saved receipts stay where the user looks for them.
        QVERIFY(QFileInfo::exists(documents() + QStringLiteral("/shopping list.txt")));
        QVERIFY(QFileInfo::exists(documents() + QStringLiteral("/receipt_p1.pdf")));
        QVERIFY(!QFileInfo::exists(data() + QStringLiteral(".moving")));
        QCOMPARE(QFile::permissions(data() + QStringLiteral("/sales_box.box")) & 0x0077, QFileDevice::Permissions());

        RecordStore store(data());
        StoreSetup(store).init();
        LocalDataPurge purge(store);
        const QList<Sale> sales = store.box(BoxNames::sales).values<Sale>();
        QCOMPARE(sales.size(), 51);
        int unsynced = 0;
        double total = 0;
        for (const Sale &s : sales) {
            unsynced += s.isSynced ? 0 : 1;
            total += s.isSynced ? 0 : s.finalTotal;
        }
        QCOMPARE(unsynced, 50);
        QCOMPARE(total, 50 * 100 + 49 * 50 / 2.0); // 100 + 101 + ... + 149
        QCOMPARE(store.box(BoxNames::products).length(), 1);
        QCOMPARE(purge.heldSalesCount(), 1);

        // Once moved, later starts leave everything where it is.
        QCOMPARE(StorePlace::moveFromOlderVersion(documents(), data()), 0);
    }

    // A move cut short (the copy half done) is started again and loses nothing.
    void anInterruptedMoveStartsAgain()
    {
        olderProfile();
        QVERIFY(QDir().mkpath(data() + QStringLiteral(".moving")));
        QFile half(data() + QStringLiteral(".moving/sales_box.box"));
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write("cut");
        half.close();

        QCOMPARE(StorePlace::moveFromOlderVersion(documents(), data()), int(StoreSetup::boxNames().size()) + 1); // and the held sales
        RecordStore store(data());
        StoreSetup(store).init();
        QCOMPARE(store.box(BoxNames::sales).length(), 51);
    }

    // The older version still running, or a folder that cannot be made: no move, no loss.
    void aRefusedMoveLeavesTheOldBoxes_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("older terminal still running") << true;
        QTest::newRow("destination cannot be made") << false;
    }
    void aRefusedMoveLeavesTheOldBoxes()
    {
        QFETCH(bool, locked);
        olderProfile();
        const QStringList before = boxFiles(documents());
        std::unique_ptr<RecordStore> running;
        QString to = data();
        if (locked) {
            running = std::make_unique<RecordStore>(documents());
            StoreSetup(*running).init();
        } else {
            QFile blocker(m_home.filePath(QStringLiteral("blocker")));
            QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where a folder must go
            to = blocker.fileName() + QStringLiteral("/boxes");
        }
        try {
            StorePlace::moveFromOlderVersion(documents(), to);
            QFAIL("the move went ahead");
        } catch (const AppError &e) {
            if (locked)
                QVERIFY2(e.message().contains(QStringLiteral("Close the other Brimtel POS")), qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(to));
        running.reset();
        QCOMPARE(boxFiles(documents()), before);
        RecordStore store(documents());
        StoreSetup(store).init();
        QCOMPARE(store.box(BoxNames::sales).length(), 51);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestStorePlace)
#include "tst_storeplace.moc"
