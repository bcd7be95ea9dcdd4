/*
 * Converts between the server's loose JSON values and C++ types. The readers report unusable input
 * as an empty result instead of throwing, so callers decide what a bad value means.
 */
#include "jsonutil.h"

#include <cmath>

namespace sim {

std::string money4(double value)
{
    if (value == 0)
        value = 0; // never "-0.0000"
    return QString::number(value, 'f', 4).toStdString();
}

// Text such as "inf" or "nan" is refused, so text cannot bring in a non-finite number.
std::optional<double> numberOf(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

// A real counts only when it is whole: 3.0 gives 3 and 3.5 gives none. Text must be plain digits
// with an optional sign, so "3.0" as text gives none.
std::optional<qint64> integerOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::floor(d) == d && std::isfinite(d))
            return static_cast<qint64>(d);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// Text is judged by its number, so "0.00" and "true" are both false.
bool isTruthy(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (const auto n = numberOf(value))
        return *n != 0;
    return false;
}

std::optional<std::string> textOf(const Json &object, const char *member)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(member);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::string serverDateTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::optional<QDateTime> parseClientDateTime(const std::string &text)
{
    QString t = QString::fromStdString(text).trimmed();
    if (t.size() > 10 && t.at(10) == QLatin1Char(' '))
        t[10] = QLatin1Char('T');
    // Qt reads at most milliseconds; the terminal may add microseconds.
    const int dot = t.indexOf(QLatin1Char('.'));
    // Keeps three digits after the dot: ".123456" becomes ".123".
    if (dot > 0 && t.size() > dot + 4)
        t.truncate(dot + 4);
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Does not throw; callers must test is_discarded().
Json parseBody(const QByteArray &body)
{
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

QByteArray dumpJson(const Json &value)
{
    // Invalid UTF-8 is replaced, where the default handler would throw.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace sim
