/*
 * Serves the products box as one shared catalogue that decodes records when they are read, and
 * applies stock changes to it through an index by line key. getProducts hands out the same
 * BoxCatalogue until a change notice from the box retires it; smaller changes only add revisions
 * to it. A stock update goes from line key to box key, changes working copies and writes them
 * together, and the notice of that write then brings catalogue and index up to date. The two
 * listen to the box through separate connections. m_replacing and m_revising are set only around a
 * box write, so they matter only to notices delivered during it.
 */
#include "products/localproductservice.h"

#include "products/storedproductfields.h"
#include "common/apperror.h"
#include "common/log.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/boxgeneration.h"
#include "store/recordstore.h"
#include "store/recordview.h"
#include "store/storesetup.h"

#include <QHash>
#include <QScopedValueRollback>
#include <algorithm>
#include <map>

namespace {
void logStockError(const QString &text)
{
    blog(QStringLiteral("Error updating stock: ") + text);
}

// Logged both when the index has no such line key and when the indexed record gives no product.
const QString kNotFound = QStringLiteral("Product not found in local cache");
// Both listeners follow a notice key by key up to this many keys; with 257 the catalogue or the
// index is dropped and built again on the next use.
constexpr qsizetype kIncrementalLimit = 256;

// Where `key` is or would go in a list sorted by box key.
template <class Entries>
auto placeOfKey(Entries &entries, const BoxKey &key)
{
    // The result is end() when all keys are smaller, and otherwise may point at a larger key, so a
    // lookup must still compare the key. An insert can use the place as it is.
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto &e, const BoxKey &wanted) { return e.first < wanted; });
}
}

LocalProductService::LocalProductService(RecordStore &store, QObject *parent) : QObject(parent), m_store(store) {}

LocalProductService::~LocalProductService() = default;

Box &LocalProductService::productsBox() const
{
    return m_store.box(BoxNames::products);
}

// The stored catalogue as holders see it: positions map to box keys (0, 1, ... as a catalogue
// download stores them, or a list of keys when they have gaps), and products are decoded from
// the box when read.
class LocalProductService::BoxCatalogue : public Catalogue::Source
{
public:
    BoxCatalogue(Box &box, LocalProductService *service) : box(&box), service(service) {}

    qsizetype size() const override { return count; }

    std::optional<Product> at(qsizetype i) const override
    {
        // box is null once another catalogue has taken over the keys, so an old holder reads
        // nothing instead of a different product under the same position.
        if (!box || i < 0 || i >= count)
            return std::nullopt;
        // A record that throws while being read counts as absent, just like a position out of
        // range.
        try {
            return box->get<Product>(keyAt(i));
        } catch (...) {
            return std::nullopt;
        }
    }

    void forEach(const std::function<void(qsizetype, const Product &)> &f) const override
    {
        // Counting positions along the walk works only while the box holds exactly the keys this
        // source was built from.
        if (current && box) {
            // The source is the box's key for key: one walk, no cache of the records.
            qsizetype i = 0;
            box->forEachRecord<Product>([&](const BoxKey &, Product &&p) { f(i++, p); });
            return;
        }
        // After a key came or went, each position is read through its remembered key. One that
        // gives nothing is skipped without shifting the numbers of those after it.
        for (qsizetype i = 0; i < count; ++i) {
            if (const std::optional<Product> p = at(i))
                f(i, *p);
        }
    }

    void forEachGrouping(const std::function<void(qsizetype, const Catalogue::Grouping &)> &f) const override
    {
        if (!current || !box) {
            Catalogue::Source::forEachGrouping(f);
            return;
        }
        // Four fields of each stored record read in place: no product is built.
        const RecordRegistry *registry = box->registry();
        qsizetype i = 0;
        box->forEachEncoded([&](const BoxKey &, const char *data, qsizetype size) {
            Catalogue::Grouping g;
            // The null argument is the line key, which is not wanted here. The names in g are
            // views, so a callback must copy what it wants to keep.
            if (StoredProductFields::read(data, size, nullptr, &g)) {
                f(i++, g);
                return;
            }
            // Start again from an empty grouping, so that nothing a failed read may have filled in
            // is passed on.
            g = Catalogue::Grouping();
            if (const std::optional<RecordView> view = RecordView::of(data, size, registry, RecordTypeId<Product>::value, fieldNo(&Product::brandName))) {
                g.categoryId = view->wholeNumber(fieldNo(&Product::categoryId));
                if (const auto name = view->textBytes(fieldNo(&Product::categoryName))) {
                    g.categoryName = std::string_view(name->first, size_t(name->second));
                    g.hasCategoryName = true;
                }
                g.brandId = view->wholeNumber(fieldNo(&Product::brandId));
                if (const auto name = view->textBytes(fieldNo(&Product::brandName))) {
                    g.brandName = std::string_view(name->first, size_t(name->second));
                    g.hasBrandName = true;
                }
            }
            // Reported even when no view could be made: leaving a record out would shift the
            // position of every later one.
            f(i++, g);
        });
    }

