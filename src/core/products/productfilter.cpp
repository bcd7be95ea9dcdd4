/*
 * Filters the catalogue by text, category and brand for a product list, and collects the
 * categories and brands that occur in it. setProducts turns each product into a compact key whose
 * lower-case texts lie in one shared buffer, and apply tests those keys, starting from the
 * previous rows when the new query can only narrow them. It must run before apply has anything to
 * find, and update replaces a single key when a product changes. Rows are places in the key list,
 * so they stand for catalogue positions.
 */
#include "products/productfilter.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Letters and digits have a bit each; any other character shares one of the remaining 28.
int bitOf(char16_t c)
{
    // 'c' gets bit 2, '7' bit 33 and '-' (code 45) bit 36 + 17 = 53. The highest is 36 + 27 = 63,
    // which just fits 64 bits. Capitals would fall among the shared bits, so texts are lowered
    // first.
    if (c >= u'a' && c <= u'z')
        return c - u'a';
    if (c >= u'0' && c <= u'9')
        return 26 + (c - u'0');
    return 36 + int(c % 28);
}

bool ownBit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

QStringView viewOf(const std::vector<char16_t> &text, quint32 at, quint32 length)
{
    // Keys hold offsets instead of pointers because m_text may move as it grows; for the same
    // reason a view is good only until the next text is appended.
    return QStringView(text.data() + at, qsizetype(length));
}

} // namespace

quint64 ProductFilter::characterBits(QStringView text)
{
    quint64 bits = 0;
    for (QChar c : text)
        bits |= quint64(1) << bitOf(c.unicode());
    return bits;
}

void ProductFilter::setProducts(const Catalogue &products, const Visit &alsoVisit)
{
    m_text.clear();
    m_keys.clear();
    m_keys.reserve(size_t(products.size()));
    m_rows.clear();
    // The last rows were places in the former key list, so the next apply must not reuse or narrow
    // them.
    m_last.reset();
    products.forEachSearchable([&](qsizetype at, const Catalogue::Searchable &s) {
        const QString name = QString::fromUtf8(s.name.data(), qsizetype(s.name.size()));
        const QString sku = QString::fromUtf8(s.sku.data(), qsizetype(s.sku.size()));
        // A key's place in m_keys becomes its row number, so the walk has to report every position
        // in ascending order.
        m_keys.push_back(keyOf(name, sku, s.grouping));
        if (alsoVisit)
            alsoVisit(at, s.grouping);
    });
}

bool ProductFilter::update(qsizetype position, const Product &product)
{
    if (position < 0 || size_t(position) >= m_keys.size())
        return false;
    // The old texts stay behind in m_text until the next setProducts: a few per sale.
    Key &key = m_keys[size_t(position)];
    const Key next = keyOf(product);
    // The flags are compared as well as the ids because a missing id is stored as 0. A change of
    // stock or price alone gives false.
    const bool regrouped = next.hasCategory != key.hasCategory || next.categoryId != key.categoryId
        || next.hasBrand != key.hasBrand || next.brandId != key.brandId;
    key = next;
    // The changed product may now pass a query it failed before, and narrowing the old rows would
    // never find it.
    m_last.reset();
    return regrouped;
}

ProductFilter::Key ProductFilter::keyOf(const Product &p)
{
    Catalogue::Grouping g;
    g.categoryId = p.categoryId;
    g.brandId = p.brandId;
    return keyOf(p.name, p.sku, g);
}

ProductFilter::Key ProductFilter::keyOf(QStringView productName, QStringView productSku, const Catalogue::Grouping &g)
{
    auto append = [this](const QString &lower) {
        const quint32 at = quint32(m_text.size());
        m_text.insert(m_text.end(), lower.utf16(), lower.utf16() + lower.size());
        return at;
    };
    const QString name = productName.toString().toLower();
    const QString sku = productSku.toString().toLower();
    Key key;
    key.nameAt = append(name);
    key.nameLength = quint32(name.size());
    key.skuAt = append(sku);
    key.skuLength = quint32(sku.size());
    // Name and sku share one set of bits, so a needle's characters may be spread over both. The
    // bits can therefore rule a product out, but for longer needles they cannot prove a match.
    key.characters = characterBits(name) | characterBits(sku);
    key.hasCategory = g.categoryId.has_value();
    key.categoryId = g.categoryId.value_or(0);
    key.hasBrand = g.brandId.has_value();
    key.brandId = g.brandId.value_or(0);
    return key;
}

bool ProductFilter::textMatches(const Key &key, QStringView needle) const
{
    // The two texts are searched separately, so a needle cannot match across the end of the name
    // and the start of the sku.
    return viewOf(m_text, key.nameAt, key.nameLength).contains(needle)
        || viewOf(m_text, key.skuAt, key.skuLength).contains(needle);
}

bool ProductFilter::narrows(const Query &next) const
{
    // Every product that passes `next` passed the last query: its text holds the last text,
    // and each filter is the same or was not set before.
    if (!m_last)
        return false;
    const Query &last = *m_last;
    // Going from "te" to "tea" narrows, while going back to "te" or dropping a category does not,
    // since products left out earlier may pass again. An empty last text is contained in any text.
    return next.text.contains(last.text) && (!last.categoryId || last.categoryId == next.categoryId)
        && (!last.brandId || last.brandId == next.brandId);
}

