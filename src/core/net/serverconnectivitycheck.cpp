#include "net/serverconnectivitycheck.h"

#include "common/detached.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

namespace {
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
} // namespace

ServerConnectivityCheck::ServerConnectivityCheck(QString baseUrl, QObject *parent)
    : ServerConnectivityCheck(std::move(baseUrl), Options(), parent)
{
}

ServerConnectivityCheck::ServerConnectivityCheck(QString baseUrl, Options options, QObject *parent)
    : ConnectivityCheck(parent), m_baseUrl(std::move(baseUrl)), m_options(std::move(options))
{
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_timer.setInterval(m_options.period);
    connect(&m_timer, &QTimer::timeout, this, [this] { probeDetached(); });
}

QCoro::Task<bool> ServerConnectivityCheck::isReachable()
{
    // Everyone asking while a probe runs gets that probe's answer.
    if (m_probe)
        co_return co_await QFuture<bool>(*m_probe);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future(); // the probe may end before runProbe returns
    m_probe = result;
    runProbe(promise); // runs on; its task handle is not needed
    co_return co_await result;
}

QCoro::Task<void> ServerConnectivityCheck::runProbe(std::shared_ptr<QPromise<bool>> promise)
{
    bool reachable = false;
    const QUrl url(m_baseUrl + u'/');
    if (!m_baseUrl.isEmpty() && url.isValid() && !url.host().isEmpty()) {
        QNetworkRequest request(url);
        request.setTransferTimeout(int(m_options.timeout.count()));
        if (!m_options.extraCaCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setCaCertificates(ssl.caCertificates() + m_options.extraCaCertificates);
            request.setSslConfiguration(ssl);
        }
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_network.head(request));
        co_await qCoro(reply.get()).waitForFinished();
        // Any status at all is an answer from the server; none means it was not reached.
        reachable = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    }
    m_probe.reset();
    report(reachable);
    promise->addResult(reachable);
    promise->finish();
}

void ServerConnectivityCheck::startWatching()
{
    if (m_watching)
        return;
    m_watching = true;
    m_timer.start();
    if (m_options.followSystemHints)
        watchSystemHints();
    probeDetached();
}

void ServerConnectivityCheck::probeDetached()
{
    // The answer comes by report(); a failure of the probe itself is logged.
    startDetached(isReachable(), QStringLiteral("Connectivity check"));
}

void ServerConnectivityCheck::watchSystemHints()
{
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    // Only a hint: the answer always comes from probing the server.
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this] { probeDetached(); });
}

void ServerConnectivityCheck::report(bool reachable)
{
    const bool changed = m_last && *m_last != reachable;
    const bool firstIsDown = !m_last && !reachable; // "reachable" is what everyone assumes at first
    m_last = reachable;
    if (changed || firstIsDown)
        emit statusChanged(reachable);
}
