/*
 * Checks that saving payment accounts replaces the stored list, keeps its order, and works when
 * the box starts out closed.
 */
#include "reference/localaccountservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/storefixture.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
PaymentAccount account(qint64 id, const QString &name)
{
    PaymentAccount a;
    a.id = id;
    a.name = name;
    return a;
}
}

class TestLocalAccountService : public QObject
{
    Q_OBJECT
private slots:
    void saveReplacesInOrder()
    {
        StoreFixture fx;
        LocalAccountService service(fx.store());
        service.saveAccounts({account(5, "Till"), account(3, "Bank")});
        service.saveAccounts({account(9, "POS"), account(7, "Vault")});
        const QList<PaymentAccount> accounts = service.getAccounts();
        QCOMPARE(accounts.size(), 2);
        // The ids run downwards, so a list sorted by id would be noticed.
        QCOMPARE(accounts[0].id, 9);
        QCOMPARE(accounts[1].id, 7);
        // Keys are positions, not account ids, and start at 0 again after the second save, so no
        // old entry remains.
        QCOMPARE(fx.box(BoxNames::paymentAccounts).keys(), (QList<BoxKey>{0, 1}));
        service.saveAccounts({});
        QVERIFY(service.getAccounts().isEmpty());
    }

    void opensTheBoxWhenNeeded()
    {
        QTemporaryDir dir;
        RecordStore store(dir.path());
        StoreSetup(store).init();
        // init() has to run first; closing the box afterwards leaves it to getAccounts() to open
        // it again.
        store.closeBox(BoxNames::paymentAccounts);
        LocalAccountService service(store);
        QVERIFY(service.getAccounts().isEmpty());
        QVERIFY(store.isBoxOpen(BoxNames::paymentAccounts));
        service.saveAccounts({account(1, "Till")});
        QCOMPARE(service.getAccounts().size(), 1);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLocalAccountService)
#include "tst_localaccountservice.moc"
