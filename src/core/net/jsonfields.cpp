/*
 * Turns JSON text into checked C++ values and back. Bytes are decoded by parseBytes or
 * decodeAnswer; the named readers then find a value through member() and report a mismatch through
 * typeError(). The readers from textForm to cleanSignedNum are lenient: they take a possibly null
 * pointer and answer none or zero where the strict ones throw. Nesting is bounded from two sides:
 * nestsTooDeep scans text before it is decoded, and checkDepth walks a built value before toText
 * and toVariant recurse over it. No state is kept between calls, and returned pointers and
 * references point into the caller's Json.
 */
#include "net/jsonfields.h"

#include "common/apperror.h"
#include "common/formatting.h"
#include "common/numbers.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <limits>
#include <vector>

namespace JsonRead {

namespace {

// Whether JSON text nests arrays and objects deeper than kMaxDepth, found without decoding it
// (brackets inside strings do not count).
bool nestsTooDeep(const QByteArray &bytes)
{
    // Counts open brackets only and never pairs them by kind; malformed text is left for the
    // parser to reject.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            // An escaped character never ends the string: in "a\"[" the backslash sets the flag,
            // the next quote only clears it, and the bracket still counts as text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before the comparison, so 64 nested arrays pass and the 65th
            // opening bracket ends the scan at once.
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

QString tooDeep(std::string_view what)
{
    return QStringLiteral("The %1 nests arrays and objects more than %2 levels deep")
        .arg(QString::fromUtf8(what.data(), qsizetype(what.size())))
        .arg(kMaxDepth);
}

QString kindOf(const Json *value)
{
    // A null pointer means the member is absent, which the message tells apart from a member
    // holding JSON null.
    if (!value)
        return QStringLiteral("nothing");
    switch (value->type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("true/false");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("an integer");
    case Json::value_t::number_float:
        return QStringLiteral("a real");
    case Json::value_t::string:
        return QStringLiteral("a text");
    case Json::value_t::array:
        return QStringLiteral("an array");
    case Json::value_t::object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("an unknown value");
    }
}

// Being noreturn, it lets callers test and then dereference the pointer without an else branch.
[[noreturn]] void typeError(const char *expected, std::string_view name, const Json *found)
{
    throw AppError(QStringLiteral("Expected %1 for \"%2\", found %3")
                       .arg(QLatin1String(expected), QString::fromUtf8(name.data(), qsizetype(name.size())), kindOf(found)));
}

// The caller must already have checked is_number_integer(); only the range is tested here.
qint64 intOf(const Json &value, std::string_view name)
{
    // The parser stores integers without a minus sign as unsigned, so this is the usual branch.
    // 9223372036854775807 passes, while one more would wrap to a negative number and is refused
    // instead.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            typeError("an integer within range", name, &value);
        return qint64(u);
    }
    return value.get<qint64>();
}

} // namespace

const Json *member(const Json &object, std::string_view name)
{
    if (!object.is_object())
        throw AppError(QStringLiteral("Expected an object to read \"%1\" from, found %2")
                           .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), kindOf(&object)));
    // The pointer leads into the object itself. The ordered object keeps its members in a vector,
    // so adding or removing one can invalidate it, and each lookup is a linear search.
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

qint64 requiredInt(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    // True for signed and unsigned values alike, but not for 12.0, which the parser stores as a
    // real.
    if (!v || !v->is_number_integer())
        typeError("an integer", name, v);
    return intOf(*v, name);
}

std::optional<qint64> optionalInt(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    // Covers both an absent member and JSON null, so the pointer can be dereferenced from here on.
    if (isNull(v))
        return std::nullopt;
    if (!v->is_number_integer())
        typeError("an integer", name, v);
    return intOf(*v, name);
}

QString requiredText(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    if (!v || !v->is_string())
        typeError("a text", name, v);
    return qtext(v->get_ref<const std::string &>());
}

std::optional<QString> optionalText(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    if (isNull(v))
        return std::nullopt;
    if (!v->is_string())
        typeError("a text", name, v);
    return qtext(v->get_ref<const std::string &>());
}

