/*
 * Keeps a small set of facts per stored sale so that totals, lists and searches need not decode
 * the sales. load reads the box once; after that onChanged rereads just the keys named in each
 * notice. m_slots holds the facts, while m_byKey and m_byDate are two sorted orders of places in
 * it, so a change to one has to be matched in the others. The revenue and the unsynced count are
 * running sums, kept by calling count with +1 when facts come in and -1 when they go.
 */
#include "sales/salesprojection.h"

#include "registers/expectedcash.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordview.h"

#include <algorithm>
#include <cmath>

namespace {

// Running sums drift by a few ulps as sales come and go; a figure that should be nothing must
// read as 0.00, never as -0.00.
double settled(double value)
{
    return std::abs(value) < 1e-6 ? 0.0 : value;
}

// Works on the stored bytes without building a string: the length must be 4, then each ASCII
// capital is lowered by adding 32, so "CASH" and "Cash" both match.
bool isCash(const std::pair<const char *, qsizetype> &method)
{
    static constexpr char kCash[] = "cash";
    if (method.second != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const char c = method.first[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != kCash[i])
            return false;
    }
    return true;
}

qint64 msOf(const QDateTime &t)
{
    return t.toMSecsSinceEpoch();
}

} // namespace

SalesProjection::SalesProjection(Box &sales, QObject *parent) : QObject(parent), m_box(&sales)
{
    load();
    connect(&sales, &Box::changed, this, &SalesProjection::onChanged);
}

SalesProjection::~SalesProjection() = default;

const Box *SalesProjection::box() const
{
    return m_box.data();
}

std::optional<SalesProjection::Facts> SalesProjection::read(const char *data, qsizetype size, const Box &box)
{
    const auto sale = RecordView::of(data, size, box.registry(), RecordTypeId<Sale>::value);
    // A record that cannot be viewed, or has no date, yields no facts and is left out of every
    // count and sum. Other missing fields fall back: no total reads as 0, no sync flag as
    // unsynced.
    if (!sale)
        return std::nullopt;
    Facts f;
    const auto date = sale->dateTime(fieldNo(&Sale::transactionDate));
    if (!date)
        return std::nullopt;
    f.ms = date->msSinceEpoch;
    f.total = sale->real(fieldNo(&Sale::finalTotal)).value_or(0);
    f.synced = sale->boolean(fieldNo(&Sale::isSynced)).value_or(false);
    if (const auto contact = sale->wholeNumber(fieldNo(&Sale::contactId))) {
        f.hasContact = true;
        f.contact = *contact;
    }
    f.items = qint32(sale->listSize(fieldNo(&Sale::products)).value_or(0));
    double cash = 0;
    double paid = 0;
    sale->forEachRecord(fieldNo(&Sale::payments), RecordTypeId<SalePayment>::value, [&](const RecordView &payment) {
        const auto method = payment.textBytes(fieldNo(&SalePayment::method));
        const double amount = payment.real(fieldNo(&SalePayment::amount)).value_or(0);
        paid += amount;
        if (method && isCash(*method))
            cash += amount;
    });
    // Payments of every method go into paid, since the change can only be told by comparing all
    // that was paid with the total.
    f.cash = cashKept(cash, paid, f.total).toReal();
    return f;
}

void SalesProjection::load()
{
    m_slots.reserve(size_t(m_box->length()));
    m_byKey.reserve(size_t(m_box->length()));
    m_box->forEachEncoded([this](const BoxKey &key, const char *data, qsizetype size) {
        if (const auto facts = read(data, size, *m_box)) {
            // Places are appended in the order the box hands out its records; find's binary search
            // relies on that being key order.
            m_byKey.push_back(quint32(m_slots.size()));
            m_slots.push_back(Slot{key, *facts});
            count(*facts, 1);
        }
    });
    sortByDate();
}

void SalesProjection::sortByDate()
{
    m_byDate.clear();
    m_byDate.reserve(m_byKey.size());
    for (quint32 at : m_byKey)
        m_byDate.push_back(at);
    // Stable: sales of the same moment stay in key order, as later ones go after them.
    std::stable_sort(m_byDate.begin(), m_byDate.end(), [this](quint32 a, quint32 b) { return msAt(a) < msAt(b); });
}

