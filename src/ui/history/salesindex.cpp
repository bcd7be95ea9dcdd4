#include "salesindex.h"

#include "sales/sale.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

SalesIndex::SalesIndex(RecordStore &store, QObject *parent)
    : QObject(parent), m_sales(&store.box(BoxNames::sales))
{
    load();
    connect(m_sales, &Box::changed, this, &SalesIndex::onSalesChanged);
}

SalesIndex::Entry SalesIndex::entryOf(const BoxKey &key, const Sale &sale)
{
    Entry entry;
    entry.key = key;
    entry.when = sale.transactionDate.toMSecsSinceEpoch();
    entry.total = sale.finalTotal;
    entry.synced = sale.isSynced;
    entry.idLower = sale.localId.toLower();
    if (sale.contactId)
        entry.contact = QString::number(*sale.contactId);
    for (const SalePayment &payment : sale.payments) {
        if (payment.method.toLower() == QLatin1String("cash"))
            entry.cash += payment.amount;
    }
    return entry;
}

bool SalesIndex::passes(const Entry &entry, Filter filter, const QString &searchLower)
{
    if (filter == Filter::Synced && !entry.synced)
        return false;
    if (filter == Filter::Unsynced && entry.synced)
        return false;
    if (searchLower.isEmpty())
        return true;
    return entry.idLower.contains(searchLower) || (!entry.contact.isEmpty() && entry.contact.contains(searchLower));
}

SalesIndex::ShiftCash SalesIndex::shiftCashOf(const QDateTime &openedAt, const QList<Sale> &sales)
{
    ShiftCash cash;
    for (const Sale &sale : sales) {
        if (sale.transactionDate <= openedAt)
            continue;
        cash.totalSales += sale.finalTotal;
        for (const SalePayment &payment : sale.payments) {
            if (payment.method.toLower() == QLatin1String("cash"))
                cash.cashTaken += payment.amount;
        }
    }
    return cash;
}

std::vector<BoxKey> SalesIndex::find(Filter filter, const QString &search) const
{
    const QString lower = search.toLower();
    std::vector<BoxKey> keys;
    for (const Entry *entry : m_byTime) {
        if (passes(*entry, filter, lower))
            keys.push_back(entry->key);
    }
    return keys;
}

SalesIndex::ShiftCash SalesIndex::shiftCashAfter(const QDateTime &openedAt) const
{
    // Newest first: the walk stops at the first sale made at or before the opening.
    ShiftCash cash;
    const qint64 opened = openedAt.toMSecsSinceEpoch();
    for (const Entry *entry : m_byTime) {
        if (entry->when <= opened)
            break;
        cash.totalSales += entry->total;
        cash.cashTaken += entry->cash;
    }
    return cash;
}

void SalesIndex::load()
{
    m_sales->forEach([this](const BoxKey &key, const Value &value) {
        if (const Sale *sale = value.recordAs<Sale>())
            insert(entryOf(key, *sale));
    });
}

void SalesIndex::onSalesChanged(const QList<BoxKey> &keys)
{
    for (const BoxKey &key : keys) {
        erase(key);
        const Value *value = m_sales ? m_sales->getValue(key) : nullptr;
        if (const Sale *sale = value ? value->recordAs<Sale>() : nullptr)
            insert(entryOf(key, *sale));
    }
    emit changed();
}

void SalesIndex::insert(Entry entry)
{
    const auto [it, added] = m_entries.emplace(entry.key, std::move(entry));
    if (!added)
        return;
    m_byTime.insert(&it->second);
    if (it->second.synced)
        ++m_synced;
}

void SalesIndex::erase(const BoxKey &key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_byTime.erase(&it->second);
    if (it->second.synced)
        --m_synced;
    m_entries.erase(it);
}
