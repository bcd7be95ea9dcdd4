#pragma once

#include <QString>
#include <QUrl>

// Which server addresses the terminal talks to: HTTPS anywhere, plain HTTP only to this
// machine (a local simulator). Passwords, client secrets and tokens never cross a network in
// the clear.
namespace ServerAddress {

bool isLoopbackHost(const QString &host);
// Empty when the terminal may send requests to `url`, else why not.
QString problemWith(const QUrl &url);

} // namespace ServerAddress
