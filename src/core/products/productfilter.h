#pragma once

#include "products/catalogue.h"
#include "products/product.h"

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Finds the products of a list that pass a search text and a category and a brand filter, in
// list order: the selling screen's grid and the inventory's. A product passes the text test
// when the text is empty or its name or SKU, lower-cased, contains the text lower-cased.
//
// The lower-cased keys are made once per list (setProducts), not at every test, and a query
// that only narrows the previous one (a key typed at the end of the search, a filter chosen
// where there was none) searches the previous result instead of the whole list. With a
// shop of 100,000 products a key then costs a fraction of a scan.
class ProductFilter
{
public:
    struct Query
    {
        QString text;
        std::optional<qint64> categoryId; // none: every category
        std::optional<qint64> brandId;    // none: every brand

        bool operator==(const Query &) const = default;
    };

    // The grouping of each product of the same walk (the filter chips).
    using Visit = std::function<void(qsizetype, const Catalogue::Grouping &)>;

    // Makes the keys of a new list from its products' names, SKUs and groupings as stored
    // (no product is built); the next apply() scans it whole. `alsoVisit` sees each product's
    // grouping in the same walk.
    void setProducts(const Catalogue &products, const Visit &alsoVisit = {});
    // The product at `position` changed: its key follows, and the next apply() scans whole.
    // True when its category or brand changed.
    bool update(qsizetype position, const Product &product);
    // The positions in the list of the products that pass, in list order.
    const std::vector<int> &apply(const Query &query);

    const std::vector<int> &rows() const { return m_rows; }
    int productCount() const { return int(m_keys.size()); }

    // The test for one product as written, lower-casing at each call; the reference the
    // keyed search must agree with.
    static bool passes(const Product &product, const Query &query);

private:
    struct Key
    {
        quint32 nameAt = 0;
        quint32 nameLength = 0;
        quint32 skuAt = 0;
        quint32 skuLength = 0;
        quint64 characters = 0; // one bit per kind of character in the name or the SKU
        qint64 categoryId = 0;
        qint64 brandId = 0;
        bool hasCategory = false;
        bool hasBrand = false;
    };

    Key keyOf(const Product &product);
    Key keyOf(QStringView name, QStringView sku, const Catalogue::Grouping &grouping);
    static quint64 characterBits(QStringView text);
    bool textMatches(const Key &key, QStringView needle) const;
    bool narrows(const Query &next) const;

    std::vector<char16_t> m_text; // every lower-cased name and SKU, end to end
    std::vector<Key> m_keys;
    std::vector<int> m_rows;
    std::optional<Query> m_last; // what m_rows answers (text lower-cased)
};

// The distinct categories and brands of a product list, for the filter chips: in the order
// their ids are first met, each with the name of the last product that carries it.
struct CatalogueChips
{
    struct Chip
    {
        qint64 id = 0;
        QString name;
        bool operator==(const Chip &) const = default;
    };

    QList<Chip> categories;
    QList<Chip> brands;

    // Takes the products one by one, in order.
    class Collector
    {
    public:
        void see(qsizetype at, const Product &product);
        void see(qsizetype at, const Catalogue::Grouping &grouping);
        CatalogueChips chips() const;

    private:
        struct Seen
        {
            qsizetype first = 0;
            QByteArray name; // UTF-8: most products repeat a name already seen
        };
        QHash<qint64, Seen> m_categories;
        QHash<qint64, Seen> m_brands;
    };

    static CatalogueChips collect(const Catalogue &products);
    // Whether the product's category and brand each have a chip of their id and name.
    bool carries(const Product &product) const;
};
