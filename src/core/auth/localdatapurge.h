#pragma once

#include <QList>
#include <QString>
#include <optional>

class Box;
class RecordStore;
struct Sale;

// What login, logout and a change of business do to the local data. The catalogue and the
// customers are emptied and uploaded sales are dropped, but a sale the server has not
// accepted yet is never thrown away: it is set aside for the business it was made for (kept
// in an eleventh box, invisible to the upload paths) and put back into sales_box when that
// business is confirmed again, so it is uploaded by the next pass and never to another
// business. The owner of the sales in sales_box is persisted, so this holds across a restart
// between a logout and the next login. StoreSetup::clearAllBoxes stays the path that
// discards everything (the confirmed cache reset).
class LocalDataPurge
{
public:
    // Opens the held-sales box; StoreSetup::init must have run (record types registered).
    explicit LocalDataPurge(RecordStore &store);

    static QString heldSalesBoxName() { return QStringLiteral("held_sales_box"); }

    // Login, logout, business mismatch: empties products_box, sales_box (keeping nothing the
    // server lacks) and customers_box, in this order. Unsynced sales go aside for their
    // business; when that is unknown (a business without id) they stay in sales_box.
    void purgeKeepingUnsyncedSales();

    // The terminal now works for this business (restored at start or fetched from the
    // server): sales of another business still in sales_box go aside, and sales held for
    // this one come back. None (a business without id) changes nothing.
    void businessConfirmed(std::optional<qint64> businessId);

    // The business the sales in sales_box belong to, when known.
    std::optional<qint64> salesBusinessId() const;
    // Sales set aside, per business id.
    QList<std::pair<qint64, Sale>> heldSales() const;
    int heldSalesCount() const;

private:
    Box &salesBox() const;
    Box &heldBox() const;
    void setAside(std::optional<qint64> owner);
    void restore(qint64 businessId);

    RecordStore &m_store;
};
