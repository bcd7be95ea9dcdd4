#pragma once

#include "common/formatting.h"
#include "common/moneyformat.h"
#include "products/product.h"
#include "products/productfilter.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>
#include <vector>

// The inventory grid's rows: the stored products that match the search, with the texts a card
// shows. Prices are worked out only for the cards that are drawn, once per load.
class InventoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SkuRole,
        SkuTextRole,
        ImageUrlRole,
        PriceTextRole,
        StockTextRole,
        LowStockRole,
    };

    // Stock under this shows a red badge.
    static constexpr double kLowStock = 10;

    explicit InventoryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the products (in the local service's order). A later revision of the same
    // catalogue (a sale's stock change) refreshes the cards in place while the same rows stay
    // listed, so the grid keeps its place.
    void setProducts(const Catalogue &products);
    // Shows the products whose name or SKU contains the text, ignoring case.
    void setFilter(const QString &text);
    void setMoneyFormat(const MoneyFormat &money);
    // Relative picture addresses are found on this server.
    void setImageBase(const QUrl &base) { m_imageBase = base; }

    int totalCount() const { return int(m_products.size()); }
    Product productAt(int row) const;

    static QString stockText(double stock);

signals:
    void countChanged();

private:
    QUrl imageUrl(const Product &product) const;

    Catalogue m_products;
    mutable QHash<qsizetype, double> m_prices; // by position, worked out when first drawn
    std::vector<int> m_visible; // positions in m_products
    QString m_filter;
    ProductFilter m_search; // keys of m_products, made once per list
    MoneyFormat m_money;
    QUrl m_imageBase;
};
