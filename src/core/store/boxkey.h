#pragma once

#include "common/apperror.h"

#include <QString>
#include <limits>
#include <variant>

// A key of a box: a whole number (unsigned 32 bits) or a text of at most 255 UTF-8 bytes.
// Whole-number keys sort first, ascending; text keys follow in code-unit order.
class BoxKey
{
public:
    static constexpr qint64 kMaxIntKey = std::numeric_limits<quint32>::max();

    BoxKey(quint32 key) : m_key(key) {}
    // Signed numbers are checked: a wrapped key would silently name another entry.
    BoxKey(int key) : m_key(checked(key)) {}
    BoxKey(qint64 key) : m_key(checked(key)) {}
    BoxKey(QString key) : m_key(std::move(key)) {}
    BoxKey(const char *key) : m_key(QString::fromUtf8(key)) {}

    bool isInt() const { return std::holds_alternative<quint32>(m_key); }
    quint32 toInt() const { return std::get<quint32>(m_key); }
    const QString &toText() const { return std::get<QString>(m_key); }
    QString toString() const { return isInt() ? QString::number(toInt()) : toText(); }

    friend bool operator==(const BoxKey &a, const BoxKey &b) { return a.m_key == b.m_key; }
    friend bool operator<(const BoxKey &a, const BoxKey &b)
    {
        if (a.isInt() != b.isInt())
            return a.isInt();
        if (a.isInt())
            return a.toInt() < b.toInt();
        return a.toText() < b.toText();
    }

private:
    static quint32 checked(qint64 key)
    {
        if (key < 0 || key > kMaxIntKey)
            throw AppError(QStringLiteral("Integer keys need to be in the range 0 - 0xFFFFFFFF, not %1.").arg(key));
        return quint32(key);
    }

    std::variant<quint32, QString> m_key;
};
