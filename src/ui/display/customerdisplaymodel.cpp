#include "customerdisplaymodel.h"

#include "common/log.h"
#include "common/numbers.h"

#include <QUrl>
#include <QVariantMap>

using nlohmann::ordered_json;

namespace {
const QString defaultBusinessName = QStringLiteral("BRIMTEL POS");
const QString defaultCurrency = QStringLiteral("₦");
const QString zeroAmount = QStringLiteral("0.00");
const QString imagePath = QStringLiteral("/public/uploads/carousel_images/");

// The text of a member, or nothing when it is missing or null. Amounts normally arrive as
// texts; a number is written the way the terminal would have written it.
std::optional<QString> textOf(const ordered_json &object, const char *key, bool amount)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return amount ? formatFixed2(double(it->get<qint64>())) : QString::number(it->get<qint64>());
    if (it->is_number())
        return amount ? formatFixed2(it->get<double>()) : QString::number(it->get<double>());
    return QString::fromStdString(it->dump());
}

QString imageUrl(const QString &base, const QString &name)
{
    QString root = base;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // A picture's name is one path segment: characters that mean something in a URL are escaped.
    return root + imagePath + QString::fromLatin1(QUrl::toPercentEncoding(name));
}
}

CustomerDisplayModel::CustomerDisplayModel(QObject *parent)
    : QObject(parent), m_businessName(defaultBusinessName), m_currency(defaultCurrency)
{
    m_timer.setInterval(defaultCarouselInterval);
    connect(&m_timer, &QTimer::timeout, this, &CustomerDisplayModel::advanceCarousel);
    applySnapshot(ordered_json::object());
}

void CustomerDisplayModel::setLaunchMap(const ordered_json &launchMap, const QString &imageBaseUrl)
{
    m_businessName = textOf(launchMap, "business_name", false).value_or(defaultBusinessName);
    m_currency = textOf(launchMap, "currency", false).value_or(defaultCurrency);
    m_imageUrls.clear();
    if (launchMap.is_object() && launchMap.contains("carousel_images") && launchMap["carousel_images"].is_array()) {
        for (const auto &name : launchMap["carousel_images"]) {
            if (name.is_string())
                m_imageUrls.append(imageUrl(imageBaseUrl, QString::fromStdString(name.get<std::string>())));
        }
    }
    m_currentPage = 0;
    emit launchChanged();
    emit currentPageChanged();
    emit cartChanged(); // amounts carry the currency symbol
}

QString CustomerDisplayModel::welcomeText() const
{
    return QStringLiteral("Welcome to ") + m_businessName;
}

void CustomerDisplayModel::applySnapshot(const ordered_json &snapshot)
{
    m_items.clear();
    if (snapshot.is_object() && snapshot.contains("items") && snapshot["items"].is_array()) {
        for (const auto &line : snapshot["items"]) {
            if (!line.is_object())
                continue;
            const std::optional<QString> variation = textOf(line, "variation", false);
            QVariantMap entry;
            entry[QStringLiteral("name")] = textOf(line, "product_name", false).value_or(QStringLiteral("Product"));
            entry[QStringLiteral("hasVariation")] = variation.has_value();
            entry[QStringLiteral("variation")] = variation.value_or(QString());
            entry[QStringLiteral("quantityText")] =
                QStringLiteral("Qty: %1 x %2")
                    .arg(textOf(line, "quantity", false).value_or(QStringLiteral("0")),
                         money(textOf(line, "unit_price", true).value_or(zeroAmount)));
            entry[QStringLiteral("subtotalText")] = money(textOf(line, "subtotal", true).value_or(zeroAmount));
            m_items.append(entry);
        }
    }

    m_subtotalText = money(textOf(snapshot, "subtotal", true).value_or(zeroAmount));
    const std::optional<QString> discount = textOf(snapshot, "discount", true);
    m_discountVisible = discount && *discount != zeroAmount;
    m_discountText = money(QStringLiteral("-") + discount.value_or(zeroAmount));
    const std::optional<QString> tax = textOf(snapshot, "tax", true);
    m_taxVisible = tax && *tax != zeroAmount;
    m_taxText = money(tax.value_or(zeroAmount));
    m_totalText = money(textOf(snapshot, "total", true).value_or(zeroAmount));
    emit cartChanged();
}

bool CustomerDisplayModel::handleCall(const QString &method, const QString &argument)
{
    if (method != QLatin1String("updateCart"))
        return false;
    const ordered_json snapshot = ordered_json::parse(argument.toStdString(), nullptr, false);
    if (!snapshot.is_object()) {
        // A snapshot the terminal could not have meant: keep showing the last good one.
        blog(QStringLiteral("Customer Display ignored a cart update that is not a JSON object"));
        return false;
    }
    applySnapshot(snapshot);
    return true;
}

void CustomerDisplayModel::setCurrentPage(int page)
{
    if (m_imageUrls.isEmpty() || page < 0 || page >= m_imageUrls.size() || page == m_currentPage)
        return;
    m_currentPage = page;
    emit currentPageChanged();
}

void CustomerDisplayModel::setCarouselInterval(int ms)
{
    if (ms <= 0 || ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit carouselIntervalChanged();
}

void CustomerDisplayModel::startCarousel()
{
    if (m_imageUrls.isEmpty() || m_timer.isActive())
        return;
    m_timer.start();
    emit carouselRunningChanged();
}

void CustomerDisplayModel::stopCarousel()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit carouselRunningChanged();
}

void CustomerDisplayModel::advanceCarousel()
{
    if (m_imageUrls.isEmpty())
        return;
    m_currentPage = (m_currentPage + 1) % int(m_imageUrls.size());
    emit currentPageChanged();
}