    void forEachSku(const std::function<void(qsizetype, std::string_view)> &f) const override
    {
        if (!current || !box) {
            Catalogue::Source::forEachSku(f);
            return;
        }
        const RecordRegistry *registry = box->registry();
        qsizetype i = 0;
        box->forEachEncoded([&](const BoxKey &, const char *data, qsizetype size) {
            std::string_view sku;
            if (StoredProductFields::sku(data, size, sku)) {
                f(i++, sku);
                return;
            }
            ByteReader r(data, size, registry);
            const Value v = r.value();
            // The view passed on points into this local array and ends with the callback. A value
            // that is no Product gives an empty sku, which keeps the count in step.
            const QByteArray whole = v.recordAs<Product>() ? v.recordAs<Product>()->sku.toUtf8() : QByteArray();
            f(i++, std::string_view(whole.constData(), size_t(whole.size())));
        });
    }

    void forEachSearchable(const std::function<void(qsizetype, const Catalogue::Searchable &)> &f) const override
    {
        if (!current || !box) {
            Catalogue::Source::forEachSearchable(f);
            return;
        }
        const RecordRegistry *registry = box->registry();
        qsizetype i = 0;
        box->forEachEncoded([&](const BoxKey &key, const char *data, qsizetype size) {
            Catalogue::Searchable s;
            if (StoredProductFields::searchable(data, size, s)) {
                f(i++, s);
                return;
            }
            // Read the general way, for the one record: the default walk builds the texts.
            Q_UNUSED(registry);
            const std::optional<Product> p = box->get<Product>(key);
            // The one-item catalogue numbers its product from 0, so its position is ignored and i
            // is passed instead. A record that cannot be had becomes a default Product, which
            // still takes up its position.
            Catalogue(QList<Product>{p.value_or(Product())}).forEachSearchable([&](qsizetype, const Catalogue::Searchable &one) { f(i, one); });
            ++i;
        });
    }

    std::optional<qsizetype> find(qint64 lineKey) const override
    {
        // The index answers for the box as it is now, so it may be used only while this source is
        // current. Both ways give the first product in key order with that line key; the scan
        // below has to decode products until it meets it.
        if (current && box && service) {
            const std::optional<BoxKey> key = service->keyForLineKey(lineKey);
            return key ? positionOf(*key) : std::nullopt;
        }
        for (qsizetype i = 0; i < count; ++i) {
            const std::optional<Product> p = at(i);
            if (p && p->lineKey() == lineKey)
                return i;
        }
        return std::nullopt;
    }

    quint64 revision() const override { return rev; }

    std::optional<std::vector<qsizetype>> changedSince(quint64 since) const override
    {
        // No value means the log no longer reaches back that far and the caller must assume
        // anything changed. An empty list means that nothing did.
        if (since < knownFrom)
            return std::nullopt;
        std::vector<qsizetype> out;
        for (const auto &[revision, position] : log) {
            if (revision > since)
                out.push_back(position);
        }
        // A position touched several times is given once: with changes at revisions 7 and 9 to
        // position 5, asking since 6 yields a single 5.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    // There is no range check here; the caller must keep i between 0 and count - 1.
    BoxKey keyAt(qsizetype i) const { return keys.empty() ? BoxKey(quint32(i)) : keys[size_t(i)]; }

    std::optional<qsizetype> positionOf(const BoxKey &key) const
    {
        if (keys.empty()) {
            if (!key.isInt() || qint64(key.toInt()) >= count)
                return std::nullopt;
            return qsizetype(key.toInt());
        }
        // The position is the place in the sorted list: with keys 2, 5 and 9, key 5 is at position
        // 1 and key 6 has none.
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at == keys.end() || !(*at == key))
            return std::nullopt;
        return qsizetype(at - keys.begin());
    }

