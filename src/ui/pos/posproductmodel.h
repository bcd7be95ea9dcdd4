#pragma once

#include "common/moneyformat.h"
#include "products/product.h"
#include "products/productfilter.h"

#include <QAbstractListModel>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <vector>

// The selling screen's product grid: the products of ProductService that pass the search and
// the two filters, in the service's order, with the texts a card shows.
class PosProductModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by PosViewModel.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SkuRole,
        ImageUrlRole,
        PriceTextRole,
        StockTextRole,
        StockStateRole,
        LineKeyRole,
    };
    // The stock pill: out of stock (red, the card takes no press), low (amber), plenty (dark).
    enum StockState { OutOfStock, LowStock, InStock };
    Q_ENUM(StockState)

    static constexpr double kLowStock = 5;

    explicit PosProductModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A later revision of the same catalogue only updates the products that changed. True when
    // the whole list was taken anew or a changed product moved to another category or brand.
    // `alsoVisit` sees every product of a list taken anew, in the same walk.
    bool setProducts(const Catalogue &products, const ProductFilter::Visit &alsoVisit = {});
    void setQuery(const ProductFilter::Query &query);
    void setImageBase(const QUrl &base) { m_imageBase = base; }
    void setMoneyFormat(const MoneyFormat &money) { m_money = money; }

    const Catalogue &products() const { return m_products; }
    Product productAt(int row) const;

    // The card's texts.
    static QString priceText(const Product &product, const MoneyFormat &money);
    static QString stockText(double stock);
    static StockState stockState(double stock);
    // A product whose stock the server does not count shows no figure and is never out.
    static QString stockText(const Product &p) { return p.stockTracked ? stockText(p.currentStock) : QString(); }
    static StockState stockState(const Product &p) { return p.stockTracked ? stockState(p.currentStock) : InStock; }

signals:
    void countChanged();

private:
    void refilter();

    Catalogue m_products;
    std::vector<int> m_visible; // positions in m_products
    ProductFilter m_filter;
    ProductFilter::Query m_query;
    QUrl m_imageBase;
    MoneyFormat m_money;
};
