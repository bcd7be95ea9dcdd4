#include "net/apiclient.h"

#include "net/httperror.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

const char *const kConnectTimedOut = "brimtelConnectTimedOut";

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Keys and values are percent-encoded here, so no value can add or change a parameter.
QString encodeQuery(const ApiClient::Query &query)
{
    QStringList parts;
    parts.reserve(query.size());
    for (const auto &[key, value] : query)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value)));
    return parts.join(u'&');
}

Json decodeBody(const QByteArray &bytes)
{
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception &) {
        return Json(bytes.toStdString()); // not JSON: kept as text
    }
}

} // namespace

ApiClient::ApiClient(QString baseUrl, TokenProvider tokenProvider, QObject *parent)
    : ApiClient(std::move(baseUrl), std::move(tokenProvider), Options(), parent)
{
}

ApiClient::ApiClient(QString baseUrl, TokenProvider tokenProvider, Options options, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_tokenProvider(std::move(tokenProvider)), m_options(std::move(options))
{
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
    // Never let a redirect downgrade HTTPS to HTTP.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, Query query)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, Query query, BodyReader reader)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, std::move(reader));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, Json body)
{
    co_return co_await send("POST", std::move(path), {}, std::move(body));
}

QCoro::Task<QNetworkRequest> ApiClient::prepare(QString path, Query query)
{
    QUrl url(m_baseUrl + path);
    if (!query.isEmpty())
        url.setQuery(encodeQuery(query), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(int(m_options.transferTimeout.count()));
    if (!m_options.extraCaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(ssl.caCertificates() + m_options.extraCaCertificates);
        request.setSslConfiguration(ssl);
    }
    // Token requests carry their own credentials and must not ask for a token (that could
    // start a refresh from inside a refresh).
    if (!path.contains(QLatin1String("/oauth/token")) && m_tokenProvider) {
        if (const std::optional<QString> token = co_await m_tokenProvider())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    co_return request;
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, Query query, std::optional<Json> body,
                                         BodyReader reader)
{
    if (m_baseUrl.isEmpty())
        throw HttpError(0, nullptr, QStringLiteral("No server address is set up for this terminal."));
    const QNetworkRequest request = co_await prepare(std::move(path), std::move(query));
    if (!request.url().isValid())
        throw HttpError(0, nullptr, QStringLiteral("Invalid server address: %1").arg(request.url().toString()));

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        method == "GET" ? m_network.get(request) : m_network.post(request, QByteArray::fromStdString(body->dump())));

    // Connect time-out: from the moment a connection is started until the request is out.
    auto *connectTimer = new QTimer(reply.get());
    connectTimer->setSingleShot(true);
    connectTimer->setInterval(m_options.connectTimeout);
    QNetworkReply *raw = reply.get();
    connect(connectTimer, &QTimer::timeout, raw, [raw] {
        raw->setProperty(kConnectTimedOut, true);
        raw->abort();
    });
    connect(raw, &QNetworkReply::socketStartedConnecting, connectTimer, qOverload<>(&QTimer::start));
    for (auto stop : {&QNetworkReply::requestSent, &QNetworkReply::metaDataChanged, &QNetworkReply::encrypted})
        connect(raw, stop, connectTimer, &QTimer::stop);

    co_await qCoro(raw).waitForFinished();
    connectTimer->stop();

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (status == 0) {
        QString description = raw->errorString();
        if (raw->property(kConnectTimedOut).toBool())
            description = QStringLiteral("Connection to the server timed out after %1 s").arg(m_options.connectTimeout.count() / 1000.0);
        else if (raw->error() == QNetworkReply::OperationCanceledError || raw->error() == QNetworkReply::TimeoutError)
            description = QStringLiteral("The server stopped answering for %1 s; the request was aborted")
                              .arg(m_options.transferTimeout.count() / 1000.0);
        throw HttpError(0, nullptr, description);
    }

    const bool success = status >= 200 && status <= 299;
    if (success && reader)
        co_return ApiResponse{status, reader(raw->readAll())};
    Json decoded = decodeBody(raw->readAll());
    if (!success) {
        const QString reason = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw HttpError(status, std::move(decoded),
                        reason.isEmpty() ? QStringLiteral("The server answered with status %1").arg(status)
                                         : QStringLiteral("The server answered with status %1 (%2)").arg(status).arg(reason));
    }
    co_return ApiResponse{status, std::move(decoded)};
}
