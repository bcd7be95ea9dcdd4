#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class Box;

// What the terminal knows of each page of the last catalogue it took: the server's validators
// (to ask "changed since?") and a digest of the page's bytes (for servers without
// validators). Kept beside the products box; it describes the box only while the box holds
// as many products as it says and the selling location is the same, so a cleared or edited
// catalogue is never taken for an unchanged one.
struct CataloguePage
{
    QByteArray etag;
    QByteArray lastModified;
    QByteArray digest;
    std::optional<qint64> lastPage; // as the page said
    bool hasNext = false;
};

struct CataloguePages
{
    qint64 productCount = 0;
    qint64 location = 0;
    qint64 sellable = 0;
    qint64 outOfStock = 0;
    QList<CataloguePage> pages;

    bool isEmpty() const { return pages.isEmpty(); }

    // The table in `box`; an empty one when there is none or it cannot be read.
    static CataloguePages load(const Box &box);
    // One durable write.
    void save(Box &box) const;
    static void clear(Box &box);
};
