#include "products/localproductservice.h"

#include "common/apperror.h"
#include "common/log.h"
#include "store/adapters.h"
#include "store/box.h"
#include "store/heldblock.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace {
void logStockError(const QString &text)
{
    blog(QStringLiteral("Error updating stock: ") + text);
}

const QString kNotFound = QStringLiteral("Product not found in local cache");
constexpr qsizetype kIncrementalLimit = 256;
}

size_t LocalProductService::BoxKeyHash::operator()(const BoxKey &key) const
{
    return key.isInt() ? std::hash<quint32>()(key.toInt()) : size_t(qHash(key.toText()));
}

LocalProductService::LocalProductService(RecordStore &store, QObject *parent) : QObject(parent), m_store(store) {}

LocalProductService::~LocalProductService() = default;

Box &LocalProductService::productsBox() const
{
    return m_store.box(BoxNames::products);
}

QList<Product> LocalProductService::getProducts() const
{
    Box &box = productsBox();
    if (m_catalogueBox != &box)
        loadCatalogue(box);
    return m_catalogue;
}

void LocalProductService::loadCatalogue(Box &box) const
{
    QObject::disconnect(m_catalogueConnection);
    QList<Product> products;
    std::vector<BoxKey> keys;
    products.reserve(box.length());
    keys.reserve(size_t(box.length()));
    // A large catalogue's list is tens of megabytes filled once, front to back.
    adviseHugePages(products.constData(), qint64(products.capacity()) * qint64(sizeof(Product)));
    box.forEachRecord<Product>([&](const BoxKey &key, Product &&product) {
        keys.push_back(key);
        products.append(std::move(product));
    });
    m_catalogue = std::move(products);
    m_catalogueKeys = std::move(keys);
    m_catalogueBox = &box;
    auto *self = const_cast<LocalProductService *>(this);
    m_catalogueConnection = connect(&box, &Box::changed, self, &LocalProductService::onCatalogueChanged);
}

void LocalProductService::dropCatalogue()
{
    QObject::disconnect(m_catalogueConnection);
    m_catalogueBox.clear();
    m_catalogue = QList<Product>();
    m_catalogueKeys = {};
}

void LocalProductService::onCatalogueChanged(const QList<BoxKey> &keys)
{
    Box *box = m_catalogueBox.data();
    // A new catalogue is decoded again when it is next asked for, not now.
    if (!box || box->isEmpty() || keys.size() > kIncrementalLimit) {
        dropCatalogue();
        return;
    }
    try {
        for (const BoxKey &key : keys) {
            auto at = std::lower_bound(m_catalogueKeys.begin(), m_catalogueKeys.end(), key);
            const qsizetype pos = qsizetype(at - m_catalogueKeys.begin());
            const bool held = at != m_catalogueKeys.end() && *at == key;
            std::optional<Product> product = box->get<Product>(key);
            if (held && product) {
                m_catalogue[pos] = std::move(*product);
            } else if (held) {
                m_catalogue.removeAt(pos);
                m_catalogueKeys.erase(at);
            } else if (product) {
                m_catalogue.insert(pos, std::move(*product));
                m_catalogueKeys.insert(at, key);
            }
        }
    } catch (...) {
        dropCatalogue();
    }
}

void LocalProductService::saveProducts(const QList<Product> &products)
{
    std::vector<Value> values;
    values.reserve(size_t(products.size()));
    for (const Product &p : products)
        values.push_back(Value::record(p));
    // All at once: a download that fails while writing leaves the old catalogue, not an empty one.
    productsBox().replaceAll(std::move(values));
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
        std::vector<BoxKey> order;
        for (const StockChange &change : changes) {
            const qint64 lineKey = change.variationId.value_or(change.productId);
            const auto key = keyForLineKey(lineKey);
            if (!key) {
                logStockError(kNotFound);
                continue;
            }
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
    auto it = m_keysByLineKey.find(lineKey);
    if (it == m_keysByLineKey.end() || it->second.empty())
        return std::nullopt;
    return it->second.front();
}

void LocalProductService::ensureIndex(Box &box)
{
    if (m_indexedBox == &box)
        return;
    rebuildIndex(box);
}

void LocalProductService::rebuildIndex(Box &box)
{
    QObject::disconnect(m_boxConnection);
    m_keysByLineKey.clear();
    m_lineKeyOf.clear();
    m_keysByLineKey.reserve(size_t(box.length()));
    m_lineKeyOf.reserve(size_t(box.length()));
    // Key order, so appending keeps each list ascending. Built from the decoded catalogue,
    // which the screens need anyway, rather than decoding the box a second time.
    const QList<Product> products = getProducts();
    for (qsizetype i = 0; i < products.size(); ++i) {
        const BoxKey &key = m_catalogueKeys[size_t(i)];
        m_keysByLineKey[products[i].lineKey()].push_back(key);
        m_lineKeyOf.emplace(key, products[i].lineKey());
    }
    m_indexedBox = &box;
    m_boxConnection = connect(&box, &Box::changed, this, &LocalProductService::onBoxChanged);
}

void LocalProductService::onBoxChanged(const QList<BoxKey> &keys)
{
    Box *box = m_indexedBox.data();
    if (!box)
        return;
    // A catalogue download rewrites the whole box: rebuild on the next stock update instead
    // of following every key now.
    if (box->isEmpty() || keys.size() > kIncrementalLimit) {
        QObject::disconnect(m_boxConnection);
        m_indexedBox.clear();
        m_keysByLineKey.clear();
        m_lineKeyOf.clear();
        return;
    }
    for (const BoxKey &key : keys) {
        const std::optional<Value> value = box->value(key);
        const Product *p = value ? value->recordAs<Product>() : nullptr;
        auto old = m_lineKeyOf.find(key);
        // A stock update keeps the line key: nothing to move.
        if (p && old != m_lineKeyOf.end() && old->second == p->lineKey())
            continue;
        unindex(key);
        if (p)
            index(key, p->lineKey());
    }
}

void LocalProductService::unindex(const BoxKey &key)
{
    auto old = m_lineKeyOf.find(key);
    if (old == m_lineKeyOf.end())
        return;
    auto list = m_keysByLineKey.find(old->second);
    if (list != m_keysByLineKey.end()) {
        auto &keys = list->second;
        keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
        if (keys.empty())
            m_keysByLineKey.erase(list);
    }
    m_lineKeyOf.erase(old);
}

void LocalProductService::index(const BoxKey &key, qint64 lineKey)
{
    auto &keys = m_keysByLineKey[lineKey];
    keys.insert(std::lower_bound(keys.begin(), keys.end(), key), key);
    m_lineKeyOf.emplace(key, lineKey);
}
