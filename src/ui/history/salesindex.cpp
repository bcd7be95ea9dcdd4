/*
 * Keeps a small entry for each sale in a map by key, and a set of pointers to those entries sorted
 * newest first; insert and erase change both together with the count of synced sales. A box notice
 * leads to an erase and a fresh insert for each key it names. Searches read a flattened copy,
 * which is marked stale by changes to sales or customers and rebuilt by flat() when next needed.
 * The shift's cash is not taken from the entries but asked of the figures.
 */
#include "salesindex.h"

#include <QHash>
#include <algorithm>

#include "customers/contact.h"
#include "registers/expectedcash.h"
#include "records/storedrecords.h"
#include "sales/sale.h"
#include "sales/salesprojection.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

SalesIndex::SalesIndex(RecordStore &store, const SalesProjection *figures, QObject *parent)
    : QObject(parent), m_sales(&store.box(BoxNames::sales))
{
    // Given figures are used only if they follow the very same box; otherwise the entries and the
    // shift totals could come from different sales.
    if (!figures || figures->box() != m_sales) {
        m_ownFigures = std::make_unique<SalesProjection>(*m_sales);
        figures = m_ownFigures.get();
    }
    m_figures = figures;
    load();
    // Connected after the figures, which therefore follow a change before the index reads them.
    connect(m_sales, &Box::changed, this, &SalesIndex::onSalesChanged);
    // The search finds a sale by its customer's name too: a renamed or new customer is found
    // at the next search.
    if (store.isBoxOpen(BoxNames::customers)) {
        m_customers = &store.box(BoxNames::customers);
        connect(m_customers, &Box::changed, this, [this] {
            // Entries hold the contact's id and not its name, so a customer change leaves them
            // alone and spoils only the joined text.
            m_flatStale = true;
            emit changed();
        });
    }
}

SalesIndex::~SalesIndex() = default;

SalesIndex::Entry SalesIndex::entryOf(const BoxKey &key, const SaleSummary &sale)
{
    Entry entry;
    entry.key = key;
    entry.when = sale.transactionMs;
    entry.total = sale.finalTotal;
    entry.synced = sale.isSynced;
    entry.idLower = sale.localId.toLower();
    if (sale.contactId)
        entry.contact = QString::number(*sale.contactId);
    entry.cash = sale.cashTaken;
    return entry;
}

SalesIndex::ShiftCash SalesIndex::shiftCashOf(const QDateTime &openedAt, const QList<Sale> &sales)
{
    ShiftCash cash;
    for (const Sale &sale : sales) {
        // A sale at the exact moment of opening is left out.
        if (sale.transactionDate <= openedAt)
            continue;
        cash.totalSales += sale.finalTotal;
        double inCash = 0;
        double paid = 0;
        for (const SalePayment &payment : sale.payments) {
            paid += payment.amount;
            // Compared in lower case, so "Cash" and "CASH" both count as cash.
            if (payment.method.toLower() == QLatin1String("cash"))
                inCash += payment.amount;
        }
        cash.cashTaken += cashKept(inCash, paid, sale.finalTotal).toReal();
    }
    return cash;
}

namespace {
// Ends each id and contact in the joined search text; nothing typed into a search holds it.
constexpr QChar kSeparator(u'\0');
} // namespace