double requiredNumber(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    if (!v || !v->is_number())
        typeError("a number", name, v);
    // Integers beyond 2^53 lose precision here: 9007199254740993 reads as 9007199254740992.
    return v->get<double>();
}

std::optional<double> optionalNumber(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    if (isNull(v))
        return std::nullopt;
    if (!v->is_number())
        typeError("a number", name, v);
    return v->get<double>();
}

// The result refers to the array inside the object, so the object must outlive it; do not pass a
// temporary and keep the reference.
const Json &requiredArray(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    if (!v || !v->is_array())
        typeError("an array", name, v);
    return *v;
}

const Json *optionalArray(const Json &object, std::string_view name)
{
    const Json *v = member(object, name);
    if (isNull(v))
        return nullptr;
    if (!v->is_array())
        typeError("an array", name, v);
    return v;
}

const Json &asObject(const Json &value, std::string_view name)
{
    if (!value.is_object())
        typeError("an object", name, &value);
    return value;
}

std::optional<QString> textForm(const Json *value)
{
    if (isNull(value))
        return std::nullopt;
    switch (value->type()) {
    case Json::value_t::string:
        return qtext(value->get_ref<const std::string &>());
    case Json::value_t::number_integer:
        return QString::number(value->get<qint64>());
    // Kept apart from the signed case because a value above the qint64 maximum would otherwise
    // print as a negative number.
    case Json::value_t::number_unsigned:
        return QString::number(value->get<quint64>());
    case Json::value_t::number_float:
        return Format::real(value->get<double>());
    case Json::value_t::boolean:
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        // Only arrays and objects are expected here, since null has already returned; they give
        // their compact JSON, such as [1,2].
        return qtext(value->dump());
    }
}

