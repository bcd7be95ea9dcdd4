#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <nlohmann/json.hpp>

// What the customer display screen shows: the business facts from the launch map, the carousel
// position and the last cart snapshot, already turned into the texts the screen draws.
class CustomerDisplayModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString businessName READ businessName NOTIFY launchChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY launchChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY launchChanged)
    Q_PROPERTY(QStringList imageUrls READ imageUrls NOTIFY launchChanged)
    Q_PROPERTY(bool hasImages READ hasImages NOTIFY launchChanged)
    Q_PROPERTY(int currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool carouselRunning READ carouselRunning NOTIFY carouselRunningChanged)
    Q_PROPERTY(int carouselInterval READ carouselInterval WRITE setCarouselInterval NOTIFY carouselIntervalChanged)

    Q_PROPERTY(QVariantList items READ items NOTIFY cartChanged)
    Q_PROPERTY(bool cartEmpty READ cartEmpty NOTIFY cartChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY cartChanged)
    Q_PROPERTY(bool discountVisible READ discountVisible NOTIFY cartChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY cartChanged)
    Q_PROPERTY(bool taxVisible READ taxVisible NOTIFY cartChanged)
    Q_PROPERTY(QString taxText READ taxText NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)

public:
    static constexpr int defaultCarouselInterval = 5000;

    explicit CustomerDisplayModel(QObject *parent = nullptr);

    // The launch map's business name, currency and carousel pictures; the pictures are found
    // under imageBaseUrl, the back-office server's address.
    void setLaunchMap(const nlohmann::ordered_json &launchMap, const QString &imageBaseUrl);
    // Replaces the whole cart view with the snapshot; nothing is merged.
    void applySnapshot(const nlohmann::ordered_json &snapshot);
    // A call from the terminal. Only "updateCart" is understood; true when the cart view changed.
    bool handleCall(const QString &method, const QString &argument);

    QString businessName() const { return m_businessName; }
    QString currency() const { return m_currency; }
    QString welcomeText() const;
    QStringList imageUrls() const { return m_imageUrls; }
    bool hasImages() const { return !m_imageUrls.isEmpty(); }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);
    bool carouselRunning() const { return m_timer.isActive(); }
    int carouselInterval() const { return m_timer.interval(); }
    void setCarouselInterval(int ms);

    QVariantList items() const { return m_items; }
    bool cartEmpty() const { return m_items.isEmpty(); }
    QString subtotalText() const { return m_subtotalText; }
    bool discountVisible() const { return m_discountVisible; }
    QString discountText() const { return m_discountText; }
    bool taxVisible() const { return m_taxVisible; }
    QString taxText() const { return m_taxText; }
    QString totalText() const { return m_totalText; }

    // The carousel runs only when there are pictures to turn.
    Q_INVOKABLE void startCarousel();
    Q_INVOKABLE void stopCarousel();
    // One tick of the carousel: the next page, back to the first after the last.
    Q_INVOKABLE void advanceCarousel();

Q_SIGNALS:
    void launchChanged();
    void currentPageChanged();
    void carouselRunningChanged();
    void carouselIntervalChanged();
    void cartChanged();

private:
    QString money(const QString &amount) const { return m_currency + amount; }

    QString m_businessName;
    QString m_currency;
    QStringList m_imageUrls;
    int m_currentPage = 0;
    QTimer m_timer;

    QVariantList m_items;
    QString m_subtotalText;
    bool m_discountVisible = false;
    QString m_discountText;
    bool m_taxVisible = false;
    QString m_taxText;
    QString m_totalText;
};