const SalesIndex::Flat &SalesIndex::flat() const
{
    if (!m_flatStale)
        return m_flat;
    Flat flat;
    // Customers' names by their id in digits, lower case, as the search compares.
    QHash<QString, QString> names;
    // Put in first, so a stored contact with the same id replaces this name.
    names.insert(QString::number(Contact::walkIn().id), Contact::walkIn().name.toLower());
    if (m_customers) {
        m_customers->forEachRecord<Contact>([&names](const BoxKey &, Contact &&c) {
            names.insert(QString::number(c.id), c.name.toLower());
        });
    }
    qsizetype length = 0;
    // The 3 is for the separators: "ab12", "7" and "ann" take 4 + 1 + 3 + 3 = 11 characters. The
    // text is thus allocated once.
    for (const Entry *entry : m_byTime)
        length += entry->idLower.size() + entry->contact.size() + names.value(entry->contact).size() + 3;
    flat.text.reserve(length);
    flat.ends.reserve(m_byTime.size());
    flat.keys.reserve(m_byTime.size());
    flat.synced.reserve(m_byTime.size());
    for (const Entry *entry : m_byTime) {
        flat.text += entry->idLower;
        flat.text += kSeparator;
        flat.text += entry->contact;
        flat.text += kSeparator;
        if (!entry->contact.isEmpty())
            flat.text += names.value(entry->contact);
        flat.text += kSeparator;
        // The end lies past the last separator and is where the next entry starts: texts of 11 and
        // 9 characters give ends 11 and 20.
        flat.ends.push_back(flat.text.size());
        flat.keys.push_back(entry->key);
        flat.synced.push_back(entry->synced);
    }
    m_flat = std::move(flat);
    m_flatStale = false;
    return m_flat;
}

std::vector<BoxKey> SalesIndex::find(Filter filter, const QString &search) const
{
    const Flat &f = flat();
    const QString lower = search.toLower();
    // For the other two filters the comparison is true for Synced and false for Unsynced, and must
    // equal the entry's flag.
    auto wanted = [&](size_t i) { return filter == Filter::All || (filter == Filter::Synced) == f.synced[i]; };
    std::vector<BoxKey> keys;
    if (lower.isEmpty()) {
        keys.reserve(f.keys.size());
        for (size_t i = 0; i < f.keys.size(); ++i) {
            if (wanted(i))
                keys.push_back(f.keys[i]);
        }
        return keys;
    }
    // No id or contact holds the separator, so such a search matches nothing.
    if (lower.contains(kSeparator))
        return keys;
    // One pass over the joined text; a match names the entry it falls in, and the search goes on
    // from the next entry, so each entry is taken once.
    const QStringView text(f.text);
    qsizetype from = 0;
    auto entry = f.ends.begin();
    while (from < text.size()) {
        const qsizetype at = text.indexOf(lower, from);
        if (at < 0)
            break;
        // Finds the first end greater than the match: with ends 11 and 20, position 10 falls in
        // entry 0 and position 11 in entry 1. The search text has no separator, so a match can't
        // run across two entries. Starting at the current entry skips those already passed.
        entry = std::upper_bound(entry, f.ends.end(), at);
        if (entry == f.ends.end())
            break;
        const size_t i = size_t(entry - f.ends.begin());
        if (wanted(i))
            keys.push_back(f.keys[i]);
        from = *entry;
        ++entry;
    }
    return keys;
}

SalesIndex::ShiftCash SalesIndex::shiftCashAfter(const QDateTime &openedAt) const
{
    const SalesProjection::Totals after = m_figures->totalsAfter(openedAt);
    return ShiftCash{after.sales, after.cash};
}

void SalesIndex::load()
{
    m_figures->forEachSummary([this](const BoxKey &key, const SaleSummary &sale) { insert(entryOf(key, sale)); });
}

void SalesIndex::onSalesChanged(const QList<BoxKey> &keys)
{
    // The set is ordered by time, so an entry can't be altered in place without upsetting that
    // order; it is taken out and put in anew. A key without a summary stays out.
    for (const BoxKey &key : keys) {
        erase(key);
        if (const auto sale = m_figures->summary(key))
            insert(entryOf(key, *sale));
    }
    emit changed();
}

void SalesIndex::insert(Entry entry)
{
    // A key already present keeps its old entry, and the set and count stay as they are.
    const auto [it, added] = m_entries.emplace(entry.key, std::move(entry));
    if (!added)
        return;
    // The address stays good until the entry is erased, because a map never moves its nodes.
    m_byTime.insert(&it->second);
    m_flatStale = true;
    if (it->second.synced)
        ++m_synced;
}

void SalesIndex::erase(const BoxKey &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // Must come before the map's erase: the set finds its place by reading the entry through the
    // pointer, and would otherwise keep a dangling one.
    m_byTime.erase(&it->second);
    m_flatStale = true;
    if (it->second.synced)
        --m_synced;
    m_entries.erase(it);
}