void SalesProjection::count(const Facts &facts, int sign)
{
    // Facts must be taken out with the same values they were put in with, so call this with -1
    // before changing a slot's total or synced flag.
    m_revenue += sign * facts.total;
    if (!facts.synced)
        m_unsynced += sign;
}

SalesProjection::DateIndex::const_iterator SalesProjection::firstAfter(qint64 ms) const
{
    // The first sale strictly later than ms. Inserting here puts a sale behind those of the same
    // moment, and passing ms - 1 gives the first sale at ms or later.
    return std::upper_bound(m_byDate.begin(), m_byDate.end(), ms, [this](qint64 v, quint32 at) { return v < msAt(at); });
}

std::vector<quint32>::const_iterator SalesProjection::find(const BoxKey &key) const
{
    const auto it = std::lower_bound(m_byKey.cbegin(), m_byKey.cend(), key,
                                     [this](quint32 at, const BoxKey &wanted) { return m_slots[at].key < wanted; });
    return it != m_byKey.cend() && m_slots[*it].key == key ? it : m_byKey.cend();
}

void SalesProjection::insert(const BoxKey &key, const Facts &facts, bool dated)
{
    const quint32 at = quint32(m_slots.size());
    m_slots.push_back(Slot{key, facts});
    const auto place = std::lower_bound(m_byKey.begin(), m_byKey.end(), key,
                                        [this](quint32 i, const BoxKey &wanted) { return m_slots[i].key < wanted; });
    m_byKey.insert(place, at);
    if (dated)
        m_byDate.insert(firstAfter(facts.ms), at);
    count(facts, 1);
}

void SalesProjection::erase(const BoxKey &key, bool dated)
{
    const auto it = find(key);
    if (it == m_byKey.cend())
        return;
    const quint32 at = *it;
    Slot &slot = m_slots[at];
    if (dated) {
        // Starts at the first sale of the same millisecond and steps on until the entry for this
        // very slot, as several sales can share a date.
        auto d = firstAfter(slot.facts.ms - 1);
        while (d != m_byDate.end() && *d != at)
            ++d;
        if (d != m_byDate.end())
            m_byDate.erase(d);
    }
    count(slot.facts, -1);
    slot.facts.gone = true;
    // Cleared only after find has run, because the search compares the keys in the slots; the
    // entry leaves m_byKey on the next line.
    slot.key = BoxKey(quint32(0)); // its text is not kept for nothing
    m_byKey.erase(it);
    ++m_goneSlots;
}

// With 1,500 slots it takes 1,024 gone ones to start, with 4,000 it takes 2,000.
void SalesProjection::dropGoneSlots()
{
    // Only once most slots are gone (sales deleted in bulk): places change here, so both
    // orders are renumbered.
    if (m_goneSlots < 1024 || m_goneSlots < m_slots.size() / 2)
        return;
    // Maps old places to new: for slots A, gone, C the live ones become 0 and 1. The entry of a
    // gone slot stays 0 and is not read, as neither order lists it by now.
    std::vector<quint32> renumbered(m_slots.size());
    std::vector<Slot> kept;
    kept.reserve(m_slots.size() - m_goneSlots);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].facts.gone)
            continue;
        renumbered[i] = quint32(kept.size());
        kept.push_back(std::move(m_slots[i]));
    }
    m_slots = std::move(kept);
    for (quint32 &at : m_byKey)
        at = renumbered[at];
    for (quint32 &at : m_byDate)
        at = renumbered[at];
    m_goneSlots = 0;
}

