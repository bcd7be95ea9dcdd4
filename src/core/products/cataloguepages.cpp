/*
 * Keeps the download's page table as one JSON string under a single box key, so the next download
 * can send each page's validators and recognise unchanged bytes by digest. Loading gives an empty
 * table when the entry is absent or cannot be parsed. The download still checks count and location
 * against the products box before relying on it.
 */
#include "products/cataloguepages.h"

#include "net/jsonfields.h"
#include "store/box.h"

namespace {
const QString kKey = QStringLiteral("catalogue_pages");

std::string text(const QByteArray &bytes)
{
    return bytes.toStdString();
}

QByteArray bytesOf(const Json &j, const char *name)
{
    const Json *m = JsonRead::member(j, name);
    return m && m->is_string() ? QByteArray::fromStdString(m->get<std::string>()) : QByteArray();
}

// A missing field, or a number stored as 3.0 rather than 3, reads as 0.
qint64 intOf(const Json &j, const char *name)
{
    const Json *m = JsonRead::member(j, name);
    return m && m->is_number_integer() ? m->get<qint64>() : 0;
}
} // namespace

CataloguePages CataloguePages::load(const Box &box)
{
    CataloguePages table;
    try {
        const std::optional<Value> value = box.value(BoxKey(kKey));
        if (!value || !value->is<QString>())
            return table;
        const Json j = Json::parse(value->get<QString>().toStdString());
        table.productCount = intOf(j, "count");
        table.location = intOf(j, "location");
        table.sellable = intOf(j, "sellable");
        table.outOfStock = intOf(j, "out_of_stock");
        const Json *pages = JsonRead::member(j, "pages");
        // Without a page list, the totals read above are dropped too.
        if (!pages || !pages->is_array())
            return {};
        // Order matters: the download looks up page n at index n - 1.
        for (const Json &p : *pages) {
            CataloguePage page;
            page.etag = bytesOf(p, "etag");
            page.lastModified = bytesOf(p, "modified");
            page.digest = QByteArray::fromHex(bytesOf(p, "digest"));
            // Left unset when absent, so the download falls back on hasNext to decide whether to
            // go on.
            if (const Json *last = JsonRead::member(p, "last"); last && last->is_number_integer())
                page.lastPage = last->get<qint64>();
            const Json *next = JsonRead::member(p, "next");
            page.hasNext = next && next->is_boolean() && next->get<bool>();
            table.pages.append(page);
        }
    } catch (...) {
        return {}; // unreadable: the next download asks for everything
    }
    return table;
}

void CataloguePages::save(Box &box) const
{
    Json list = Json::array();
    for (const CataloguePage &p : pages) {
        Json j = Json::object();
        j["etag"] = text(p.etag);
        j["modified"] = text(p.lastModified);
        // The digest is raw bytes, which need not be valid UTF-8 as JSON strings must be; hex
        // turns 20 bytes into 40 plain characters.
        j["digest"] = text(p.digest.toHex());
        if (p.lastPage)
            j["last"] = *p.lastPage;
        j["next"] = p.hasNext;
        list.push_back(std::move(j));
    }
    Json j = Json::object();
    j["count"] = productCount;
    j["location"] = location;
    j["sellable"] = sellable;
    j["out_of_stock"] = outOfStock;
    j["pages"] = std::move(list);
    box.put(BoxKey(kKey), Value(QString::fromStdString(j.dump())));
}

void CataloguePages::clear(Box &box)
{
    if (box.containsKey(BoxKey(kKey)))
        box.deleteKey(BoxKey(kKey));
}
