/*
 * Gives callers one read-only view of the products, whatever Source holds them. A Catalogue shares
 * its source and notes a revision, which equality and changedSince() use to tell apart two views
 * of the same source. ListSource serves a plain in-memory list, while the Source walks defined
 * here build on forEach() and hand out UTF-8 views of each product's text.
 */
#include "products/catalogue.h"

namespace {

// The list is const, so the revision stays 0 and changedSince() can answer with an empty vector,
// meaning no position changed.
class ListSource : public Catalogue::Source
{
public:
    explicit ListSource(QList<Product> products) : list(std::move(products)) {}

    qsizetype size() const override { return list.size(); }
    std::optional<Product> at(qsizetype i) const override
    {
        if (i < 0 || i >= list.size())
            return std::nullopt;
        return list.at(i);
    }
    void forEach(const std::function<void(qsizetype, const Product &)> &f) const override
    {
        for (qsizetype i = 0; i < list.size(); ++i)
            f(i, list.at(i));
    }
    // A linear scan: the cost grows with the list, and the first of several products with the same
    // key wins.
    std::optional<qsizetype> find(qint64 lineKey) const override
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).lineKey() == lineKey)
                return i;
        }
        return std::nullopt;
    }
    quint64 revision() const override { return 0; }
    std::optional<std::vector<qsizetype>> changedSince(quint64) const override { return std::vector<qsizetype>(); }

    const QList<Product> list;
};

} // namespace

Catalogue::Catalogue(QList<Product> products) : m_source(std::make_shared<ListSource>(std::move(products))) {}

// The revision is read through m_source because the parameter has been moved from by then; this
// needs m_source to be declared before m_revision in the class.
Catalogue::Catalogue(std::shared_ptr<const Source> source)
    : m_source(std::move(source)), m_revision(m_source ? m_source->revision() : 0)
{
}

Product Catalogue::at(qsizetype i) const
{
    if (!m_source)
        return {};
    // A position the source can't serve gives a default Product, so a caller can't tell it from a
    // stored blank one.
    return m_source->at(i).value_or(Product());
}

void Catalogue::forEach(const std::function<void(qsizetype, const Product &)> &f) const
{
    if (m_source)
        m_source->forEach(f);
}

void Catalogue::forEachGrouping(const std::function<void(qsizetype, const Grouping &)> &f) const
{
    if (m_source)
        m_source->forEachGrouping(f);
}

void Catalogue::forEachSku(const std::function<void(qsizetype, std::string_view)> &f) const
{
    if (m_source)
        m_source->forEachSku(f);
}

void Catalogue::Source::forEachSku(const std::function<void(qsizetype, std::string_view)> &f) const
{
    forEach([&f](qsizetype at, const Product &p) {
        // The view points into this local array, so it is valid only during the call to f; a
        // callback that keeps the text must copy it.
        const QByteArray sku = p.sku.toUtf8();
        f(at, std::string_view(sku.constData(), size_t(sku.size())));
    });
}

void Catalogue::forEachSearchable(const std::function<void(qsizetype, const Searchable &)> &f) const
{
    if (m_source)
        m_source->forEachSearchable(f);
}

void Catalogue::Source::forEachSearchable(const std::function<void(qsizetype, const Searchable &)> &f) const
{
    forEach([&f](qsizetype at, const Product &p) {
        const QByteArray name = p.name.toUtf8();
        const QByteArray sku = p.sku.toUtf8();
        // A missing name and an empty one both become empty text here; hasCategoryName and
        // hasBrandName keep the two apart.
        const QByteArray category = p.categoryName.value_or(QString()).toUtf8();
        const QByteArray brand = p.brandName.value_or(QString()).toUtf8();
        Searchable s;
        s.name = std::string_view(name.constData(), size_t(name.size()));
        s.sku = std::string_view(sku.constData(), size_t(sku.size()));
        s.grouping.categoryId = p.categoryId;
        s.grouping.categoryName = std::string_view(category.constData(), size_t(category.size()));
        s.grouping.hasCategoryName = p.categoryName.has_value();
        s.grouping.brandId = p.brandId;
        s.grouping.brandName = std::string_view(brand.constData(), size_t(brand.size()));
        s.grouping.hasBrandName = p.brandName.has_value();
        f(at, s);
    });
}

void Catalogue::Source::forEachGrouping(const std::function<void(qsizetype, const Grouping &)> &f) const
{
    // As in the other walks, the names are views into locals that end with each step.
    forEach([&f](qsizetype at, const Product &p) {
        const QByteArray category = p.categoryName.value_or(QString()).toUtf8();
        const QByteArray brand = p.brandName.value_or(QString()).toUtf8();
        Grouping g;
        g.categoryId = p.categoryId;
        g.categoryName = std::string_view(category.constData(), size_t(category.size()));
        g.hasCategoryName = p.categoryName.has_value();
        g.brandId = p.brandId;
        g.brandName = std::string_view(brand.constData(), size_t(brand.size()));
        g.hasBrandName = p.brandName.has_value();
        f(at, g);
    });
}

std::optional<Product> Catalogue::findLineKey(qint64 lineKey) const
{
    if (!m_source)
        return std::nullopt;
    const std::optional<qsizetype> at = m_source->find(lineKey);
    // The source may still yield none for the position it found, and that is passed on.
    return at ? m_source->at(*at) : std::nullopt;
}

QList<Product> Catalogue::toList() const
{
    // A list source already holds a QList, whose copy shares its data; other sources are read out
    // product by product.
    if (const auto *list = dynamic_cast<const ListSource *>(m_source.get()))
        return list->list;
    QList<Product> out;
    out.reserve(size());
    forEach([&out](qsizetype, const Product &p) { out.append(p); });
    return out;
}

bool Catalogue::operator==(const Catalogue &other) const
{
    // With a shared source the revisions alone decide, and no product is compared. Two catalogues
    // without a source also come through here.
    if (m_source == other.m_source)
        return m_revision == other.m_revision;
    const auto *mine = dynamic_cast<const ListSource *>(m_source.get());
    const auto *theirs = dynamic_cast<const ListSource *>(other.m_source.get());
    if (mine && theirs)
        return mine->list == theirs->list;
    // Different sources that aren't both lists are equal only when both are empty, so a list and
    // another kind of source holding the same products compare as different.
    return isEmpty() && other.isEmpty();
}

std::optional<std::vector<qsizetype>> Catalogue::changedSince(const Catalogue &earlier) const
{
    // Revisions can be compared only within one source and going forwards: from revision 5 to 3
    // gives none. None means the changes can't be told, unlike an empty vector.
    if (!m_source || m_source != earlier.m_source || earlier.m_revision > m_revision)
        return std::nullopt;
    return m_source->changedSince(earlier.m_revision);
}
