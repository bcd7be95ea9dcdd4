/*
 * Holds a catalogue in memory for its readers and keeps it in step with the store. Changes reach
 * the store first, through a download, a creation here or another writer, and the list is then
 * read back from LocalProductService, so m_products is filled only from there. The changed signal
 * tells listeners to read again. The offer of an empty catalogue is merely passed to and from
 * CatalogueDownload, which holds its state.
 */
#include "products/productservice.h"

#include "common/apperror.h"
#include "common/log.h"
#include "net/answerlist.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "products/cataloguedownload.h"
#include "products/localproductservice.h"
#include "products/productjson.h"

using namespace JsonRead;

namespace {
const QString kProductPath = QStringLiteral("/connector/api/product");
} // namespace

ProductService::ProductService(ApiClient &api, LocalProductService &local, NetworkChecker &network,
                               CatalogueDownload &download, QObject *parent)
    : QObject(parent), m_api(api), m_local(local), m_network(network), m_download(download)
{
    m_products = m_local.getProducts();
    connect(&m_local, &LocalProductService::catalogueReplaced, this, &ProductService::onCatalogueReplaced);
    connect(&m_local, &LocalProductService::catalogueRevised, this, &ProductService::onCatalogueReplaced);
    connect(&m_download, &CatalogueDownload::offerChanged, this, &ProductService::notifyDeferred);
}

bool ProductService::emptyCatalogueOffered() const
{
    return m_download.emptyCatalogueOffered();
}

qint64 ProductService::heldProductCount() const
{
    return m_download.heldProductCount();
}

void ProductService::confirmEmptyCatalogue()
{
    m_download.confirmEmptyCatalogue();
}

void ProductService::keepHeldCatalogue()
{
    m_download.keepHeldCatalogue();
}

void ProductService::onCatalogueReplaced()
{
    try {
        const Catalogue now = m_local.getProducts();
        // Our own download or creation has taken it up already.
        if (now == m_products)
            return;
        m_products = now;
    } catch (...) {
        return; // the list in memory stays as it was
    }
    notifyDeferred();
}

// Posts the signal to the event loop, so listeners run after the current call has set its fields.
// A post still waiting when the service is destroyed is dropped by Qt.
void ProductService::notifyDeferred()
{
    QMetaObject::invokeMethod(this, &ProductService::changed, Qt::QueuedConnection);
}

// Both ends of a getProducts run, offline and after the download, come through here, so the
// loading flag is cleared even when the store cannot be read.
Catalogue ProductService::loadLocally()
{
    try {
        m_products = m_local.getProducts();
    } catch (...) {
        // the list in memory stays as it was
    }
    m_isLoading = false;
    notifyDeferred();
    return m_products;
}

QCoro::Task<Catalogue> ProductService::getProducts(bool forceRefresh)
{
    // Copies: GCC 12 moves a member named in co_return.
    if (m_isFetching && !forceRefresh)
        co_return Catalogue(m_products);
    // Set before the first co_await: another call can arrive while this one is suspended, and must
    // find the flag.
    m_isFetching = true;
    m_isLoading = true;
    notifyDeferred();
    if (!co_await m_network.isConnected()) {
        m_isFetching = false;
        co_return loadLocally();
    }
    const CatalogueDownload::Result result = co_await m_download.run();
    if (result.outcome != CatalogueDownload::Outcome::Failed)
        blog(QStringLiteral("[PRODUCT_ACCURACY] Sync Summary: %1 products processed. Sellable: %2, Out of Stock: %3")
                 .arg(result.count)
                 .arg(result.sellable)
                 .arg(result.outOfStock));
    m_isFetching = false;
    co_return loadLocally();
}

// The texts are taken by value, since the coroutine may resume after the caller's own strings are
// gone.
QCoro::Task<std::optional<Product>> ProductService::createProduct(QString name, QString sku, double price)
{
    try {
        Json body = Json::object();
        body["name"] = utf8(name);
        body["type"] = "single";
        if (!sku.isEmpty())
            body["sku"] = utf8(sku);
        body["default_sell_price"] = price;
        body["sell_price_inc_tax"] = price;
        const ApiResponse response = co_await m_api.post(kProductPath, std::move(body));
        if (response.status != 200 && response.status != 201)
            co_return std::nullopt;
        // The product may sit under "data" or be the answer itself.
        const Json *data = response.body.is_object() ? member(response.body, "data") : nullptr;
        Product product = productFromJson(asObject(isNull(data) ? response.body : *data, "product"));
        QList<Product> list = m_products.toList();
        list.prepend(product);
        m_local.saveProducts(list);
        // Read back after saving and before changed is emitted, so that a listener gets the stored
        // list.
        m_products = m_local.getProducts();
        emit changed();
        co_return std::optional<Product>(product);
    } catch (...) {
        blog(QStringLiteral("Failed to create product: ") + currentErrorText());
        throw;
    }
}
