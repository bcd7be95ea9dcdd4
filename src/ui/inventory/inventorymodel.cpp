/*
 * Turns a product catalogue into the rows of a list view. A row number is looked up in m_visible,
 * which holds catalogue positions, and that position leads to the product and to its cached price.
 * New products and a new filter both run the search again to rebuild m_visible, so the catalogue,
 * the search keys and the price cache have to change together.
 */
#include "inventorymodel.h"

#include "common/formatting.h"

#include <cmath>

InventoryModel::InventoryModel(QObject *parent) : QAbstractListModel(parent) {}

int InventoryModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_visible.size());
}

// The row counts within the filtered list, not the catalogue; one outside it makes at() throw
// std::out_of_range.
Product InventoryModel::productAt(int row) const
{
    return m_products.at(m_visible.at(size_t(row)));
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
    // An absolute address is kept as it stands. A relative one stays relative while no valid base
    // is set.
    if (url.isRelative() && m_imageBase.isValid())
        return m_imageBase.resolved(url);
    return url;
}

QVariant InventoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_visible.size()))
        return {};
    const qsizetype at = m_visible[size_t(index.row())];
    const Product p = m_products.at(at);
    switch (role) {
    case NameRole:
        return p.name;
    case SkuRole:
        return p.sku;
    case SkuTextRole:
        return QStringLiteral("SKU: ") + p.sku;
    case ImageUrlRole:
        return imageUrl(p);
    case PriceTextRole: {
        // The cache is keyed by catalogue position rather than by row, so the prices stay right
        // when the filter moves the rows.
        auto price = m_prices.constFind(at);
        if (price == m_prices.cend())
            price = m_prices.insert(at, p.price());
        return m_money(*price);
    }
    case StockTextRole:
        return p.stockTracked ? stockText(p.currentStock) : QString();
    case LowStockRole:
        return p.stockTracked && p.currentStock < kLowStock;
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

void InventoryModel::setProducts(const Catalogue &products)
{
    // Asked before m_products is replaced, since the comparison is with the held catalogue. With a
    // list of positions only those search keys and prices are redone; without one, everything is
    // rebuilt inside the reset below.
    const std::optional<std::vector<qsizetype>> changed = products.changedSince(m_products);
    if (changed) {
        m_products = products;
        for (qsizetype at : *changed) {
            m_search.update(at, m_products.at(at));
            m_prices.remove(at);
        }
        std::vector<int> visible = m_search.apply({m_filter});
        // The same positions in the same order need only a redraw; any other result falls through
        // to a full reset.
        if (visible == m_visible) {
            if (!m_visible.empty())
                emit dataChanged(index(0), index(int(m_visible.size()) - 1));
            return;
        }
    }
    const int before = rowCount();
    beginResetModel();
    if (!changed) {
        m_products = products;
        m_prices.clear();
        m_search.setProducts(m_products);
    }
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

void InventoryModel::setMoneyFormat(const MoneyFormat &money)
{
    if (m_money == money)
        return;
    m_money = money;
    // Only the price text depends on the format. The cached prices are plain numbers and stay
    // valid.
    if (!m_visible.empty())
        emit dataChanged(index(0), index(int(m_visible.size()) - 1), {PriceTextRole});
}
