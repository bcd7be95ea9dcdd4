#pragma once

#include "store/boxkey.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <vector>

class Box;

// What the screens ask of every stored sale, kept beside sales_box: the few fields they need,
// read straight from the stored bytes at start and followed through the box's change notices.
// The dashboard, the sales history and the register figures come from here, so none of them
// decodes every sale per redraw or keystroke.
struct SaleSummary
{
    QString localId;
    qint64 transactionMs = 0; // the transaction date as stored (milliseconds since the epoch)
    double finalTotal = 0;
    double cashTaken = 0; // the cash payments ("cash" in any letter case) less the change given
    std::optional<qint64> contactId;
    int itemCount = 0;
    bool isSynced = false;

    QDateTime transactionDate() const { return QDateTime::fromMSecsSinceEpoch(transactionMs); }
};

enum class SaleFilter { All, Synced, Unsynced };

class SalesProjection : public QObject
{
    Q_OBJECT
public:
    explicit SalesProjection(Box &sales, QObject *parent = nullptr);
    ~SalesProjection() override;

    const Box *box() const;

    int count() const { return int(m_byKey.size()); }
    int syncedCount() const { return count() - unsyncedCount(); }
    int unsyncedCount() const { return m_unsynced; }
    // The sum of finalTotal over every stored sale.
    double revenue() const;
    // The sum of finalTotal over the sales dated on this local calendar day.
    double totalOn(QDate day) const;

    struct Totals
    {
        int count = 0;
        double sales = 0; // finalTotal
        double cash = 0;  // cash payments
    };
    // Over the sales dated strictly after `from` (a shift's figures).
    Totals totalsAfter(const QDateTime &from) const;
    // The keys of the sales dated strictly between the two times, oldest first.
    QList<BoxKey> keysBetween(const QDateTime &from, const QDateTime &to) const;
    // The keys of the sales not yet uploaded, in key order.
    QList<BoxKey> unsyncedKeys() const;
    // The sales that pass the filter and the search (a part of the localId, or of the contact
    // id's digits, in any letter case), newest first.
    QList<SaleSummary> newestFirst(SaleFilter filter = SaleFilter::All, const QString &search = QString()) const;
    std::optional<SaleSummary> summary(const BoxKey &key) const;
    // Every sale's summary with its key, in key order.
    template <class F>
    void forEachSummary(F &&f) const
    {
        for (quint32 at : m_byKey)
            f(m_slots[at].key, summaryOf(m_slots[at]));
    }

signals:
    // After the stored sales changed, once the figures follow.
    void changed();

private:
    struct Facts
    {
        qint64 ms = 0;
        double total = 0;
        double cash = 0;
        qint64 contact = 0;
        qint32 items = 0;
        bool hasContact = false;
        bool synced = false;
        bool gone = false; // the slot's sale was deleted; in the padding, so a slot stays 72 bytes
    };
    struct Slot
    {
        BoxKey key;
        Facts facts;
    };
    // Slots never move while they are listed, so both orders name them by place: 4 bytes a sale
    // in key order and 4 by date, instead of a tree node each.
    // By date (read from the slot), then in the order the sales came in (key order at
    // opening): a sorted vector, as new sales are dated now and land at its end.
    using DateIndex = std::vector<quint32>;

    void load();
    void onChanged(const QList<BoxKey> &keys);
    static std::optional<Facts> read(const char *data, qsizetype size, const Box &box);
    static constexpr qsizetype kDatedChanges = 64;

    void sortByDate();
    // `dated`: the date vector follows at once (else it is sorted again after the batch).
    void insert(const BoxKey &key, const Facts &facts, bool dated);
    void erase(const BoxKey &key, bool dated);
    void count(const Facts &facts, int sign);
    // The place in m_byKey of the key, or the end.
    std::vector<quint32>::const_iterator find(const BoxKey &key) const;
    void dropGoneSlots();
    DateIndex::const_iterator firstAfter(qint64 ms) const;
    qint64 msAt(quint32 slot) const { return m_slots[slot].facts.ms; }
    SaleSummary summaryOf(const Slot &slot) const;
    double sumBetween(qint64 fromExclusive, qint64 toExclusive) const;

    QPointer<Box> m_box;
    std::vector<Slot> m_slots;     // in the order the sales came in
    std::vector<quint32> m_byKey;  // places in m_slots of the live sales, in key order
    size_t m_goneSlots = 0;
    DateIndex m_byDate;
    double m_revenue = 0;
    int m_unsynced = 0;
};
