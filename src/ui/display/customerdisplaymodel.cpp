/*
 * Holds what the customer display shows: cart lines, totals, business name and a carousel of
 * pictures. The launch map sets the names, currency marks and picture addresses; after that each
 * accepted "updateCart" call is parsed and handed to applySnapshot(), which rebuilds the lines and
 * totals and signals each text or flag only when it differs. The last snapshot is kept so that a
 * new launch map can redraw the same cart. A timer turns the carousel pages, independently of the
 * cart.
 */
#include "customerdisplaymodel.h"

#include "common/log.h"
#include "common/formatting.h"
#include "common/numbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

using nlohmann::ordered_json;

namespace {
const QString defaultBusinessName = QStringLiteral("BRIMTEL POS");
// Stands in for a missing amount, and is also the text that a discount or tax is compared with to
// hide its row.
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
    // Integers are tested first because is_number() is true for them too. A 5 goes through fixed2
    // as an amount and reads "5" otherwise.
    if (it->is_number_integer())
        return amount ? Format::fixed2(double(it->get<qint64>())) : QString::number(it->get<qint64>());
    if (it->is_number())
        return amount ? Format::fixed2(it->get<double>()) : QString::number(it->get<double>());
    // What is left, such as a boolean or a list, is shown as its JSON text.
    return QString::fromStdString(it->dump());
}

// The same for a snapshot member. Snapshots are only read here, so they are parsed into Qt's
// JSON types, which are quicker to read than an order-keeping document.
std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key, bool amount)
{
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (amount)
            return Format::fixed2(number);
        // Whole numbers go through qint64 because QString::number(double) keeps six digits:
        // 1000000 would read "1e+06". A 2.5 stays "2.5".
        return number == double(qint64(number)) ? QString::number(qint64(number)) : QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return std::nullopt; // missing or null
    }
}

QString imageUrl(const QString &base, const QString &name)
{
    QString root = base;
    // imagePath begins with a slash, so the base must not end with one.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // A picture's name is one path segment: characters that mean something in a URL are escaped.
    return root + imagePath + QString::fromLatin1(QUrl::toPercentEncoding(name));
}
}

CustomerDisplayModel::CustomerDisplayModel(QObject *parent)
    : QObject(parent), m_businessName(defaultBusinessName), m_currency(Format::defaultCurrencySymbol()), m_lines(this)
{
    m_timer.setInterval(defaultCarouselInterval);
    connect(&m_timer, &QTimer::timeout, this, &CustomerDisplayModel::advanceCarousel);
    // Runs the normal path with an empty cart, so the screen has formatted zero totals before the
    // first update.
    applySnapshot(QJsonObject());
}

void CustomerDisplayModel::setLaunchMap(const ordered_json &launchMap, const QString &imageBaseUrl)
{
    m_businessName = textOf(launchMap, "business_name", false).value_or(defaultBusinessName);
    m_currency = textOf(launchMap, "currency", false).value_or(Format::defaultCurrencySymbol());
    // Must be set before the redraw at the end, which writes every amount through it.
    m_money = MoneyFormat(m_currency, textOf(launchMap, "thousand_separator", false).value_or(QStringLiteral(",")),
                          textOf(launchMap, "decimal_separator", false).value_or(QStringLiteral(".")));
    m_imageUrls.clear();
    // contains() has to come first: operator[] on a const document requires the key to exist.
    if (launchMap.is_object() && launchMap.contains("carousel_images") && launchMap["carousel_images"].is_array()) {
        for (const auto &name : launchMap["carousel_images"]) {
            if (name.is_string())
                m_imageUrls.append(imageUrl(imageBaseUrl, QString::fromStdString(name.get<std::string>())));
        }
    }
    // The new list may be shorter than the old one, so the old page could lie past its end.
    m_currentPage = 0;
    emit launchChanged();
    emit currentPageChanged();
    // The items equal the stored ones, so without rewriteAll each line would keep its old texts.
    // The copy keeps the argument apart from m_snapshot, which the call overwrites.
    applySnapshot(QJsonObject(m_snapshot), true); // amounts carry the currency symbol
}

QString CustomerDisplayModel::welcomeText() const
{
    return QStringLiteral("Welcome to ") + m_businessName;
}

namespace {
// Stores the value before signalling, so a handler that reads the property sees the new one. An
// equal value signals nothing.
template <class T, class Signal>
void assign(CustomerDisplayModel *model, T &member, T value, Signal changed)
{
    if (member == value)
        return;
    member = std::move(value);
    emit (model->*changed)();
}
}

QString CustomerDisplayModel::money(const QString &amount) const
{
    // An amount that cannot be read as a decimal is shown as zero.
    return m_money(readDecimal(amount).value_or(0));
}