    void touched(qsizetype position)
    {
        log.emplace_back(++rev, position);
        // Holders further behind than this rebuild from scratch.
        if (log.size() > kChangesKept) {
            log.erase(log.begin(), log.begin() + std::ptrdiff_t(kChangesKept / 2));
            // The revision just before the oldest entry kept is the earliest that can still be
            // answered. When revision 1025 overfills the log, entries 1 to 512 go and knownFrom
            // becomes 512: since 512 is answered, since 511 is not.
            knownFrom = log.front().first - 1;
        }
    }

    static constexpr size_t kChangesKept = 1024;

    QPointer<Box> box; // cleared when the box holds another catalogue now
    // Holders may outlive the service; once it is gone this is null and find scans instead of
    // using the index.
    QPointer<LocalProductService> service;
    qsizetype count = 0;
    std::vector<BoxKey> keys; // empty: the keys are 0 .. count - 1
    bool current = true;      // the box holds exactly these keys
    quint64 rev = 0;
    quint64 knownFrom = 0; // the changes after this revision are in the log
    std::vector<std::pair<quint64, qsizetype>> log;
};

Catalogue LocalProductService::getProducts() const
{
    Box &box = productsBox();
    // Comparing the box as well catches a store that now gives another Box object, whose records
    // the cached source would not show.
    if (!m_catalogue || m_catalogueBox != &box)
        loadCatalogue(box);
    // Each Catalogue returned shares ownership of the one source, so a revision added later is
    // seen by all its holders.
    return Catalogue(std::shared_ptr<const Catalogue::Source>(m_catalogue));
}

void LocalProductService::loadCatalogue(Box &box) const
{
    // Without this a reload would leave the earlier connection in place, and one notice would be
    // handled twice.
    QObject::disconnect(m_catalogueConnection);
    auto *self = const_cast<LocalProductService *>(this);
    auto catalogue = std::make_shared<BoxCatalogue>(box, self);
    catalogue->count = box.length();
    // Ascending distinct whole numbers ending at count - 1 are 0 .. count - 1: no list needed.
    const std::optional<BoxKey> last = catalogue->count > 0 ? box.keyAt(int(catalogue->count - 1)) : std::nullopt;
    // With three products, a last key of 2 means 0, 1, 2 and the list stays empty; a last key of 3
    // means a gap, as in 0, 1, 3, and the keys are copied. An empty box has no last key and needs
    // no list.
    if (last && !(last->isInt() && qint64(last->toInt()) == catalogue->count - 1)) {
        const QList<BoxKey> keys = box.keys();
        catalogue->keys.assign(keys.cbegin(), keys.cend());
    }
    m_catalogue = std::move(catalogue);
    m_catalogueBox = &box;
    m_catalogueConnection = connect(&box, &Box::changed, self, &LocalProductService::onCatalogueChanged);
}

void LocalProductService::dropCatalogue(bool replaced)
{
    QObject::disconnect(m_catalogueConnection);
    if (m_catalogue) {
        // Holders may still have this source. From now on it must not walk the box or ask the
        // index, as the positions of either may differ from its own.
        m_catalogue->current = false;
        // Another catalogue under the same keys: the old positions name nothing now.
        if (replaced)
            m_catalogue->box.clear();
    }
    // This gives up only the service's share; the source lives on until its last holder lets go.
    m_catalogue.reset();
    m_catalogueBox.clear();
    QMetaObject::invokeMethod(this, &LocalProductService::catalogueReplaced, Qt::QueuedConnection);
}

void LocalProductService::onCatalogueChanged(const QList<BoxKey> &keys)
{
    Box *box = m_catalogueBox.data();
    if (!box || !m_catalogue)
        return;
    // An equal length is the check that a revised swap really kept its items. If it differs, the
    // next test sees m_revising still set and drops the catalogue as replaced.
    if (m_revising && m_catalogue->count == box->length()) {
        for (qsizetype position : *m_revising)
            m_catalogue->touched(position);
        return;
    }
    if (m_replacing || m_revising || box->isEmpty() || keys.size() > kIncrementalLimit) {
        dropCatalogue(true);
        return;
    }
    // All keys are checked before any is marked as touched, so a notice that mixes edits with an
    // added product leaves no half-made set of revisions behind.
    for (const BoxKey &key : keys) {
        // A product that came or went moves the others: the next getProducts lists them anew.
        if (m_catalogue->positionOf(key).has_value() != box->containsKey(key)) {
            dropCatalogue(false);
            return;
        }
    }
    // A key that neither the catalogue nor the box has passes the check above and is skipped here.
    for (const BoxKey &key : keys) {
        if (const std::optional<qsizetype> position = m_catalogue->positionOf(key))
            m_catalogue->touched(*position);
    }
}

