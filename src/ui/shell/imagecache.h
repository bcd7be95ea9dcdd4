#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// Gives the QML engine network access with a disk cache for pictures (product images, the
// business's slides): a picture fetched once is shown from the cache afterwards, also
// offline, and survives a restart. Set on the engine before anything is loaded.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 kDefaultMaxBytes = 200LL * 1024 * 1024;

    explicit ImageCacheFactory(QString cacheFolder, qint64 maxBytes = kDefaultMaxBytes);

    // Called by the engine, possibly from its image loading thread.
    QNetworkAccessManager *create(QObject *parent) override;

    QString cacheFolder() const { return m_folder; }
    // The per-user folder the terminal keeps its pictures in.
    static QString defaultFolder();

private:
    const QString m_folder;
    const qint64 m_maxBytes;
};
