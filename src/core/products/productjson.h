#pragma once

#include "net/jsonfields.h"
#include "products/product.h"

// One product object of the server's product list. The server puts price and stock at
// different depths depending on whether the product has variations; see the .cpp for the
// order in which the sources are tried.
// With a selling location, stock is that location's only (see productQuantity).
Product productFromJson(const Json &json, std::optional<qint64> location = std::nullopt);
// One element `variation` of product `product`'s "variations": used to expand variable
// products into one record per variation.
Product productFromVariation(const Json &product, const Json &variation, std::optional<qint64> location = std::nullopt);
Json toJson(const Product &product);

// The server's product list (an array of product objects) as local products: a variable
// product with a "variations" list gives one product per variation (none when the list is
// empty), every other object one product. One malformed product fails the whole list.
QList<Product> productsFromServerList(const Json &list, std::optional<qint64> location = std::nullopt);

// The quantity in stock of a product object and its chosen variation (or none). Negative
// figures keep their sign while summing; a negative total counts as none in stock. With a
// location, per-location rows count only where they name that location (rows that name no
// location at all are summed as before): a branch's stock is not the shop's.
double productQuantity(const Json &product, const Json *variation, std::optional<qint64> location = std::nullopt);
