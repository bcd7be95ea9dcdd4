/*
 * Judges a server URL by scheme first and, for plain http, by whether the host is this machine.
 */
#include "net/serveraddress.h"

#include <QHostAddress>

namespace ServerAddress {

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // No name is looked up: one that is not an IP literal gives a null address and counts as
    // remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString problemWith(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    if (scheme == QLatin1String("http"))
        return QStringLiteral("The server %1 must be reached over https; plain http is accepted for this machine only.")
            .arg(url.host());
    // User info and query can hold credentials, so they stay out of the message.
    return QStringLiteral("The server address %1 is not an https address.").arg(url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
}

} // namespace ServerAddress
