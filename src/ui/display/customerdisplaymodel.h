#pragma once

#include "common/moneyformat.h"

#include "cartlinesmodel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>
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

    Q_PROPERTY(CartLinesModel *lines READ linesModel CONSTANT)
    Q_PROPERTY(bool cartEmpty READ cartEmpty NOTIFY cartEmptyChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY subtotalTextChanged)
    Q_PROPERTY(bool discountVisible READ discountVisible NOTIFY discountVisibleChanged)
    Q_PROPERTY(QString discountText READ discountText NOTIFY discountTextChanged)
    Q_PROPERTY(bool taxVisible READ taxVisible NOTIFY taxVisibleChanged)
    Q_PROPERTY(QString taxText READ taxText NOTIFY taxTextChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalTextChanged)

public:
    static constexpr int defaultCarouselInterval = 5000;

    explicit CustomerDisplayModel(QObject *parent = nullptr);

    // The launch map's business name, currency and carousel pictures; the pictures are found
    // under imageBaseUrl, the back-office server's address.
    void setLaunchMap(const nlohmann::ordered_json &launchMap, const QString &imageBaseUrl);
    // Replaces the whole cart view with the snapshot; nothing is merged. rewriteAll rebuilds
    // every line's texts, for when the currency changed.
    void applySnapshot(const QJsonObject &snapshot, bool rewriteAll = false);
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

    CartLinesModel *linesModel() { return &m_lines; }
    const QList<CartLineView> &lines() const { return m_lines.lines(); }
    bool cartEmpty() const { return m_cartEmpty; }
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
    // A snapshot was applied. The properties below notify only when their own value changed,
    // so a change of one line does not make the whole screen lay itself out again.
    void cartChanged();
    void cartEmptyChanged();
    void subtotalTextChanged();
    void discountVisibleChanged();
    void discountTextChanged();
    void taxVisibleChanged();
    void taxTextChanged();
    void totalTextChanged();

private:
    // An amount as the terminal sent it ("2469135.00"), written as every screen writes money.
    QString money(const QString &amount) const;
    CartLineView lineView(const QJsonObject &line) const;

    QString m_businessName;
    QString m_currency;
    MoneyFormat m_money;
    QStringList m_imageUrls;
    int m_currentPage = 0;
    QTimer m_timer;

    CartLinesModel m_lines;
    QJsonObject m_snapshot;
    QJsonArray m_items;
    bool m_cartEmpty = true;
    QString m_subtotalText;
    bool m_discountVisible = false;
    QString m_discountText;
    bool m_taxVisible = false;
    QString m_taxText;
    QString m_totalText;
};
