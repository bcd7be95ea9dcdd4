#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>

class Box;
class RecordStore;
class SalesProjection;

// The dashboard's figures: the sales ones come from the sales projection (kept up to date with
// every write, so the dashboard opens without a scan of the stored sales), the product count
// from products_box.
class SalesFigures : public QObject
{
    Q_OBJECT
public:
    SalesFigures(RecordStore &store, const SalesProjection &sales, QObject *parent = nullptr);

    // What has been returned of the sales, so the figures are net of it: the amount refunded
    // in all and on one local day. Given by the record of local returns (none: nothing taken off).
    struct Returns
    {
        std::function<double()> total;
        std::function<double(QDate)> on;
    };
    void setReturns(Returns returns);
    // The returns' record changed: the figures follow.
    void returnsChanged() { emit changed(); }

    int pendingSales() const;
    // Net of returns.
    double cumulativeRevenue() const;
    // The sum of finalTotal over the sales dated on this local calendar day, less what was
    // returned that day.
    double salesOn(QDate day) const;
    int productCount() const;

signals:
    // After every change of a figure's source (a sale or a product stored, changed or removed).
    void changed();

private:
    QPointer<const SalesProjection> m_sales;
    QPointer<Box> m_products;
    Returns m_returns;
};
