/*
 * Presents the catalogue to the grid as a filtered list of rows. The products stay in m_products,
 * while m_visible holds the positions that pass the current query, so a row always goes through
 * m_visible to reach its product. New products or a new query both end in refilter(), which
 * recomputes those positions and resets the model.
 */
#include "posproductmodel.h"

#include "common/numbers.h"

#include <cmath>

PosProductModel::PosProductModel(QObject *parent) : QAbstractListModel(parent) {}

int PosProductModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_visible.size());
}

Product PosProductModel::productAt(int row) const
{
    // The row must be in range; data() checks it before calling.
    return m_products.at(m_visible.at(size_t(row)));
}

QString PosProductModel::priceText(const Product &product, const MoneyFormat &money)
{
    // The selling price as money ("₦ 2,500.00" of the server's "2500.0000"); no price group or
    // variation price.
    return money(cleanNumber(product.sellPrice));
}

QString PosProductModel::stockText(double stock)
{
    if (stockState(stock) == OutOfStock)
        return QStringLiteral("OUT OF STOCK");
    // Halves round upward: 5.5 shows 6, 2.5 shows 3.
    return QStringLiteral("Stock: ") + QString::number(qint64(std::floor(stock + 0.5)));
}

PosProductModel::StockState PosProductModel::stockState(double stock)
{
    // Written as a negation so that NaN, like zero and negatives, counts as out of stock.
    if (!(stock > 0))
        return OutOfStock;
    // The limit is inclusive and uses the unrounded figure: 5 is low, 5.5 is not.
    return stock <= kLowStock ? LowStock : InStock;
}

QVariant PosProductModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_visible.size()))
        return {};
    const Product p = productAt(index.row());
    switch (role) {
    case NameRole:
        return p.name;
    case SkuRole:
        return p.sku;
    case ImageUrlRole: {
        if (!p.image || p.image->trimmed().isEmpty())
            return QUrl();
        // A relative path is resolved against the image base when that is valid; an absolute
        // address is used as it stands.
        const QUrl url(p.image->trimmed());
        return url.isRelative() && m_imageBase.isValid() ? m_imageBase.resolved(url) : url;
    }
    case PriceTextRole:
        return priceText(p, m_money);
    case StockTextRole:
        return stockText(p);
    case StockStateRole:
        return int(stockState(p));
    case LineKeyRole:
        return p.lineKey();
    default:
        return {};
    }
}

QHash<int, QByteArray> PosProductModel::roleNames() const
{
    return {
        {NameRole, "name"},
        {SkuRole, "sku"},
        {ImageUrlRole, "imageUrl"},
        {PriceTextRole, "priceText"},
        {StockTextRole, "stockText"},
        {StockStateRole, "stockState"},
        {LineKeyRole, "lineKey"},
    };
}

bool PosProductModel::setProducts(const Catalogue &products, const ProductFilter::Visit &alsoVisit)
{
    // Compared before m_products is replaced, as the old revision is needed to find the
    // differences. No value means the lists cannot be matched product by product, and the filter
    // is rebuilt.
    const std::optional<std::vector<qsizetype>> changed = products.changedSince(m_products);
    m_products = products;
    bool regrouped = !changed;
    if (changed) {
        // update() stands first in the condition so that it runs for every changed product; the
        // other way round, the first regrouping would skip the rest.
        for (qsizetype at : *changed)
            regrouped = m_filter.update(at, m_products.at(at)) || regrouped;
    } else {
        m_filter.setProducts(m_products, alsoVisit);
    }
    refilter();
    return regrouped;
}

void PosProductModel::setQuery(const ProductFilter::Query &query)
{
    // An unchanged query stops here, which spares the view a full reset.
    if (m_query == query)
        return;
    m_query = query;
    refilter();
}

void PosProductModel::refilter()
{
    // Taken before the reset, so countChanged() is emitted only when the number of rows differs.
    const int before = rowCount();
    beginResetModel();
    m_visible = m_filter.apply(m_query);
    endResetModel();
    if (before != rowCount())
        emit countChanged();
}
