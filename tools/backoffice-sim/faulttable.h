#pragma once

#include "jsonutil.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace sim {

// Faults injected per endpoint by tests. A fault matches a path exactly, or every path starting
// with its prefix when it ends in "*", optionally for one method; it lasts for `count` requests
// or until cleared.
struct Fault
{
    enum class Kind { Status, Delay, Malformed, Drop, Hang, Trickle, Redirect };

    int id = 0;
    Kind kind = Kind::Status;
    QString path;
    QString method;     // empty for any
    int status = 500;   // Status: the status to answer; Malformed: 0 keeps the real one
    QByteArray body;    // Status and Malformed: the body to send (empty: a default)
    int delayMs = 0;    // wait before acting (Delay: before the real answer)
    int remaining = 0;  // 0 for "until cleared"
    bool process = false; // Status, Drop, Hang: let the server handle the request first
    int intervalMs = 50000; // Trickle: the pause between two bytes of the answer
    QByteArray location;  // Redirect: where to (any "{base_url}" replaced by the server's address)

    bool matches(const QString &requestMethod, const QString &requestPath) const;
    Json toJson() const;
    // Reads the admin API form; throws std::runtime_error naming the problem.
    static Fault fromJson(const Json &json);
    static QString kindName(Kind kind);
};

class FaultTable
{
public:
    int add(Fault fault);
    bool remove(int id);
    void clear();
    // The fault that applies to this request, used up by one when count-limited.
    std::optional<Fault> take(const QString &method, const QString &path);
    Json toJson() const;

private:
    std::vector<Fault> m_faults;
    int m_nextId = 1;
};

} // namespace sim
