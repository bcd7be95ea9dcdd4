/*
 * Builds and parses the headers behind conditional GETs: a hash of the body as ETag, and dates in
 * whole seconds. The clock at the end supplies the date and depends on its caller reporting
 * through served() when a time has gone out.
 */
#include "validators.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QTimeZone>
#include <algorithm>

namespace sim {

namespace {
const QString httpDateFormat = QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'");
}

QByteArray Validators::etagOf(const QByteArray &body)
{
    // The quotes belong to the tag, so noneMatchHits can compare whole list items: W/"ab" matches
    // "ab" once its prefix is gone.
    return '"' + QCryptographicHash::hash(body, QCryptographicHash::Sha1).toHex() + '"';
}

bool Validators::noneMatchHits(const SimRequest &request, const QByteArray &etag)
{
    if (!request.hasHeader("If-None-Match"))
        return false;
    for (QByteArray tag : request.header("If-None-Match").split(',')) {
        tag = tag.trimmed();
        if (tag == "*")
            return true;
        if (tag.startsWith("W/"))
            tag = tag.mid(2);
        if (tag == etag)
            return true;
    }
    return false;
}

std::optional<qint64> Validators::modifiedSince(const SimRequest &request)
{
    if (!request.hasHeader("If-Modified-Since"))
        return std::nullopt;
    return parseHttpDate(request.header("If-Modified-Since"));
}

QByteArray Validators::httpDate(qint64 secondsSinceEpoch)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
    // The C locale keeps day and month names English on any machine.
    return QLocale::c().toString(t, httpDateFormat).toLatin1();
}

std::optional<qint64> Validators::parseHttpDate(const QByteArray &text)
{
    QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(text.trimmed()), httpDateFormat);
    if (!t.isValid())
        return std::nullopt;
    t.setTimeZone(QTimeZone::utc()); // the text names GMT; the parser reads it as local time
    return t.toSecsSinceEpoch();
}

qint64 LastModifiedClock::at(const Key &key)
{
    if (key != m_key) {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // If 100 was served and the key changes within second 100, the result is 101; unserved, it
        // stays 100. A system clock set back never lowers it.
        m_seconds = std::max(now, m_served ? m_seconds + 1 : m_seconds);
        m_key = key;
        m_served = false;
    }
    return m_seconds;
}

} // namespace sim
