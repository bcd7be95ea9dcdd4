#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

#include "business/localdataowner.h"
#include "sales/salesinflight.h"

class Box;
class RecordStore;
struct Sale;

// What a change of business does to the local data. The local data belongs to the business,
// not to the cashier: a logout and a login to the same business keep all of it. When the
// terminal is confirmed for another business than the one its data was kept for, the catalogue,
// the customers, the payment accounts and the reference lists are emptied and uploaded sales are
// dropped, but a sale the server has not accepted yet is never thrown away: it is set aside for
// the business it was made for (kept in an eleventh box, invisible to the upload paths) and put
// back into sales_box when that business is confirmed again, so it is uploaded by the next pass
// and never to another business. The owner of the local data is persisted, so this holds across
// a restart between a logout and the next login.
//
// Setting sales aside first waits for the uploads under way (no new one starts meanwhile): a
// sale whose answer is still on its way, or that the server accepted but whose mark is not
// written yet, is uploaded, and setting it aside would send it a second time at the next login.
// The operations run one after another.
class LocalDataPurge : public QObject, public LocalDataOwner
{
    Q_OBJECT
public:
    // Opens the held-sales box; StoreSetup::init must have run (record types registered).
    // `inFlight`: the uploads to wait for; none where nothing uploads (tools).
    explicit LocalDataPurge(RecordStore &store, SalesInFlight *inFlight = nullptr, QObject *parent = nullptr);

    static QString heldSalesBoxName() { return QStringLiteral("held_sales_box"); }

    // Another business: empties products_box, sales_box (keeping nothing the server lacks),
    // customers_box, payment_accounts_box and reference_data_box, in this order. Unsynced
    // sales go aside for their business; when that is unknown (a business without id) they
    // stay in sales_box.
    QCoro::Task<void> purgeKeepingUnsyncedSales() override;

    // The terminal now works for this business (restored at start or fetched from the
    // server). When the local data was kept for another one it is purged first, as above;
    // sales held for this one come back. None (a business without id) changes nothing.
    QCoro::Task<void> businessConfirmed(std::optional<qint64> businessId) override;

    // No sale is claimed for upload while the returned pause lives (none without uploads):
    // a login holds it until its business is confirmed, so no sale reaches the wrong one.
    std::optional<SalesInFlight::Pause> holdUploads();
    // How many purges have run since construction: a login tells by it whether it kept the data.
    quint64 purgeCount() const { return m_purges; }
    // How many times a business with an id was confirmed: a login tells by it whether its
    // business is known.
    quint64 confirmationCount() const { return m_confirmations; }
    // The products box holds a catalogue.
    bool holdsCatalogue() const;

    // The confirmed cache reset: products, customers and every sale, those set aside
    // included. The owner of the local data stays known.
    void discardAllSales();

    // Returns once no operation runs or waits.
    QCoro::Task<void> settled();
    bool isBusy() const { return m_busy || m_waiting > 0; }

    // The business the sales in sales_box belong to, when known.
    std::optional<qint64> salesBusinessId() const;
    // Sales set aside, per business id.
    QList<std::pair<qint64, Sale>> heldSales() const;
    int heldSalesCount() const;

signals:
    void idle();

private:
    QCoro::Task<void> takeTurn();
    void endTurn();
    QCoro::Task<void> waitForUploads();

    Box &salesBox() const;
    Box &heldBox() const;
    void setAside(std::optional<qint64> owner);
    void restore(qint64 businessId);

    RecordStore &m_store;
    void clearBusinessData();

    SalesInFlight *m_inFlight;
    quint64 m_purges = 0;
    quint64 m_confirmations = 0;
    bool m_busy = false;
    int m_waiting = 0;
};