const std::vector<int> &ProductFilter::apply(const Query &query)
{
    Query next = query;
    next.text = query.text.toLower();
    // The rows returned are a reference to m_rows, so a later call with another query changes what
    // the caller sees.
    if (m_last && *m_last == next)
        return m_rows;

    const QStringView needle(next.text);
    const quint64 wanted = characterBits(needle);
    // One letter or digit is found by its bit alone.
    const bool bitsDecide = needle.size() == 1 && ownBit(needle.front().unicode());
    auto pass = [&](const Key &key) {
        if (next.categoryId && (!key.hasCategory || key.categoryId != *next.categoryId))
            return false;
        if (next.brandId && (!key.hasBrand || key.brandId != *next.brandId))
            return false;
        if (needle.isEmpty())
            return true;
        // Most of the saving is here: a text without an 'a' cannot hold "tea", and is turned down
        // without being read.
        if ((key.characters & wanted) != wanted)
            return false;
        return bitsDecide || textMatches(key, needle);
    };

    std::vector<int> rows;
    if (narrows(next)) {
        rows.reserve(m_rows.size());
        // m_rows is in ascending order, so the narrowed rows stay in catalogue order without
        // sorting.
        for (int i : m_rows)
            if (pass(m_keys[size_t(i)]))
                rows.push_back(i);
    } else {
        rows.reserve(m_keys.size());
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (pass(m_keys[i]))
                rows.push_back(int(i));
    }
    m_rows = std::move(rows);
    // needle is a view of next.text, so next may be moved away only after the last product has
    // been tested.
    m_last = std::move(next);
    return m_rows;
}

bool ProductFilter::passes(const Product &p, const Query &query)
{
    // The same rule as apply for a single product, worked out from its own texts without needing a
    // key.
    const QString q = query.text.toLower();
    const bool text = q.isEmpty() || p.name.toLower().contains(q) || p.sku.toLower().contains(q);
    const bool category = !query.categoryId || p.categoryId == query.categoryId;
    const bool brand = !query.brandId || p.brandId == query.brandId;
    return text && category && brand;
}

bool CatalogueChips::carries(const Product &p) const
{
    auto holds = [](const QList<Chip> &chips, const std::optional<qint64> &id, const std::optional<QString> &name) {
        // An item lacking the id or the name adds no chip when collected, so it cannot be missing
        // one. A renamed category does give false, as both id and name must agree.
        if (!id || !name)
            return true;
        return std::any_of(chips.cbegin(), chips.cend(), [&](const Chip &c) { return c.id == *id && c.name == *name; });
    };
    return holds(categories, p.categoryId, p.categoryName) && holds(brands, p.brandId, p.brandName);
}

void CatalogueChips::Collector::see(qsizetype at, const Product &p)
{
    Catalogue::Grouping g;
    // These arrays must live until the call at the end, because g only views their bytes.
    const QByteArray category = p.categoryName.value_or(QString()).toUtf8();
    const QByteArray brand = p.brandName.value_or(QString()).toUtf8();
    g.categoryId = p.categoryId;
    g.categoryName = std::string_view(category.constData(), size_t(category.size()));
    g.hasCategoryName = p.categoryName.has_value();
    g.brandId = p.brandId;
    g.brandName = std::string_view(brand.constData(), size_t(brand.size()));
    g.hasBrandName = p.brandName.has_value();
    see(at, g);
}

void CatalogueChips::Collector::see(qsizetype at, const Catalogue::Grouping &g)
{
    // Each id keeps the place where it is first met and the name of the last product carrying
    // it (a rename).
    auto note = [at](QHash<qint64, Seen> &seen, qint64 id, std::string_view name) {
        const auto found = seen.find(id);
        // The name is copied because the view may point at bytes that are gone after this call.
        if (found == seen.end())
            seen.insert(id, Seen{at, QByteArray(name.data(), qsizetype(name.size()))});
        else if (std::string_view(found->name.constData(), size_t(found->name.size())) != name)
            found->name = QByteArray(name.data(), qsizetype(name.size()));
    };
    if (g.categoryId && g.hasCategoryName)
        note(m_categories, *g.categoryId, g.categoryName);
    if (g.brandId && g.hasBrandName)
        note(m_brands, *g.brandId, g.brandName);
}

CatalogueChips CatalogueChips::Collector::chips() const
{
    auto inOrder = [](const QHash<qint64, Seen> &seen) {
        std::vector<std::pair<qsizetype, Chip>> placed;
        placed.reserve(seen.size());
        // A hash has no useful order, so chips are sorted by where each id was first met: id 9
        // first seen at position 0 comes before id 4 first seen at position 2.
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            placed.push_back({it->first, Chip{it.key(), QString::fromUtf8(it->name)}});
        std::sort(placed.begin(), placed.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<Chip> chips;
        chips.reserve(qsizetype(placed.size()));
        for (auto &[first, chip] : placed)
            chips.append(std::move(chip));
        return chips;
    };
    CatalogueChips out;
    out.categories = inOrder(m_categories);
    out.brands = inOrder(m_brands);
    return out;
}

CatalogueChips CatalogueChips::collect(const Catalogue &products)
{
    Collector collector;
    products.forEachGrouping([&collector](qsizetype at, const Catalogue::Grouping &g) { collector.see(at, g); });
    return collector.chips();
}
