#include "salesfigures.h"

#include "sales/sale.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <cmath>

namespace {

// Running sums drift by a few ulps as sales come and go; a figure that should be nothing must
// read as 0.00, never as -0.00.
double settled(double value)
{
    return std::abs(value) < 1e-6 ? 0.0 : value;
}

} // namespace

SalesFigures::SalesFigures(RecordStore &store, QObject *parent)
    : QObject(parent), m_sales(&store.box(BoxNames::sales)), m_products(&store.box(BoxNames::products))
{
    loadSales();
    connect(m_sales, &Box::changed, this, &SalesFigures::onSalesChanged);
    connect(m_products, &Box::changed, this, &SalesFigures::changed);
}

double SalesFigures::cumulativeRevenue() const
{
    return settled(m_revenue);
}

double SalesFigures::salesOn(QDate day) const
{
    return settled(m_byDay.value(day, 0.0));
}

int SalesFigures::productCount() const
{
    return m_products ? m_products->length() : 0;
}

void SalesFigures::loadSales()
{
    // Keys come in order, so each insert lands at the end without a search.
    m_sales->forEach([this](const BoxKey &key, const Value &value) {
        const Sale *sale = value.recordAs<Sale>();
        if (!sale)
            return;
        const Entry entry{sale->finalTotal, sale->transactionDate.date(), sale->isSynced};
        m_entries.emplace_hint(m_entries.end(), key, entry);
        add(entry);
    });
}

void SalesFigures::onSalesChanged(const QList<BoxKey> &keys)
{
    for (const BoxKey &key : keys) {
        auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            remove(it->second);
            m_entries.erase(it);
        }
        const Value *value = m_sales->getValue(key);
        const Sale *sale = value ? value->recordAs<Sale>() : nullptr;
        if (sale) {
            const Entry entry{sale->finalTotal, sale->transactionDate.date(), sale->isSynced};
            m_entries.emplace(key, entry);
            add(entry);
        }
    }
    if (m_entries.empty()) {
        // Start again from exact zeros once nothing is left.
        m_byDay.clear();
        m_revenue = 0;
        m_pending = 0;
    }
    emit changed();
}

void SalesFigures::add(const Entry &entry)
{
    m_revenue += entry.total;
    m_byDay[entry.day] += entry.total;
    if (!entry.synced)
        ++m_pending;
}

void SalesFigures::remove(const Entry &entry)
{
    m_revenue -= entry.total;
    auto day = m_byDay.find(entry.day);
    if (day != m_byDay.end())
        *day -= entry.total;
    if (!entry.synced)
        --m_pending;
}
