#pragma once

#include "store/boxkey.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <map>

class Box;
class RecordStore;

// The dashboard's figures over sales_box and products_box, kept as running totals that follow
// the boxes' change notices: the boxes are read once, and each change after that costs only
// the keys it names. With a hundred thousand stored sales the dashboard opens without a scan.
class SalesFigures : public QObject
{
    Q_OBJECT
public:
    explicit SalesFigures(RecordStore &store, QObject *parent = nullptr);

    int pendingSales() const { return m_pending; }
    double cumulativeRevenue() const;
    // The sum of finalTotal over the sales dated on this local calendar day.
    double salesOn(QDate day) const;
    int productCount() const;

signals:
    // After every change of a figure's source (a sale or a product stored, changed or removed).
    void changed();

private:
    struct Entry
    {
        double total = 0;
        QDate day;
        bool synced = false;
    };

    void loadSales();
    void onSalesChanged(const QList<BoxKey> &keys);
    void add(const Entry &entry);
    void remove(const Entry &entry);

    QPointer<Box> m_sales;
    QPointer<Box> m_products;
    std::map<BoxKey, Entry> m_entries;
    QHash<QDate, double> m_byDay;
    double m_revenue = 0;
    int m_pending = 0;
};
