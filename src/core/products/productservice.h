#pragma once

#include "products/catalogue.h"
#include "products/product.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class ApiClient;
class LocalProductService;
class NetworkChecker;

// The products the selling screen shows: the stored catalogue at first, refreshed from the
// server when the screen opens (one product per server product, first variation only; the
// sync loop expands variations). Observable; download notifications are deferred to right
// after the current step. A catalogue stored by anyone else (the sync loop) is taken up too.
class ProductService : public QObject
{
    Q_OBJECT
public:
    ProductService(ApiClient &api, LocalProductService &local, NetworkChecker &network, QObject *parent = nullptr);

    Catalogue products() const { return m_products; }
    bool isLoading() const { return m_isLoading; }
    bool isFetching() const { return m_isFetching; }

    // Downloads and stores the products and yields them; offline or on failure yields the
    // stored ones. While a download runs, a call without forceRefresh yields the current list.
    QCoro::Task<Catalogue> getProducts(bool forceRefresh = false);
    // Creates a single product on the server and puts it first. Yields none for an unexpected
    // successful status; other failures are logged and raised.
    QCoro::Task<std::optional<Product>> createProduct(QString name, QString sku, double price);

signals:
    void changed();

private:
    Catalogue loadLocally();
    void notifyDeferred();
    void onCatalogueReplaced();

    ApiClient &m_api;
    LocalProductService &m_local;
    NetworkChecker &m_network;
    Catalogue m_products;
    bool m_isLoading = false;
    bool m_isFetching = false;
};
