#pragma once

#include "store/boxkey.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <set>
#include <vector>

class Box;
class RecordStore;
class SalesProjection;
struct Sale;
struct SaleSummary;

// What the sales history and the register closing read of every stored sale, kept up to date
// from sales_box's change notices. Filled from the sales figures kept beside the box (never by
// decoding the sales), and each change after that costs only the keys it names. The entries
// are held newest first, so a search never sorts, and the counts of the filter chips are
// running counts.
class SalesIndex : public QObject
{
    Q_OBJECT
public:
    enum class Filter { All, Synced, Unsynced };

    struct Entry
    {
        BoxKey key{QString()};
        qint64 when = 0; // transactionDate, ms since the epoch (cheap to compare)
        double total = 0;
        double cash = 0; // the payments made in cash
        bool synced = false;
        QString idLower;  // localId, lower case
        QString contact;  // contactId in decimal digits, empty when none
    };

    // The cash side of a shift: the sales made strictly after its opening.
    struct ShiftCash
    {
        double totalSales = 0;
        double cashTaken = 0;
    };

    // `figures`: the figures kept beside the store's sales_box (the sales service's); the index
    // keeps its own when none is given.
    explicit SalesIndex(RecordStore &store, const SalesProjection *figures = nullptr, QObject *parent = nullptr);
    ~SalesIndex() override;

    int allCount() const { return int(m_entries.size()); }
    int syncedCount() const { return m_synced; }
    int unsyncedCount() const { return allCount() - m_synced; }

    // The keys of the sales that pass the filter and the search, newest first.
    std::vector<BoxKey> find(Filter filter, const QString &search) const;
    ShiftCash shiftCashAfter(const QDateTime &openedAt) const;

    // The entry of one sale, as the index holds it.
    static Entry entryOf(const BoxKey &key, const SaleSummary &sale);
    // The same figures worked out over decoded sales: the plain way the index must agree with.
    static ShiftCash shiftCashOf(const QDateTime &openedAt, const QList<Sale> &sales);

signals:
    // After every change of a stored sale.
    void changed();

private:
    // Newest first; sales of the same time by key, so the order is stable.
    struct Newer
    {
        bool operator()(const Entry *a, const Entry *b) const
        {
            if (a->when != b->when)
                return a->when > b->when;
            return a->key < b->key;
        }
    };

    void load();
    void onSalesChanged(const QList<BoxKey> &keys);
    void insert(Entry entry);
    void erase(const BoxKey &key);

    // The search's copy of the entries, newest first and side by side in memory: every id and
    // contact joined in one text, so a keystroke is one pass over contiguous memory instead of a
    // walk through the tree's nodes. Built at the first search after a change.
    struct Flat
    {
        QString text;                // per entry: idLower, contact and customer name, each ended by a separator
        std::vector<qsizetype> ends; // where each entry's text ends
        std::vector<BoxKey> keys;
        std::vector<bool> synced;
    };
    const Flat &flat() const;

    QPointer<Box> m_sales;
    QPointer<Box> m_customers;
    std::unique_ptr<SalesProjection> m_ownFigures;
    const SalesProjection *m_figures = nullptr;
    mutable Flat m_flat;
    mutable bool m_flatStale = true;
    std::map<BoxKey, Entry> m_entries;
    std::set<const Entry *, Newer> m_byTime;
    int m_synced = 0;
};
