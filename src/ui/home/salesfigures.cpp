/*
 * Answers the dashboard's questions from the sales projection and the products box, and merges the
 * change signals of both into one. Neither source is owned: both are held by guarded pointers, and
 * a figure reads as zero once its source has been destroyed.
 */
#include "salesfigures.h"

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
    return m_sales ? m_sales->unsyncedCount() : 0;
}

double SalesFigures::cumulativeRevenue() const
{
    return m_sales ? m_sales->revenue() : 0.0;
}

double SalesFigures::salesOn(QDate day) const
{
    return m_sales ? m_sales->totalOn(day) : 0.0;
}

int SalesFigures::productCount() const
{
    return m_products ? m_products->length() : 0;
}