void LocalProductService::saveProducts(const QList<Product> &products)
{
    std::vector<Value> values;
    values.reserve(size_t(products.size()));
    for (const Product &p : products)
        values.push_back(Value::record(p));
    // All at once: a download that fails while writing leaves the old catalogue, not an empty one.
    const QScopedValueRollback<bool> replacing(m_replacing, true);
    // The flag is needed for small catalogues: ten products written over ten others keep keys 0 to
    // 9, and without it the notice would look like ten edits of the same products.
    productsBox().replaceAll(std::move(values));
}

void LocalProductService::swapIn(BoxGeneration generation, const std::vector<qsizetype> *revised)
{
    // Exactly one of the two flags is set: without a list of positions the swap counts as a new
    // catalogue, with one as a revision.
    const QScopedValueRollback<bool> replacing(m_replacing, revised == nullptr);
    // The pointer is borrowed from the caller and put back on return or on a throw, so the list
    // need only live as long as this call.
    const QScopedValueRollback<const std::vector<qsizetype> *> revising(m_revising, revised);
    productsBox().swapIn(std::move(generation));
    if (revised)
        QMetaObject::invokeMethod(this, &LocalProductService::catalogueRevised, Qt::QueuedConnection);
}

void LocalProductService::updateProductStock(qint64 productId, double quantity, std::optional<qint64> variationId)
{
    updateProductStocks({StockChange{productId, quantity, variationId}});
}

void LocalProductService::updateProductStocks(const QList<StockChange> &changes)
{
    try {
        Box &box = productsBox();
        ensureIndex(box);
        // Apply the changes in order to working copies, so two lines of one product lower it
        // twice, then write all touched products in one append.
        std::map<BoxKey, Product> touched;
        // Keeps the order in which products are first met, since the map sorts them by key; the
        // writes follow this list.
        std::vector<BoxKey> order;
        for (const StockChange &change : changes) {
            const qint64 lineKey = change.variationId.value_or(change.productId);
            const auto key = keyForLineKey(lineKey);
            // A line without a product is logged and passed over, and the remaining changes still
            // apply.
            if (!key) {
                logStockError(kNotFound);
                continue;
            }
            // A second line for the same product must find the first one's copy. With 10 in stock
            // and lines of 3 and 2, the copy goes to 7 and then 5, and only the 5 is written;
            // reading the box again would give 8.
            auto it = touched.find(*key);
            if (it == touched.end()) {
                const auto product = box.get<Product>(*key);
                if (!product) {
                    logStockError(kNotFound);
                    continue;
                }
                it = touched.emplace(*key, *product).first;
                order.push_back(*key);
            }
            // A product without a stock count keeps its number but is already in the order list,
            // so it is written back as it was.
            if (it->second.stockTracked)
                it->second.currentStock -= change.quantity;
        }
        if (order.empty())
            return;
        std::vector<std::pair<BoxKey, Value>> writes;
        writes.reserve(order.size());
        for (const BoxKey &key : order)
            writes.emplace_back(key, Value::record(touched.at(key)));
        box.putAll(std::move(writes));
    } catch (const std::exception &e) {
        logStockError(errorText(e));
    } catch (...) {
        logStockError(currentErrorText());
    }
}

std::optional<BoxKey> LocalProductService::keyForLineKey(qint64 lineKey)
{
    ensureIndex(productsBox());
    // Only the line key is compared, which lands on the first of its entries. As entries with
    // equal line keys are sorted by box key, that is the product with the lowest key.
    const auto it = std::lower_bound(m_byLineKey.cbegin(), m_byLineKey.cend(), lineKey,
                                     [](const LineEntry &e, qint64 wanted) { return e.first < wanted; });
    if (it == m_byLineKey.cend() || it->first != lineKey)
        return std::nullopt;
    return it->second;
}

