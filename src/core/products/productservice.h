#pragma once

#include "products/catalogue.h"
#include "products/product.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class ApiClient;
class CatalogueDownload;
class LocalProductService;
class NetworkChecker;

// The products the selling screen shows: the stored catalogue at once, refreshed when the
// screen opens by the same catalogue download the sync loop runs (a call while that runs
// shares it). Observable; download notifications are deferred to right after the current
// step. A catalogue stored by anyone else (the sync loop) is taken up too.
class ProductService : public QObject
{
    Q_OBJECT
public:
    ProductService(ApiClient &api, LocalProductService &local, NetworkChecker &network, CatalogueDownload &download,
                   QObject *parent = nullptr);

    Catalogue products() const { return m_products; }
    bool isLoading() const { return m_isLoading; }
    bool isFetching() const { return m_isFetching; }

    // Runs (or joins) the catalogue download and yields the stored products afterwards;
    // offline or on failure the stored ones as they are. While a download of ours runs, a call
    // without forceRefresh yields the current list.
    QCoro::Task<Catalogue> getProducts(bool forceRefresh = false);
    // Creates a single product on the server and puts it first. Yields none for an unexpected
    // successful status; other failures are logged and raised.
    QCoro::Task<std::optional<Product>> createProduct(QString name, QString sku, double price);

    // The server sent an empty catalogue while products are held: the cashier decides.
    bool emptyCatalogueOffered() const;
    qint64 heldProductCount() const;
    void confirmEmptyCatalogue();
    void keepHeldCatalogue();

signals:
    void changed();

private:
    Catalogue loadLocally();
    void notifyDeferred();
    void onCatalogueReplaced();

    ApiClient &m_api;
    LocalProductService &m_local;
    NetworkChecker &m_network;
    CatalogueDownload &m_download;
    Catalogue m_products;
    bool m_isLoading = false;
    bool m_isFetching = false;
};
