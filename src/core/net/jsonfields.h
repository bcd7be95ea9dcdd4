#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// The JSON type of the mapping code: keeps member order and tells integers from reals.
using Json = nlohmann::ordered_json;

// Reading rules shared by every record's JSON mapping. Each reader takes an object and a
// member name and fails with an AppError naming the member, e.g.
// Expected an integer for "quantity", found a real.
namespace JsonRead {

// The member, or null when it is absent. Fails when `object` is not an object.
const Json *member(const Json &object, std::string_view name);
inline bool isNull(const Json *value) { return !value || value->is_null(); }

// Required members must be present with that type; optional ones accept null or absence.
qint64 requiredInt(const Json &object, std::string_view name);
std::optional<qint64> optionalInt(const Json &object, std::string_view name);
QString requiredText(const Json &object, std::string_view name);
std::optional<QString> optionalText(const Json &object, std::string_view name);
// A number is an integer or a real, read as a real.
double requiredNumber(const Json &object, std::string_view name);
std::optional<double> optionalNumber(const Json &object, std::string_view name);
// An array (optional: null or absent gives none).
const Json &requiredArray(const Json &object, std::string_view name);
const Json *optionalArray(const Json &object, std::string_view name);
// Checks that an element read as a record is an object.
const Json &asObject(const Json &value, std::string_view name);

// The value rendered as text: a text as itself, a number in its usual decimal form (12, 12.5,
// 1500.0), true/false; none for null or absence.
std::optional<QString> textForm(const Json *value);
// The text form read as a plain decimal integer; none when it is not one (12.0 is not).
std::optional<qint64> parsedInt(const Json *value);
// The text form read as a real; none when it is not a finite number.
std::optional<double> parsedReal(const Json *value);
// Number cleaning of a value: digits and full stops only, 0 when absent or unreadable.
double cleanNum(const Json *value);
// Like cleanNum, but a minus sign before the first digit keeps the figure negative: stock
// figures the server reports below zero mean "none left", not "that many in stock".
double cleanSignedNum(const Json *value);

// Dates: ISO 8601 local time with milliseconds (2024-05-01T14:03:09.120).
QString isoDate(const QDateTime &dateTime);
// Accepts the ISO form with or without fraction, "T" or a space between date and time, and a
// zone designator (converted to local time). Fails naming `name` otherwise.
QDateTime parseDate(const QString &text, std::string_view name);
QDateTime requiredDate(const Json &object, std::string_view name);
// The date text of uploads: 2024-05-01 14:03:09.
QString uploadDateText(const QDateTime &dateTime);

// Arrays and objects nest at most this deep in what is decoded. Decoding and freeing a deeper
// value is safe, but copying, printing or converting one recurses once per level and would
// exhaust the stack; no answer of the server comes near this.
constexpr int kMaxDepth = 64;
// Fails with an AppError naming `what` when `value` nests deeper than kMaxDepth. Walks the
// value without recursing.
void checkDepth(const Json &value, std::string_view what);

// Text conversions at the edge.
inline QString qtext(const std::string &utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
inline std::string utf8(const QString &text) { return text.toStdString(); }
// Decodes JSON text; fails with an AppError describing the syntax error, or when the text
// nests deeper than kMaxDepth.
Json parseText(const QString &text);
Json parseBytes(const QByteArray &bytes);
// The body of a server's answer: its JSON when it is JSON nested no deeper than kMaxDepth,
// else the bytes as a JSON text (a body that is not usable JSON, which the services refuse).
Json decodeAnswer(const QByteArray &bytes);
// Fails like checkDepth.
QString toText(const Json &json);

// Conversions between JSON and Qt's variant types (for maps held in records). toVariant fails
// like checkDepth.
QVariant toVariant(const Json &json);
Json fromVariant(const QVariant &value);

} // namespace JsonRead

// Writers of optional fields: the value or null.
inline Json jsonOrNull(const std::optional<qint64> &v) { return v ? Json(*v) : Json(nullptr); }
inline Json jsonOrNull(const std::optional<double> &v) { return v ? Json(*v) : Json(nullptr); }
inline Json jsonOrNull(const std::optional<QString> &v) { return v ? Json(v->toStdString()) : Json(nullptr); }
inline Json jsonText(const QString &v) { return Json(v.toStdString()); }
