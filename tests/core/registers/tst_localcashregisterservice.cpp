/*
 * Tests a cash register service through one shift's life: opened, closed, then marked as synced.
 * Each test builds its own store, clock and id source, calls the service, and checks both what it
 * returns and the record left in the box. Opening and closing throw an AppError until init() has
 * run, and at most one register may be open at a time. Refusals are compared by message text.
 */
#include "common/apperror.h"
#include "registers/localcashregisterservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The lambdas capture this, so moving now between calls moves the service's clock, and a copied
// Fixture would still read the original. service is declared last because its initialiser needs
// fx.
struct Fixture
{
    StoreFixture fx;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    int ids = 0;
    LocalCashRegisterService service{fx.store(), [this] { return now; },
                                     [this] { return QStringLiteral("reg-%1").arg(++ids); }};
};

// Returns an empty string when no AppError is thrown, so a call that wrongly succeeds shows up as
// a message mismatch. Other exception types pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}
}

class TestLocalCashRegisterService : public QObject
{
    Q_OBJECT
private slots:
    // Before init() the two reads answer with nothing, opening and closing throw, and markAsSynced
    // returns quietly.
    void refusesBeforeInit()
    {
        Fixture f;
        QCOMPARE(f.service.activeRegister(), std::nullopt);
        QCOMPARE(f.service.getUnsyncedRegisters(), QList<CashRegister>());
        QCOMPARE(errorOf([&] { f.service.openRegister(100); }), QStringLiteral("Register service not initialized."));
        QCOMPARE(errorOf([&] { f.service.closeRegister(std::nullopt, 1, 1); }),
                 QStringLiteral("Register service not initialized."));
        f.service.markAsSynced(QStringLiteral("reg-1")); // nothing to do, no failure
    }

    void oneShiftFromOpenToSynced()
    {
        Fixture f;
        f.service.init();
        // The count rises only on a stored change: 1 after opening, 2 after closing, 3 after
        // syncing. The refused calls and the unknown id leave it alone.
        QSignalSpy spy(&f.service, &LocalCashRegisterService::changed);
        QCOMPARE(errorOf([&] { f.service.closeRegister(std::nullopt, 1, 1); }), QStringLiteral("No open register found."));

        const CashRegister opened = f.service.openRegister(250.5);
        QCOMPARE(opened.id, QStringLiteral("reg-1"));
        QCOMPARE(opened.status, QStringLiteral("open"));
        QCOMPARE(opened.openedAt, f.now);
        QCOMPARE(opened.openingAmount, 250.5);
        QCOMPARE(spy.count(), 1);

        QCOMPARE(errorOf([&] { f.service.openRegister(10); }), QStringLiteral("A register is already open."));
        QCOMPARE(f.fx.box(BoxNames::cashRegisters).length(), 1);
        QCOMPARE(f.service.getUnsyncedRegisters().size(), 1); // the open one counts

        f.now = f.now.addSecs(8 * 3600);
        f.service.closeRegister(QStringLiteral("short by 50"), 1200, 1250);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(f.service.activeRegister(), std::nullopt);
        // Read from the box, since a closed register is no longer the active one.
        const CashRegister closed = *f.fx.box(BoxNames::cashRegisters).get<CashRegister>(QStringLiteral("reg-1"));
        QCOMPARE(closed.status, QStringLiteral("closed"));
        QCOMPARE(closed.closedAt, f.now);
        QCOMPARE(closed.closingAmount, 1200.0);
        QCOMPARE(closed.expectedAmount, 1250.0);
        QCOMPARE(closed.closingNote, QStringLiteral("short by 50"));
        QCOMPARE(closed.openingAmount, 250.5);
        QVERIFY(!closed.isSynced);

        f.service.markAsSynced(QStringLiteral("unknown"));
        QCOMPARE(spy.count(), 2);
        f.service.markAsSynced(QStringLiteral("reg-1"));
        QCOMPARE(spy.count(), 3);
        QVERIFY(f.service.getUnsyncedRegisters().isEmpty());
        const CashRegister synced = *f.fx.box(BoxNames::cashRegisters).get<CashRegister>(QStringLiteral("reg-1"));
        QCOMPARE(synced.status, QStringLiteral("closed"));
        QCOMPARE(synced.closingAmount, 1200.0);

        // A new shift may open once the last one is closed.
        QCOMPARE(f.service.openRegister(0).id, QStringLiteral("reg-2"));
    }

    void openShiftSurvivesARestart()
    {
        Fixture f;
        f.service.init();
        f.service.openRegister(75);
        f.fx.reopen();
        // A second service on the reopened store shares no memory with the first, so the open
        // shift must come from the box.
        LocalCashRegisterService again(f.fx.store());
        again.init();
        QCOMPARE(again.activeRegister()->openingAmount, 75.0);
        QCOMPARE(errorOf([&] { again.openRegister(1); }), QStringLiteral("A register is already open."));
    }

    void initOpensAClosedBox()
    {
        Fixture f;
        f.fx.store().closeBox(BoxNames::cashRegisters);
        f.service.init();
        QVERIFY(f.fx.store().isBoxOpen(BoxNames::cashRegisters));
        f.service.openRegister(1);
        QVERIFY(f.service.activeRegister());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLocalCashRegisterService)
#include "tst_localcashregisterservice.moc"
