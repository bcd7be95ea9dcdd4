/*
 * Reads faults from JSON, keeps them in the order they were added and picks the one that applies
 * to a request. A fault is validated by fromJson(), numbered by add(), then matched and counted
 * down by take(), which hands the caller a copy to act on. Nothing here carries out the fault
 * itself.
 */
#include "faulttable.h"

#include <stdexcept>

namespace sim {

namespace {

// Used in both directions, by kindName() and fromJson(). A new kind needs a row here, or it prints
// as empty text and is refused when read; the error text in fromJson() lists the names separately.
const std::pair<Fault::Kind, const char *> kindNames[] = {
    {Fault::Kind::Status, "status"}, {Fault::Kind::Delay, "delay"},
    {Fault::Kind::Malformed, "malformed"}, {Fault::Kind::Drop, "drop"},
    {Fault::Kind::Hang, "hang"}, {Fault::Kind::Trickle, "trickle"},
    {Fault::Kind::Redirect, "redirect"}};

} // namespace

bool Fault::matches(const QString &requestMethod, const QString &requestPath) const
{
    if (!method.isEmpty() && method.compare(requestMethod, Qt::CaseInsensitive) != 0)
        return false;
    if (path.endsWith(QLatin1Char('*')))
        return requestPath.startsWith(path.chopped(1));
    return requestPath == path;
}

QString Fault::kindName(Kind kind)
{
    for (const auto &[k, name] : kindNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

// Unset texts are written as null. "count" is the number of requests still left, not the number
// first asked for, and is null for a fault that lasts until cleared.
Json Fault::toJson() const
{
    return Json{{"id", id},
                {"kind", ss(kindName(kind))},
                {"path", ss(path)},
                {"method", method.isEmpty() ? Json() : Json(ss(method))},
                {"status", status},
                {"body", body.isEmpty() ? Json() : Json(body.toStdString())},
                {"delay_ms", delayMs},
                {"count", remaining == 0 ? Json() : Json(remaining)},
                {"process", process},
                {"interval_ms", intervalMs},
                {"location", location.isEmpty() ? Json() : Json(location.toStdString())}};
}

// Throws at the first bad member, so a caller never receives a half-read fault.
Fault Fault::fromJson(const Json &json)
{
    if (!json.is_object())
        throw std::runtime_error("a fault must be a JSON object");
    Fault f;
    const auto kind = textOf(json, "kind");
    if (!kind)
        throw std::runtime_error("\"kind\" must be one of status, delay, malformed, drop, hang, trickle, redirect");
    bool known = false;
    for (const auto &[k, name] : kindNames)
        if (*kind == name) {
            f.kind = k;
            known = true;
        }
    if (!known)
        throw std::runtime_error("unknown fault kind \"" + *kind + "\"");
    const auto path = textOf(json, "path");
    if (!path || path->empty() || (*path)[0] != '/')
        throw std::runtime_error("\"path\" must be a path starting with \"/\"");
    f.path = qs(*path);
    f.method = qs(textOf(json, "method").value_or("")).toUpper();
    // The defaults that depend on the kind are set before "status" is read, so that a given status
    // replaces them. Other kinds keep 500.
    if (f.kind == Kind::Malformed)
        f.status = 0;
    if (f.kind == Kind::Redirect)
        f.status = 302;
    if (json.contains("status")) {
        const auto status = integerOf(json["status"]);
        if (!status || *status < 100 || *status > 599)
            throw std::runtime_error("\"status\" must be an HTTP status");
        f.status = static_cast<int>(*status);
    }
    // Text is sent as it stands, and any other JSON value is sent in its serialised form.
    if (json.contains("body") && !json["body"].is_null())
        f.body = json["body"].is_string() ? QByteArray::fromStdString(json["body"].get<std::string>())
                                          : dumpJson(json["body"]);
    const auto delay = integerOf(json.value("delay_ms", Json(0)));
    if (!delay || *delay < 0)
        throw std::runtime_error("\"delay_ms\" must be a whole number of milliseconds");
    f.delayMs = static_cast<int>(*delay);
    // Zero is refused because `remaining` uses 0 for "until cleared".
    if (json.contains("count") && !json["count"].is_null()) {
        const auto count = integerOf(json["count"]);
        if (!count || *count < 1)
            throw std::runtime_error("\"count\" must be at least 1 (leave it out for \"until cleared\")");
        f.remaining = static_cast<int>(*count);
    }
    f.process = isTruthy(json.value("process", Json(false)));
    const auto interval = integerOf(json.value("interval_ms", Json(50000)));
    if (!interval || *interval < 1)
        throw std::runtime_error("\"interval_ms\" must be a whole number of milliseconds, at least 1");
    f.intervalMs = static_cast<int>(*interval);
    // Checked after the status is final, since a given status may have replaced the 302.
    if (f.kind == Kind::Redirect) {
        const auto location = textOf(json, "location");
        if (!location || location->empty())
            throw std::runtime_error("a redirect needs a \"location\"");
        if (f.status < 300 || f.status > 399)
            throw std::runtime_error("a redirect's \"status\" must be a 3xx status");
        f.location = QByteArray::fromStdString(*location);
    }
    return f;
}

// Replaces any id the fault came with. Numbers are not reused, even after clear().
int FaultTable::add(Fault fault)
{
    fault.id = m_nextId++;
    m_faults.push_back(fault);
    return fault.id;
}

bool FaultTable::remove(int id)
{
    const auto before = m_faults.size();
    std::erase_if(m_faults, [id](const Fault &f) { return f.id == id; });
    return m_faults.size() != before;
}

void FaultTable::clear() { m_faults.clear(); }

// The earliest added match wins, so a broad "*" fault hides later, narrower ones until it is used
// up or removed.
std::optional<Fault> FaultTable::take(const QString &method, const QString &path)
{
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!it->matches(method, path))
            continue;
        // Copied before the erase, which would leave `it` invalid. With a count of 2, the first
        // request leaves 1 and the second removes the fault; a count of 0 is not touched.
        Fault f = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        return f;
    }
    return std::nullopt;
}

Json FaultTable::toJson() const
{
    Json list = Json::array();
    for (const Fault &f : m_faults)
        list.push_back(f.toJson());
    return list;
}

} // namespace sim
