/*
 * Saves contacts through LocalCustomerService and reads them back, watching the box underneath for
 * how much was written. A save merges into what is stored: a known id is replaced, a new one
 * added, the rest left alone.
 */
#include "customers/localcustomerservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "support/storefixture.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The contact id is derived from the id, so 10 gives "CO10"; the last three members stay empty.
Contact contact(qint64 id, const QString &name)
{
    return Contact{id, name, QStringLiteral("CO%1").arg(id), QStringLiteral("customer"), std::nullopt, std::nullopt, std::nullopt};
}
}

class TestLocalCustomerService : public QObject
{
    Q_OBJECT
private slots:
    void saveMergesByIdInOneWrite()
    {
        StoreFixture fx;
        Box &box = fx.box(BoxNames::customers);
        LocalCustomerService service(box);
        service.saveCustomers({contact(2, "Bola"), contact(10, "Chi"), contact(1, "Walk-in Customer")});
        // Created after the first save, so the single signal expected below belongs to the second
        // one, which carries two contacts.
        QSignalSpy spy(&box, &Box::changed);
        Contact renamed = contact(2, "Bola Ade");
        renamed.creditLimit = 5000;
        service.saveCustomers({renamed, contact(3, "Dayo")});
        QCOMPARE(spy.count(), 1);

        // Keys are the ids as text, so "10" sorts before "2"; contacts left out stay.
        QCOMPARE(box.keys(), (QList<BoxKey>{"1", "10", "2", "3"}));
        const QList<Contact> all = service.getCustomers();
        QStringList names;
        for (const Contact &c : all)
            names.append(c.name);
        QCOMPARE(names, (QStringList{"Walk-in Customer", "Chi", "Bola Ade", "Dayo"}));
        QCOMPARE(all[2].creditLimit, 5000.0);
    }

    void emptyListChangesNothing()
    {
        StoreFixture fx;
        Box &box = fx.box(BoxNames::customers);
        LocalCustomerService service(box);
        service.saveCustomers({contact(4, "Efe")});
        // The frame count also reveals a rewrite of the same contents, which comparing the
        // contacts would miss.
        const qint64 frames = box.frameCount();
        service.saveCustomers({});
        QCOMPARE(box.frameCount(), frames);
        QCOMPARE(service.getCustomers().size(), 1);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLocalCustomerService)
#include "tst_localcustomerservice.moc"
