/*
 * Answers with the dashboard's numbers on demand from the sales projection, the products box and
 * two optional return callbacks, and stores no totals of its own. A change in the projection or
 * the box, or a new pair of callbacks, goes out as the changed signal, after which a reader asks
 * for the numbers again.
 */
#include "salesfigures.h"

#include "common/money.h"
#include "sales/salesprojection.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

SalesFigures::SalesFigures(RecordStore &store, const SalesProjection &sales, QObject *parent)
    : QObject(parent), m_sales(&sales), m_products(&store.box(BoxNames::products))
{
    connect(&sales, &SalesProjection::changed, this, &SalesFigures::changed);
    connect(m_products, &Box::changed, this, &SalesFigures::changed);
}

int SalesFigures::pendingSales() const
{
    // The projection is held by a guarded pointer, so once it is destroyed the answer is 0.
    return m_sales ? m_sales->unsyncedCount() : 0;
}

void SalesFigures::setReturns(Returns returns)
{
    m_returns = std::move(returns);
    emit changed();
}

double SalesFigures::cumulativeRevenue() const
{
    const Money sold = Money::fromReal(m_sales ? m_sales->revenue() : 0.0);
    const Money returned = Money::fromReal(m_returns.total ? m_returns.total() : 0.0);
    return (sold - returned).toReal();
}

double SalesFigures::salesOn(QDate day) const
{
    const Money sold = Money::fromReal(m_sales ? m_sales->totalOn(day) : 0.0);
    const Money returned = Money::fromReal(m_returns.on ? m_returns.on(day) : 0.0);
    return (sold - returned).toReal();
}

int SalesFigures::productCount() const
{
    return m_products ? m_products->length() : 0;
}
