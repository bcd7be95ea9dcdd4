#pragma once

#include "products/product.h"

#include <QList>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The product catalogue as the screens and the cart see it: products in order, each decoded
// when it is asked for. The stored catalogue (LocalProductService) reads the products box,
// whose bytes are in memory already, so a shop of 100,000 products keeps no decoded copy of
// them; a catalogue made from a list (a download, a test) holds that list. Copies are cheap
// and share their source.
//
// A catalogue fixes which products there are and where; their fields are read when asked
// for, so a stock change shows at once. Every change to a product makes a new revision of
// the same source; a product added or removed, or a new catalogue, makes a new source.
class Catalogue
{
public:
    // A product's category and brand as stored: what the filter chips need. The names are
    // UTF-8 bytes, valid for the call only.
    struct Grouping
    {
        std::optional<qint64> categoryId;
        std::string_view categoryName;
        bool hasCategoryName = false;
        std::optional<qint64> brandId;
        std::string_view brandName;
        bool hasBrandName = false;
    };

    // What the search needs of a product, as stored: name and SKU as UTF-8 and its grouping,
    // valid for the call only.
    struct Searchable
    {
        std::string_view name;
        std::string_view sku;
        Grouping grouping;
    };

    // Where a catalogue's products come from.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual qsizetype size() const = 0;
        // None when the product is no longer there (the source was replaced since).
        virtual std::optional<Product> at(qsizetype i) const = 0;
        // Every product in order, each decoded for the call only.
        virtual void forEach(const std::function<void(qsizetype, const Product &)> &f) const = 0;
        // The grouping of every product in order; by default through forEach.
        virtual void forEachGrouping(const std::function<void(qsizetype, const Grouping &)> &f) const;
        // The SKU of every product in order, as UTF-8 valid for the call; by default through
        // forEach.
        virtual void forEachSku(const std::function<void(qsizetype, std::string_view)> &f) const;
        // Name, SKU and grouping of every product in order; by default through forEach.
        virtual void forEachSearchable(const std::function<void(qsizetype, const Searchable &)> &f) const;
        // The position of the first product with this line key.
        virtual std::optional<qsizetype> find(qint64 lineKey) const = 0;
        virtual quint64 revision() const = 0;
        // The positions changed after `revision`, or none when that is no longer known.
        virtual std::optional<std::vector<qsizetype>> changedSince(quint64 revision) const = 0;
    };

    Catalogue() = default;
    Catalogue(QList<Product> products); // NOLINT: a plain list is a catalogue
    explicit Catalogue(std::shared_ptr<const Source> source);

    qsizetype size() const { return m_source ? m_source->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    // The product at `i`; an empty one when it is gone (see Source::at).
    Product at(qsizetype i) const;
    Product operator[](qsizetype i) const { return at(i); }
    Product first() const { return at(0); }
    Product constFirst() const { return at(0); }
    void forEach(const std::function<void(qsizetype, const Product &)> &f) const;
    void forEachGrouping(const std::function<void(qsizetype, const Grouping &)> &f) const;
    void forEachSku(const std::function<void(qsizetype, std::string_view)> &f) const;
    void forEachSearchable(const std::function<void(qsizetype, const Searchable &)> &f) const;
    // The first product, in order, with this line key.
    std::optional<Product> findLineKey(qint64 lineKey) const;
    QList<Product> toList() const;

    // The same products at the same revision (or, for lists, equal lists).
    bool operator==(const Catalogue &other) const;
    // The positions changed since `earlier`; none when `earlier` is not an earlier revision of
    // this catalogue's source, or the changes are no longer known: then everything may differ.
    std::optional<std::vector<qsizetype>> changedSince(const Catalogue &earlier) const;

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Product;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Product;

        const_iterator(const Catalogue *owner, qsizetype at) : m_owner(owner), m_at(at) {}
        Product operator*() const { return m_owner->at(m_at); }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }

    private:
        const Catalogue *m_owner;
        qsizetype m_at;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    std::shared_ptr<const Source> m_source;
    quint64 m_revision = 0;
};
