#pragma once

#include "products/product.h"

#include <QByteArray>
#include <QList>
#include <optional>

// Reads the server's full product list answer straight from its bytes, mapping each product as
// soon as it has been parsed and dropping its JSON, so the whole decoded answer (several times
// the size of its text) is never held at once. Variable products are expanded as
// productsFromServerList does.
//
// Answer rules: an object answer gives its "data" member (none or null: no products), which
// must be an array; an array answer is the list itself; any other JSON value gives no
// products. Text that is not JSON, an element that is not an object or a product that breaks
// its reading rules fails the whole list.
//
// A page of a paginated list also says where the list goes on: "meta"."last_page" (or a
// top-level "last_page") and "links"."next" (or "next_page_url"). A plain function of its
// bytes, safe to run on a worker thread.
struct ProductPage
{
    QList<Product> products;
    std::optional<qint64> lastPage;
    bool hasNext = false;
};

class ProductListReader
{
public:
    static QList<Product> read(const QByteArray &answer) { return readPage(answer).products; }
    // Stock is the selling location's when one is given.
    static ProductPage readPage(const QByteArray &answer, std::optional<qint64> location = std::nullopt);
};