std::optional<qint64> parsedInt(const Json *value)
{
    if (isNull(value))
        return std::nullopt;
    if (value->is_number_integer()) {
        // Out of range gives none here, where intOf would throw.
        if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return value->get<qint64>();
    }
    if (!value->is_string())
        return std::nullopt; // a real's text (12.0) or true/false is not a plain integer
    const QString text = qtext(value->get_ref<const std::string &>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Admits ASCII digits with one leading sign, and a sign only when something follows it: "-7"
    // and "+7" pass, "-", "1-2" and "12.0" give none.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == u'-' || c == u'+') && text.size() > 1;
        if (!sign && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    // The loop checks the characters but not the size, so "9223372036854775808" gets this far and
    // fails through ok.
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> parsedReal(const Json *value)
{
    if (isNull(value))
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    const std::optional<QString> text = textForm(value);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

double cleanNum(const Json *value)
{
    if (isNull(value))
        return 0;
    // A number's text form cleans to its magnitude; read it directly (also avoids mangling an
    // exponent form such as 1e-7).
    if (value->is_number()) {
        // The sign is dropped: -5 gives 5.
        const double d = std::fabs(value->get<double>());
        return std::isfinite(d) ? d : 0;
    }
    return cleanNumber(textForm(value));
}

double cleanSignedNum(const Json *value)
{
    if (isNull(value))
        return 0;
    if (value->is_number()) {
        const double d = value->get<double>();
        return std::isfinite(d) ? d : 0;
    }
    const std::optional<QString> text = textForm(value);
    if (!text)
        return 0;
    const double magnitude = cleanNumber(text);
    // Looks for a minus anywhere before the first digit, as a hyphen or as the Unicode minus sign.
    // "- 5" and "A-5" are therefore negative, while "5-" stops at the 5 and stays positive.
    for (QChar c : *text) {
        if (c >= u'0' && c <= u'9')
            break;
        if (c == u'-' || c == QChar(0x2212))
            return -magnitude;
    }
    return magnitude;
}

QString isoDate(const QDateTime &dateTime)
{
    // The text carries no zone, so parseDate reads it back as local time. An invalid date gives an
    // empty text.
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QDateTime parseDate(const QString &text, std::string_view name)
{
    QString t = text.trimmed();
    // Index 10 is the place just after yyyy-MM-dd; the size test keeps the access in bounds.
    if (t.size() > 10 && t.at(10) == u' ')
        t[10] = u'T';
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    // A bare date that the first attempt did not accept becomes local midnight. An impossible one
    // such as 2024-02-30 stays invalid and reaches the error below.
    if (!dt.isValid() && t.size() == 10)
        dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
    if (!dt.isValid())
        throw AppError(QStringLiteral("Expected a date for \"%1\", found \"%2\"")
                           .arg(QString::fromUtf8(name.data(), qsizetype(name.size())), text));
    // A text with Z or an offset comes out in that zone, so it is converted to give every caller
    // local time.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toLocalTime();
    return dt;
}

QDateTime requiredDate(const Json &object, std::string_view name)
{
    return parseDate(requiredText(object, name), name);
}

QString uploadDateText(const QDateTime &dateTime)
{
    // Milliseconds are cut off, not rounded: 14:03:09.999 gives 14:03:09.
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void checkDepth(const Json &value, std::string_view what)
{
    // Depth-first over the containers, each with the depth of its elements.
    std::vector<std::pair<const Json *, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        // The pair is copied, not referenced, because pop_back destroys the entry.
        const auto [container, depth] = pending.back();
        pending.pop_back();
        // Only the starting value can be a scalar, as the loop below queues nothing but
        // containers.
        if (!container->is_structured())
            continue;
        // The outermost container has depth 1, so the limit agrees with nestsTooDeep: 64 levels
        // pass, 65 fail.
        if (depth > kMaxDepth)
            throw AppError(tooDeep(what));
        for (const Json &element : *container) {
            if (element.is_structured())
                pending.emplace_back(&element, depth + 1);
        }
    }
}

Json parseBytes(const QByteArray &bytes)
{
    // Must come before the parse, so that no value deeper than kMaxDepth is ever built from text.
    if (nestsTooDeep(bytes))
        throw AppError(QStringLiteral("Invalid JSON: ") + tooDeep("text"));
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::parse_error &e) {
        throw AppError(QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(e.what())));
    }
}

Json decodeAnswer(const QByteArray &bytes)
{
    try {
        // Text that nests too deep skips the parse and falls through to the same result as a
        // failed one. An empty body fails to parse and becomes an empty JSON string.
        if (!nestsTooDeep(bytes))
            return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &) {
    }
    return Json(bytes.toStdString()); // not usable JSON: kept as text
}

Json parseText(const QString &text)
{
    return parseBytes(text.toUtf8());
}

QString toText(const Json &json)
{
    checkDepth(json, "value");
    return qtext(json.dump());
}

namespace {

// Recurses once per level, so toVariant runs checkDepth first; call it only on a value already
// checked.
QVariant variantOf(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::null:
        return QVariant();
    case Json::value_t::boolean:
        return json.get<bool>();
    case Json::value_t::number_integer:
        return json.get<qint64>();
    // A parsed 5 arrives as an unsigned variant and -5 as a signed one, so compare by value and
    // not by type id.
    case Json::value_t::number_unsigned:
        return json.get<quint64>();
    case Json::value_t::number_float:
        return json.get<double>();
    case Json::value_t::string:
        return qtext(json.get_ref<const std::string &>());
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(qsizetype(json.size()));
        for (const Json &e : json)
            list.append(variantOf(e));
        return list;
    }
    case Json::value_t::object: {
        // The map sorts by key, so the member order of the JSON is lost: b, a comes back as a, b.
        QVariantMap map;
        for (auto it = json.begin(); it != json.end(); ++it)
            map.insert(qtext(it.key()), variantOf(it.value()));
        return map;
    }
    default:
        return QVariant();
    }
}

} // namespace

QVariant toVariant(const Json &json)
{
    checkDepth(json, "value");
    return variantOf(json);
}

Json fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        // Started as an explicit array because a default Json is null; an empty list thus gives []
        // and, likewise below, an empty map gives {}.
        Json array = Json::array();
        for (const QVariant &e : value.toList())
            array.push_back(fromVariant(e));
        return array;
    }
    case QMetaType::QVariantMap: {
        Json object = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object[utf8(it.key())] = fromVariant(it.value());
        return object;
    }
    default:
        // Other types are written as their text form, a date for example; a type QVariant cannot
        // convert to text gives an empty string.
        return utf8(value.toString());
    }
}

} // namespace JsonRead