CartLineView CustomerDisplayModel::lineView(const QJsonObject &line) const
{
    std::optional<QString> variation = textOf(line, QLatin1StringView("variation"), false);
    // "Ref: 3" is the terminal's own reference of a variation: nothing a shopper can read.
    static const QRegularExpression internalRef(QStringLiteral("^Ref: \\d+$"));
    // The pattern covers the whole text: "Ref: 3" is dropped, "Ref: 3 Large" stays. After the
    // reset the line also reports that it has no variation.
    if (variation && internalRef.match(*variation).hasMatch())
        variation.reset();
    // The values follow the field order of CartLineView. Both parts of the quantity text go into
    // one arg() call, so a "%" sign in the first is not taken for a placeholder.
    return {textOf(line, QLatin1StringView("product_name"), false).value_or(QStringLiteral("Product")),
            variation.value_or(QString()),
            variation.has_value(),
            QStringLiteral("Qty: %1 x %2")
                .arg(textOf(line, QLatin1StringView("quantity"), false).value_or(QStringLiteral("0")),
                     money(textOf(line, QLatin1StringView("unit_price"), true).value_or(zeroAmount))),
            money(textOf(line, QLatin1StringView("subtotal"), true).value_or(zeroAmount))};
}

void CustomerDisplayModel::applySnapshot(const QJsonObject &snapshot, bool rewriteAll)
{
    // The lines shown so far, by their position in the last snapshot: a line that arrives
    // unchanged keeps its texts.
    QList<int> previousRow(m_items.size(), -1);
    // Items that are not objects get no row, so positions and rows can drift apart: object,
    // number, object gives 0, -1, 1.
    for (int i = 0, row = 0; i < m_items.size(); ++i) {
        if (m_items[i].isObject())
            previousRow[i] = row++;
    }

    // A snapshot without an "items" array yields an empty one, which clears the cart.
    const QJsonArray items = snapshot.value(QLatin1StringView("items")).toArray();
    QList<CartLineView> lines;
    lines.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const QJsonValue item = items[i];
        if (!item.isObject())
            continue;
        // Lines are compared position by position. When one is removed from the top, those after
        // it shift and are built afresh unless they equal the item that stood there before.
        if (!rewriteAll && i < m_items.size() && previousRow[i] >= 0 && m_items[i] == item)
            lines.append(m_lines.lines().at(previousRow[i]));
        else
            lines.append(lineView(item.toObject()));
    }
    // Only now may the old lines go, since the loop copies from them. m_items must change along
    // with them, because the next call finds its rows through both.
    m_lines.setLines(std::move(lines));
    m_items = items;
    m_snapshot = snapshot;

    const std::optional<QString> discount = textOf(snapshot, QLatin1StringView("discount"), true);
    const std::optional<QString> tax = textOf(snapshot, QLatin1StringView("tax"), true);
    assign(this, m_cartEmpty, m_lines.lines().isEmpty(), &CustomerDisplayModel::cartEmptyChanged);
    assign(this, m_subtotalText, money(textOf(snapshot, QLatin1StringView("subtotal"), true).value_or(zeroAmount)),
           &CustomerDisplayModel::subtotalTextChanged);
    // A text comparison: the row is hidden when the discount is missing or reads exactly "0.00".
    assign(this, m_discountVisible, discount && *discount != zeroAmount, &CustomerDisplayModel::discountVisibleChanged);
    // The sign is put before the text is parsed, so "1.50" is formatted as the number -1.50.
    assign(this, m_discountText, money(QStringLiteral("-") + discount.value_or(zeroAmount)),
           &CustomerDisplayModel::discountTextChanged);
    assign(this, m_taxVisible, tax && *tax != zeroAmount, &CustomerDisplayModel::taxVisibleChanged);
    assign(this, m_taxText, money(tax.value_or(zeroAmount)), &CustomerDisplayModel::taxTextChanged);
    assign(this, m_totalText, money(textOf(snapshot, QLatin1StringView("total"), true).value_or(zeroAmount)),
           &CustomerDisplayModel::totalTextChanged);
    // Sent for every snapshot applied, even one that changed nothing.
    emit cartChanged();
}

// True means the cart was applied; CustomerDisplayApp reports "handled" and asks for a redraw only
// then. Valid JSON that is not an object, such as a list, is refused too.
bool CustomerDisplayModel::handleCall(const QString &method, const QString &argument)
{
    if (method != QLatin1String("updateCart"))
        return false;
    QJsonParseError error;
    const QJsonDocument snapshot = QJsonDocument::fromJson(argument.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !snapshot.isObject()) {
        // A snapshot the terminal could not have meant: keep showing the last good one.
        blog(QStringLiteral("Customer Display ignored a cart update that is not a JSON object"));
        return false;
    }
    applySnapshot(snapshot.object());
    return true;
}

void CustomerDisplayModel::setCurrentPage(int page)
{
    // A page out of range is ignored, not clamped, so the current page stays within the list.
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
    // Starting a running timer again would begin its wait anew, so a repeated call leaves it
    // alone.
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
    // Guards the modulo below against zero: a new launch map can empty the list while the timer
    // runs.
    if (m_imageUrls.isEmpty())
        return;
    // Wraps at the end: with three pictures page 2 is followed by 0.
    m_currentPage = (m_currentPage + 1) % int(m_imageUrls.size());
    emit currentPageChanged();
}
