/*
 * Picks single fields out of the stored bytes of a product record without building a Product. A
 * record is a type byte and a field count, then for each field its number, a type tag and the
 * value. One walk goes through the fields for the line key and grouping, another reads name and
 * SKU from their fixed place at the start, and the remaining functions combine the two. Texts come
 * out as views into the caller's bytes, so those must outlive them. On false, outputs may be
 * partly filled.
 */
#include "products/storedproductfields.h"

#include "records/storedrecords.h"
#include "store/bytes.h"

#include <QtEndian>

namespace {

// Field numbers of the stored product record, written in this order.
constexpr quint8 kId = fieldNo(&Product::id);
constexpr quint8 kVariationId = fieldNo(&Product::variationId);
constexpr quint8 kCategoryId = fieldNo(&Product::categoryId);
constexpr quint8 kCategoryName = fieldNo(&Product::categoryName);
constexpr quint8 kBrandId = fieldNo(&Product::brandId);
constexpr quint8 kBrandName = fieldNo(&Product::brandName);

// Whole numbers travel as reals; out of range reads as none, as the record reader does.
qint64 wholeAt(const char *p)
{
    // The lower bound is -2^63, which fits a qint64; the upper one is 2^63, which does not, hence
    // the strict comparison. NaN fails both tests and gives 0 too.
    const double d = qFromLittleEndian<double>(p);
    return d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 ? qint64(d) : 0;
}

} // namespace

// Either output may be null. Fields the record lacks are left untouched in *g, so pass a fresh
// Grouping.
bool StoredProductFields::read(const char *data, qsizetype size, qint64 *lineKey, Catalogue::Grouping *g)
{
    const char *p = data;
    const char *const end = data + size;
    auto u32 = [&](quint32 &out) {
        if (end - p < 4)
            return false;
        out = qFromLittleEndian<quint32>(p);
        p += 4;
        return true;
    };
    // Steps over one value that holds no others; a map or an unknown tag gives false, so a map
    // nested in a map fails the record.
    auto skipFlat = [&](quint8 tag) {
        switch (tag) {
        case BoxTag::Null:
            return true;
        case BoxTag::Int:
        case BoxTag::Real:
            p += 8;
            return p <= end;
        case BoxTag::Bool:
            p += 1;
            return p <= end;
        case BoxTag::Text: {
            quint32 n = 0;
            if (!u32(n) || end - p < qint64(n))
                return false;
            p += n;
            return true;
        }
        default:
            return false;
        }
    };
    if (size < 2 || quint8(*p++) != BoxTag::RecordBase + RecordTypeId<Product>::value)
        return false;
    // The last field wanted: without a grouping the walk can end at the variation id.
    const quint8 last = g ? kBrandName : kVariationId;
    std::optional<qint64> id;
    std::optional<qint64> variationId;
    const quint8 count = quint8(*p++);
    for (quint8 i = 0; i < count; ++i) {
        if (end - p < 2)
            return false;
        const quint8 no = quint8(*p++);
        const quint8 tag = quint8(*p++);
        if (tag == BoxTag::Int && (no == kId || no == kVariationId || no == kCategoryId || no == kBrandId)) {
            if (end - p < 8)
                return false;
            const qint64 value = wholeAt(p);
            p += 8;
            if (no == kId)
                id = value;
            else if (no == kVariationId)
                variationId = value;
            else if (g)
                (no == kCategoryId ? g->categoryId : g->brandId) = value;
        } else if (tag == BoxTag::Text && (no == kCategoryName || no == kBrandName)) {
            quint32 n = 0;
            if (!u32(n) || end - p < qint64(n))
                return false;
            // The flags tell an empty name from no name at all.
            if (g) {
                (no == kCategoryName ? g->categoryName : g->brandName) = std::string_view(p, n);
                (no == kCategoryName ? g->hasCategoryName : g->hasBrandName) = true;
            }
            p += n;
        } else if (tag == BoxTag::Map) {
            quint32 n = 0;
            if (!u32(n))
                return false;
            // Keys and values each carry a tag, hence two per entry. The count is 64-bit because 2
            // * 2147483648 would wrap to 0 in 32 bits. A count too large for the data ends at the
            // bounds check.
            for (quint64 k = 0; k < 2ull * n; ++k) {
                if (p >= end || !skipFlat(quint8(*p++)))
                    return false;
            }
        } else if (!skipFlat(tag)) {
            return false;
        }
        if (no == last)
            break; // fields are written in order: nothing after is wanted
    }
    // The variation id is the key when there is one: id 12 with variation 40 gives 40, with a null
    // variation 12.
    if (lineKey) {
        if (!id)
            return false;
        *lineKey = variationId.value_or(*id);
    }
    return true;
}

