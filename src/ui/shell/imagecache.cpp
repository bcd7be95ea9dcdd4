#include "imagecache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

// Pictures are answered from the cache when there is a copy, whatever the server said about
// freshness: product pictures change name when they change, and the counter must not wait
// on the network (or fail offline) for a picture it has already seen.
class CachingAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        if (op != GetOperation || original.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid())
            return QNetworkAccessManager::createRequest(op, original, data);
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

ImageCacheFactory::ImageCacheFactory(QString cacheFolder, qint64 maxBytes)
    : m_folder(std::move(cacheFolder)), m_maxBytes(maxBytes)
{
}

QString ImageCacheFactory::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    auto *manager = new CachingAccessManager(parent);
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_folder);
    cache->setMaximumCacheSize(m_maxBytes);
    manager->setCache(cache);
    return manager;
}