void SalesProjection::onChanged(const QList<BoxKey> &keys)
{
    if (!m_box)
        return;
    // Each move in the date vector shifts its tail: many changes at once (a box cleared, a
    // batch written) sort it again instead, once.
    const bool dated = keys.size() <= kDatedChanges;
    for (const BoxKey &key : keys) {
        // A deleted sale has no bytes, so it gets no facts and is only erased below.
        const auto bytes = m_box->encoded(key);
        const auto facts = bytes ? read(bytes->first, bytes->second, *m_box) : std::nullopt;
        const auto it = find(key);
        // Same date (an upload marking the sale synced): the facts change where they stand.
        if (facts && it != m_byKey.cend() && m_slots[*it].facts.ms == facts->ms) {
            Facts &held = m_slots[*it].facts;
            // The old facts leave the sums before they are overwritten.
            count(held, -1);
            held = *facts;
            count(*facts, 1);
            continue;
        }
        // Reached by new, deleted and redated sales; erase does nothing for an unknown key. A
        // redated sale gets a fresh slot at the end and its old one counts as gone.
        erase(key, dated);
        if (facts)
            insert(key, *facts, dated);
    }
    // Must come before dropGoneSlots: after a large batch m_byDate still lists gone slots and
    // lacks the new ones until it is rebuilt from m_byKey.
    if (!dated)
        sortByDate();
    if (m_byKey.empty()) {
        // Start again from an exact zero once nothing is left.
        m_revenue = 0;
        m_slots = std::vector<Slot>();
        m_byDate = DateIndex();
        m_goneSlots = 0;
    }
    dropGoneSlots();
    emit changed();
}

double SalesProjection::revenue() const
{
    return settled(m_revenue);
}

double SalesProjection::sumBetween(qint64 fromExclusive, qint64 toExclusive) const
{
    double sum = 0;
    for (auto it = firstAfter(fromExclusive); it != m_byDate.end() && msAt(*it) < toExclusive; ++it)
        sum += m_slots[*it].facts.total;
    return settled(sum);
}

double SalesProjection::totalOn(QDate day) const
{
    // The day ends at the next day's start, not 24 hours on, so days of 23 or 25 hours at a clock
    // change come out right. The lower bound is exclusive, hence start - 1, which keeps a sale
    // made exactly at midnight.
    const qint64 start = msOf(day.startOfDay());
    const qint64 end = msOf(day.addDays(1).startOfDay());
    return sumBetween(start - 1, end);
}

SalesProjection::Totals SalesProjection::totalsAfter(const QDateTime &from) const
{
    Totals t;
    for (auto it = firstAfter(msOf(from)); it != m_byDate.end(); ++it) {
        ++t.count;
        t.sales += m_slots[*it].facts.total;
        t.cash += m_slots[*it].facts.cash;
    }
    return t;
}

QList<BoxKey> SalesProjection::keysBetween(const QDateTime &from, const QDateTime &to) const
{
    QList<BoxKey> out;
    const qint64 end = msOf(to);
    for (auto it = firstAfter(msOf(from)); it != m_byDate.end() && msAt(*it) < end; ++it)
        out.append(m_slots[*it].key);
    return out;
}

QList<BoxKey> SalesProjection::unsyncedKeys() const
{
    QList<BoxKey> out;
    out.reserve(m_unsynced);
    for (quint32 at : m_byKey) {
        if (!m_slots[at].facts.synced)
            out.append(m_slots[at].key);
    }
    return out;
}

SaleSummary SalesProjection::summaryOf(const Slot &slot) const
{
    const Facts &f = slot.facts;
    SaleSummary s;
    s.localId = slot.key.toString();
    s.transactionMs = f.ms;
    s.finalTotal = f.total;
    s.cashTaken = f.cash;
    if (f.hasContact)
        s.contactId = f.contact;
    s.itemCount = f.items;
    s.isSynced = f.synced;
    return s;
}

std::optional<SaleSummary> SalesProjection::summary(const BoxKey &key) const
{
    const auto it = find(key);
    if (it == m_byKey.cend())
        return std::nullopt;
    return summaryOf(m_slots[*it]);
}

QList<SaleSummary> SalesProjection::newestFirst(SaleFilter filter, const QString &search) const
{
    const QString needle = search.toLower();
    QList<SaleSummary> out;
    // Walking the date order backwards also puts the later arrival first among sales of the same
    // moment.
    for (auto it = m_byDate.rbegin(); it != m_byDate.rend(); ++it) {
        const Slot &slot = m_slots[*it];
        const Facts &f = slot.facts;
        if ((filter == SaleFilter::Synced && !f.synced) || (filter == SaleFilter::Unsynced && f.synced))
            continue;
        if (!needle.isEmpty()) {
            const bool byId = slot.key.toString().toLower().contains(needle);
            // Any run of digits matches: a search for 12 finds contact 312.
            const bool byContact = f.hasContact && QString::number(f.contact).contains(needle);
            if (!byId && !byContact)
                continue;
        }
        out.append(summaryOf(slot));
    }
    return out;
}
