#include "inventorymodel.h"

#include "common/formatting.h"

#include <cmath>

InventoryModel::InventoryModel(QObject *parent) : QAbstractListModel(parent) {}

int InventoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_visible.size());
}

const Product &InventoryModel::productAt(int row) const
{
    return m_rows.at(size_t(m_visible.at(size_t(row)))).product;
}

QString InventoryModel::stockText(double stock)
{
    // The fraction is cut off, not rounded: 12.7 in stock shows 12.
    return QString::number(qint64(std::trunc(stock)));
}

QUrl InventoryModel::imageUrl(const Product &product) const
{
    if (!product.image || product.image->trimmed().isEmpty())
        return {};
    const QUrl url(product.image->trimmed());
    if (url.isRelative() && m_imageBase.isValid())
        return m_imageBase.resolved(url);
    return url;
}

QVariant InventoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_visible.size()))
        return {};
    const Row &row = m_rows[size_t(m_visible[size_t(index.row())])];
    const Product &p = row.product;
    switch (role) {
    case NameRole:
        return p.name;
    case SkuRole:
        return p.sku;
    case SkuTextRole:
        return QStringLiteral("SKU: ") + p.sku;
    case ImageUrlRole:
        return imageUrl(p);
    case PriceTextRole:
        if (!row.price)
            row.price = p.getPrice();
        return Format::moneyJoined(m_currency, *row.price);
    case StockTextRole:
        return stockText(p.currentStock);
    case LowStockRole:
        return p.currentStock < kLowStock;
    default:
        return {};
    }
}

QHash<int, QByteArray> InventoryModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {SkuRole, "sku"},
        {SkuTextRole, "skuText"},
        {ImageUrlRole, "imageUrl"},
        {PriceTextRole, "priceText"},
        {StockTextRole, "stockText"},
        {LowStockRole, "lowStock"},
    };
}

void InventoryModel::setProducts(const QList<Product> &products)
{
    std::vector<Row> rows;
    rows.reserve(size_t(products.size()));
    for (const Product &p : products)
        rows.push_back(Row{p, std::nullopt});

    // Same products in the same places (a stock change, a price change): refresh in place.
    bool sameRows = rows.size() == m_rows.size();
    for (size_t i = 0; sameRows && i < rows.size(); ++i)
        sameRows = rows[i].product.lineKey() == m_rows[i].product.lineKey()
            && rows[i].product.name == m_rows[i].product.name && rows[i].product.sku == m_rows[i].product.sku;

    if (sameRows) {
        m_rows = std::move(rows);
        if (!m_visible.empty())
            emit dataChanged(index(0), index(int(m_visible.size()) - 1));
        return;
    }
    const int before = rowCount();
    beginResetModel();
    m_rows = std::move(rows);
    m_search.setProducts(products);
    m_visible = m_search.apply({m_filter});
    endResetModel();
    if (before != rowCount())
        emit countChanged();
}

void InventoryModel::setFilter(const QString &text)
{
    if (m_filter == text)
        return;
    m_filter = text;
    const int before = rowCount();
    beginResetModel();
    m_visible = m_search.apply({m_filter});
    endResetModel();
    if (before != rowCount())
        emit countChanged();
}

void InventoryModel::setCurrencySymbol(const QString &symbol)
{
    if (m_currency == symbol)
        return;
    m_currency = symbol;
    if (!m_visible.empty())
        emit dataChanged(index(0), index(int(m_visible.size()) - 1), {PriceTextRole});
}
