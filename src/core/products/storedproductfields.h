#pragma once

#include "products/catalogue.h"

// A few fields of a stored product read straight from its bytes, for walks over the whole
// catalogue (the line-key index, the filter chips) where building every record would cost
// more than everything else together. Only plain values are stepped over; anything else, or
// bytes that end early, answers false and the caller reads the record the general way.
namespace StoredProductFields {

// The line key (variation id, else product id) and/or the category and brand.
bool read(const char *data, qsizetype size, qint64 *lineKey, Catalogue::Grouping *grouping);

// The SKU (a variation's sub-SKU), in place.
bool sku(const char *data, qsizetype size, std::string_view &out);
// Name, SKU, category and brand, in place.
bool searchable(const char *data, qsizetype size, Catalogue::Searchable &out);

// Whether two stored products are the same item in the same place of a list: the same line
// key, name, SKU, category and brand (stock and prices may differ). False when either cannot
// be read this way.
bool sameItem(std::pair<const char *, qsizetype> a, std::pair<const char *, qsizetype> b);

} // namespace StoredProductFields
