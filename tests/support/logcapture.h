/*
 * Gathers log lines in order through a sink and lets a test search them by substring.
 */
#pragma once

#include "common/log.h"

#include <QStringList>

// Collects the diagnostic log lines written while it lives.
class LogCapture
{
public:
    LogCapture() : m_scope([this](const QString &line) { m_lines.append(line); }) {}
    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &needle) const
    {
        for (const QString &l : m_lines)
            if (l.contains(needle))
                return true;
        return false;
    }
    int count(const QString &needle) const
    {
        // Counts lines, not occurrences: a line holding the needle twice adds 1.
        int n = 0;
        for (const QString &l : m_lines)
            n += l.contains(needle) ? 1 : 0;
        return n;
    }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    // Declared after m_lines so it is destroyed first, as its callback appends to m_lines.
    LogSinkScope m_scope;
};