void LocalProductService::ensureIndex(Box &box)
{
    // onBoxChanged clears m_indexedBox after a large change, so this comparison also triggers the
    // rebuild it put off.
    if (m_indexedBox == &box)
        return;
    rebuildIndex(box);
}

void LocalProductService::rebuildIndex(Box &box)
{
    QObject::disconnect(m_boxConnection);
    m_byLineKey.clear();
    m_lineKeyOf.clear();
    m_byLineKey.reserve(size_t(box.length()));
    m_lineKeyOf.reserve(size_t(box.length()));
    // Key order: the key list comes out sorted, the line-key list is sorted once at the end.
    // Two fields of each record read in place; a record that resists is read whole.
    const RecordRegistry *registry = box.registry();
    box.forEachEncoded([&](const BoxKey &key, const char *data, qsizetype size) {
        qint64 lineKey = 0;
        if (!StoredProductFields::read(data, size, &lineKey, nullptr)) {
            ByteReader r(data, size, registry);
            const Value v = r.value();
            // A value that is not a Product gets no entry in either list, so no stock change can
            // reach it.
            const Product *p = v.recordAs<Product>();
            if (!p)
                return;
            lineKey = p->lineKey();
        }
        m_byLineKey.emplace_back(lineKey, key);
        m_lineKeyOf.emplace_back(key, lineKey);
    });
    std::sort(m_byLineKey.begin(), m_byLineKey.end());
    // Set only after both lists are complete: if the walk throws, the box does not count as
    // indexed and the next use builds the index again.
    m_indexedBox = &box;
    m_boxConnection = connect(&box, &Box::changed, this, &LocalProductService::onBoxChanged);
}

void LocalProductService::onBoxChanged(const QList<BoxKey> &keys)
{
    Box *box = m_indexedBox.data();
    if (!box)
        return;
    // The same items under the same keys: every line key stays where it was.
    if (m_revising)
        return;
    // A catalogue download rewrites the whole box: rebuild on the next stock update instead
    // of following every key now.
    if (box->isEmpty() || keys.size() > kIncrementalLimit) {
        // With the lists emptied there is nothing to follow, and rebuildIndex connects again when
        // the index is next needed.
        QObject::disconnect(m_boxConnection);
        m_indexedBox.clear();
        m_byLineKey = {};
        m_lineKeyOf = {};
        return;
    }
    for (const BoxKey &key : keys) {
        // A removed key has no value, so p stays null and the key is only taken out of the index.
        const std::optional<Value> value = box->value(key);
        const Product *p = value ? value->recordAs<Product>() : nullptr;
        const auto old = lineKeyOf(key);
        // A stock update keeps the line key: nothing to move.
        if (p && old != m_lineKeyOf.end() && old->second == p->lineKey())
            continue;
        // The old pair must go before the new one is added, or the former line key would still
        // lead to this product. For a key not yet indexed this does nothing.
        unindex(key);
        if (p)
            index(key, p->lineKey());
    }
}

std::vector<LocalProductService::KeyEntry>::iterator LocalProductService::lineKeyOf(const BoxKey &key)
{
    const auto it = placeOfKey(m_lineKeyOf, key);
    return it != m_lineKeyOf.end() && it->first == key ? it : m_lineKeyOf.end();
}

void LocalProductService::unindex(const BoxKey &key)
{
    const auto old = lineKeyOf(key);
    if (old == m_lineKeyOf.end())
        return;
    // The search is for the whole pair, because several products can share a line key and only
    // this one's entry may go.
    const LineEntry entry(old->second, key);
    const auto at = std::lower_bound(m_byLineKey.begin(), m_byLineKey.end(), entry);
    if (at != m_byLineKey.end() && *at == entry)
        m_byLineKey.erase(at);
    m_lineKeyOf.erase(old);
}

void LocalProductService::index(const BoxKey &key, qint64 lineKey)
{
    const LineEntry entry(lineKey, key);
    // Inserting at the sorted place keeps the binary searches valid and the winner right: line key
    // 7 with box key 4 goes after line key 7 with box key 1, which still wins. The key must not be
    // in the lists already.
    m_byLineKey.insert(std::lower_bound(m_byLineKey.begin(), m_byLineKey.end(), entry), entry);
    m_lineKeyOf.insert(placeOfKey(m_lineKeyOf, key), KeyEntry(key, lineKey));
}
