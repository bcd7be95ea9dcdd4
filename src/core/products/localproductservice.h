#pragma once

#include "products/catalogue.h"
#include "products/product.h"
#include "store/boxkey.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class Box;
class BoxGeneration;
class RecordStore;

// One stock movement asked for by a sale line or a returned line. A negative quantity raises
// the stock.
struct StockChange
{
    qint64 productId = 0;
    double quantity = 0;
    std::optional<qint64> variationId;
};

// The product catalogue in products_box and its stock. Stock updates find the product by line
// key through an index that follows the box's own change notices, so a sale never scans the
// catalogue. The only notice it gives is catalogueReplaced; the box tells its watchers the rest.
class LocalProductService : public QObject
{
    Q_OBJECT
public:
    explicit LocalProductService(RecordStore &store, QObject *parent = nullptr);
    ~LocalProductService() override;

    // Every product, in key order (the order of the last saveProducts), read from the box when
    // asked for: the one catalogue every holder shares. It follows the box: a stock change is a
    // new revision of it, a product added or removed or a new catalogue a new one.
    Catalogue getProducts() const;
    // Replaces the whole catalogue with the list in order (keys 0, 1, ...), all at once: when the
    // write fails the old catalogue stays.
    void saveProducts(const QList<Product> &products);
    // The same with a catalogue built and written elsewhere (see CatalogueDownload). With
    // `revised`, the new catalogue holds the same items in the same places, changed only at
    // those positions (stock, prices): holders then get a revision of the catalogue they have,
    // as after a stock change, instead of a new one to take up whole.
    void swapIn(BoxGeneration generation, const std::vector<qsizetype> *revised = nullptr);
    RecordStore &store() const { return m_store; }

    // Lowers the stock of the first product, in key order, whose line key is the variation id
    // when given, else the product id. Never throws: failures are logged as
    // "Error updating stock: ..." and the caller's sale or return stands.
    void updateProductStock(qint64 productId, double quantity, std::optional<qint64> variationId);
    // The same for several changes, applied one after another (two lines of one variation lower
    // it twice) and written in one durable append. Never throws.
    void updateProductStocks(const QList<StockChange> &changes);

    // The key, in products_box, of the first product with this line key.
    std::optional<BoxKey> keyForLineKey(qint64 lineKey);

signals:
    // The catalogue getProducts gave out is no longer the box's: a product came or went, or a
    // new catalogue was stored. Its holders take the new one. Deferred to after the write.
    void catalogueReplaced();
    // A new catalogue of the same items came in as a revision of the one given out (deferred).
    void catalogueRevised();

private:
    class BoxCatalogue;

    // (line key, box key), and (box key, line key): sorted lists, a few dozen bytes a product.
    using LineEntry = std::pair<qint64, BoxKey>;
    using KeyEntry = std::pair<BoxKey, qint64>;

    Box &productsBox() const;
    void loadCatalogue(Box &box) const;
    void onCatalogueChanged(const QList<BoxKey> &keys);
    void dropCatalogue(bool replaced);
    void ensureIndex(Box &box);
    void rebuildIndex(Box &box);
    void onBoxChanged(const QList<BoxKey> &keys);
    std::vector<KeyEntry>::iterator lineKeyOf(const BoxKey &key);
    void unindex(const BoxKey &key);
    void index(const BoxKey &key, qint64 lineKey);

    RecordStore &m_store;
    mutable QPointer<Box> m_catalogueBox;
    mutable QMetaObject::Connection m_catalogueConnection;
    mutable std::shared_ptr<BoxCatalogue> m_catalogue;
    bool m_replacing = false; // saveProducts is writing a new catalogue
    const std::vector<qsizetype> *m_revising = nullptr; // swapIn of the same items
    QPointer<Box> m_indexedBox;
    QMetaObject::Connection m_boxConnection;
    // By line key, then box key: the first entry of a line key is the product that wins.
    std::vector<LineEntry> m_byLineKey;
    std::vector<KeyEntry> m_lineKeyOf; // by box key
};