namespace {

// The fields that make an item what it is, as stored bytes.
struct Identity
{
    qint64 lineKey = 0;
    std::string_view name;
    std::string_view sku;
    Catalogue::Grouping grouping;
};

// Name and SKU are the first two texts after the id (fields 0, 1, 2 in order).
bool nameAndSku(const char *data, qsizetype size, std::string_view &name, std::string_view &sku)
{
    if (size < 2 || quint8(data[0]) != BoxTag::RecordBase + RecordTypeId<Product>::value)
        return false;
    const char *p = data + 2;
    const char *const end = data + size;
    // With the two leading bytes and a 10-byte id field, the name field starts at offset 12 and
    // its text at 18. For "Tea" the SKU field then starts at 21 and its text at 27. A null or
    // missing name or SKU gives false.
    for (quint8 wanted : {quint8(1), quint8(2)}) {
        // Field 0 (the id, a whole number) first; then the texts in order.
        if (wanted == 1) {
            if (end - p < 2 + 8 || quint8(p[0]) != 0 || quint8(p[1]) != BoxTag::Int)
                return false;
            p += 2 + 8;
        }
        if (end - p < 2 + 4 || quint8(p[0]) != wanted || quint8(p[1]) != BoxTag::Text)
            return false;
        const quint32 n = qFromLittleEndian<quint32>(p + 2);
        p += 2 + 4;
        if (end - p < qint64(n))
            return false;
        (wanted == 1 ? name : sku) = std::string_view(p, n);
        p += n;
    }
    return true;
}

bool identityOf(std::pair<const char *, qsizetype> stored, Identity &out)
{
    return StoredProductFields::read(stored.first, stored.second, &out.lineKey, &out.grouping)
        && nameAndSku(stored.first, stored.second, out.name, out.sku);
}

} // namespace

bool StoredProductFields::sku(const char *data, qsizetype size, std::string_view &out)
{
    std::string_view name;
    return nameAndSku(data, size, name, out);
}

// No line key is asked for, so read() stores only the grouping; nameAndSku still requires the id
// field in front.
bool StoredProductFields::searchable(const char *data, qsizetype size, Catalogue::Searchable &out)
{
    return read(data, size, nullptr, &out.grouping) && nameAndSku(data, size, out.name, out.sku);
}

// Compares neither price nor stock, so a change in those alone leaves the same item. A missing or
// unreadable record equals nothing, not even an identical one.
bool StoredProductFields::sameItem(std::pair<const char *, qsizetype> a, std::pair<const char *, qsizetype> b)
{
    Identity x;
    Identity y;
    if (!a.first || !b.first || !identityOf(a, x) || !identityOf(b, y))
        return false;
    const Catalogue::Grouping &g = x.grouping;
    const Catalogue::Grouping &h = y.grouping;
    return x.lineKey == y.lineKey && x.name == y.name && x.sku == y.sku && g.categoryId == h.categoryId
        && g.brandId == h.brandId && g.hasCategoryName == h.hasCategoryName && g.categoryName == h.categoryName
        && g.hasBrandName == h.hasBrandName && g.brandName == h.brandName;
}
