#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>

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

    int pendingSales() const;
    double cumulativeRevenue() const;
    // The sum of finalTotal over the sales dated on this local calendar day.
    double salesOn(QDate day) const;
    int productCount() const;

signals:
    // After every change of a figure's source (a sale or a product stored, changed or removed).
    void changed();

private:
    QPointer<const SalesProjection> m_sales;
    QPointer<Box> m_products;
};
