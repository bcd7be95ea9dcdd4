#pragma once

#include "net/connectivitycheck.h"

#include <QFuture>
#include <QPromise>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

// Reachability of the back-office server, found by asking the server itself: a HEAD request
// to the base URL with a short time-out. Any HTTP answer, whatever its status, means
// reachable; a refused connection, a time-out, a name that does not resolve or a failed TLS
// handshake means not. The system's network information is only a hint to probe early: on
// some machines it reports "online" with no network at all.
class ServerConnectivityCheck : public ConnectivityCheck
{
    Q_OBJECT
public:
    struct Options
    {
        std::chrono::milliseconds timeout{5000};
        std::chrono::milliseconds period{15000};
        // Extra certificate authorities to trust besides the system's (tests only).
        QList<QSslCertificate> extraCaCertificates;
        // Re-check early when the system reports a change of network.
        bool followSystemHints = true;
    };

    explicit ServerConnectivityCheck(QString baseUrl, QObject *parent = nullptr);
    ServerConnectivityCheck(QString baseUrl, Options options, QObject *parent = nullptr);

    QCoro::Task<bool> isReachable() override;
    void startWatching() override;

    // The last probe's result; none before the first one ends.
    std::optional<bool> lastResult() const { return m_last; }

private:
    QCoro::Task<void> runProbe(std::shared_ptr<QPromise<bool>> promise);
    void watchSystemHints();
    void probeDetached();
    void report(bool reachable);

    QString m_baseUrl;
    Options m_options;
    QNetworkAccessManager m_network;
    QTimer m_timer;
    std::optional<QFuture<bool>> m_probe; // the probe in flight, shared by every asker
    std::optional<bool> m_last;
    bool m_watching = false;
};
