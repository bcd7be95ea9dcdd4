#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Small JSON helpers shared by the simulator's routes. The server is lenient the way a PHP back
// office is: numbers may arrive as JSON numbers or as numeric text.
namespace sim {

using Json = nlohmann::ordered_json;

// Money and quantities as the server writes them: text with four decimals ("1500.0000").
std::string money4(double value);

// A JSON number, or numeric text, as a real; none for anything else.
std::optional<double> numberOf(const Json &value);
// A JSON integer, or integer text, as a whole number; none for anything else.
std::optional<qint64> integerOf(const Json &value);
// true, or a non-zero number or numeric text (the server's 1/0 flags).
bool isTruthy(const Json &value);
// The member as text when it is text, none otherwise (absent and null included).
std::optional<std::string> textOf(const Json &object, const char *member);

// The server's date-time text: "2024-05-01 14:03:09".
std::string serverDateTime(const QDateTime &time);
// Reads "2024-05-01 14:03:09", "2024-05-01T14:03:09" and ISO 8601 with a fraction.
std::optional<QDateTime> parseClientDateTime(const std::string &text);

inline QString qs(const std::string &text) { return QString::fromStdString(text); }
inline std::string ss(const QString &text) { return text.toStdString(); }

// Parses a request body; a body that is not JSON gives a discarded value.
Json parseBody(const QByteArray &body);
QByteArray dumpJson(const Json &value);

} // namespace sim
