/*
 * Sends GET and POST requests to one server as coroutines and turns the answers into ApiResponse
 * or HttpError. The public calls all go through send, which keeps the health counts and repeats a
 * request once after a refused token. Each attempt runs in sendOnce: it checks the address, lets
 * prepare build the request with its token, arms the time limits and waits for the reply. A limit
 * that trips leaves a mark on the reply and aborts it, and the marks are read after the wait to
 * tell the causes apart. Failures without a usable HTTP answer carry status 0.
 */
#include "net/apiclient.h"

#include "net/httperror.h"
#include "net/jsonfields.h"
#include "net/serveraddress.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// Names of dynamic properties set on a reply just before it is aborted. The abort alone reports a
// plain cancellation, so these hold the real reason until sendOnce resumes.
const char *const kConnectTimedOut = "brimtelConnectTimedOut";
const char *const kDeadlinePassed = "brimtelDeadlinePassed";
const char *const kTooLarge = "brimtelTooLarge";
const char *const kRedirectRefused = "brimtelRedirectRefused";

// The reply may still be delivering its finished signal when the coroutine resumes and lets go of
// it, so deletion waits for the event loop. Its timers are its children and go with it.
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

// Missing ports are filled in by scheme, so an https address without a port equals the same host
// with port 443. A change from https to http is another origin.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80) == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Milliseconds as seconds for messages: 1500 gives "1.5" and 30000 gives "30".
QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(double(duration.count()) / 1000.0);
}

} // namespace

ApiClient::ApiClient(QString baseUrl, TokenProvider tokenProvider, QObject *parent)
    : ApiClient(std::move(baseUrl), std::move(tokenProvider), Options(), parent)
{
}

ApiClient::ApiClient(QString baseUrl, TokenProvider tokenProvider, Options options, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_tokenProvider(std::move(tokenProvider)), m_options(std::move(options))
{
    // Paths are joined to the base as plain text, so they must bring their own leading slash.
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
    // Each redirect is judged in send(): a token, a password or a sale must never follow one
    // to another server, and a POST is never sent twice.
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, Query query, Transfer transfer)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, transfer);
}

// The reader takes the raw body in place of the JSON decoding, but only for a 2xx answer; the body
// of a failure is still decoded as JSON.
QCoro::Task<ApiResponse> ApiClient::get(QString path, Query query, BodyReader reader, Transfer transfer)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, transfer, std::move(reader));
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, Query query, BodyReader reader, Transfer transfer, Extras extras)
{
    co_return co_await send("GET", std::move(path), std::move(query), std::nullopt, transfer, std::move(reader), std::move(extras));
}

// The first header of that name wins, whatever its case. An absent header and an empty one both
// give an empty result.
QByteArray ApiResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, Json body)
{
    co_return co_await send("POST", std::move(path), {}, std::move(body), Transfer::Standard);
}

QCoro::Task<QNetworkRequest> ApiClient::prepare(QString path, Query query)
{
    QUrl url(m_baseUrl + path);
    // The pairs are percent-encoded already; strict mode takes them as they stand.
    if (!query.isEmpty())
        url.setQuery(encodeQuery(query), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(int(m_options.transferTimeout.count()));
    if (!m_options.extraCaCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // Added to the default certificates, so servers accepted through those keep working.
        ssl.setCaCertificates(ssl.caCertificates() + m_options.extraCaCertificates);
        request.setSslConfiguration(ssl);
    }
    // Token requests carry their own credentials and must not ask for a token (that could
    // start a refresh from inside a refresh).
    if (!path.contains(QLatin1String("/oauth/token")) && m_tokenProvider) {
        // Without a token the request still goes out, just with no Authorization header; send then
        // does not try to renew anything on a 401.
        if (const std::optional<QString> token = co_await m_tokenProvider())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }
    co_return request;
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, Query query, std::optional<Json> body,
                                         Transfer transfer, BodyReader reader, Extras extras)
{
    const bool tokenRequest = path.contains(QLatin1String("/oauth/token"));
    for (int attempt = 0;; ++attempt) {
        QString sentToken;
        // A catch block cannot contain co_await, so the error is kept here and the renewal runs
        // after the block.
        std::exception_ptr refusal;
        try {
            ApiResponse response = co_await sendOnce(method, path, query, body, transfer, reader, extras, &sentToken);
            ++m_health.answered;
            co_return response;
        } catch (const HttpError &e) {
            // Health is about the server, not the request: a 404 counts as answered, while status
            // 0 and 5xx count as failed. It is counted per attempt, so a 401 followed by a
            // successful repeat adds two answers.
            if (e.status() == 0 || e.status() >= 500) {
                ++m_health.failed;
                m_health.lastFailure = e.message();
            } else {
                ++m_health.answered;
            }
            // A refused token is renewed once and the request sent again with the new one.
            if (e.status() != 401 || tokenRequest || attempt > 0 || sentToken.isEmpty() || !m_refusedToken)
                throw;
            refusal = std::current_exception();
        }
        // When renewal is turned down, the caller gets the original 401. Otherwise the next
        // attempt goes through prepare again and asks for the token anew; a second 401 is thrown
        // because attempt is then 1.
        if (!co_await m_refusedToken(sentToken))
            std::rethrow_exception(refusal);
    }
}

QCoro::Task<ApiResponse> ApiClient::sendOnce(QByteArray method, QString path, Query query, std::optional<Json> body,
                                             Transfer transfer, BodyReader reader, Extras extras, QString *sentToken)
{
    // Thrown before any network use, yet send counts it as a failure because the status is 0.
    if (m_baseUrl.isEmpty())
        throw HttpError(0, nullptr, QStringLiteral("No server address is set up for this terminal."));
    if (const QString problem = ServerAddress::problemWith(QUrl(m_baseUrl)); !problem.isEmpty())
        throw HttpError(0, nullptr, problem);
    const Limits limits = transfer == Transfer::Catalogue ? m_options.catalogue : m_options.standard;
    // Fetching the token happens here, before the timers exist, so a slow renewal does not use up
    // the deadline.
    QNetworkRequest request = co_await prepare(std::move(path), std::move(query));
    // Set after prepare's own headers, so one with the same name replaces it.
    for (const auto &[name, value] : extras.headers)
        request.setRawHeader(name, value);
    const std::chrono::milliseconds stallTimeout = extras.stallTimeout.value_or(m_options.transferTimeout);
    // Overrides the general value set in prepare when the caller asked for a different patience.
    request.setTransferTimeout(int(stallTimeout.count()));
    // Read back from the finished request, so send learns the token that really goes out.
    if (const QByteArray auth = request.rawHeader("Authorization"); auth.startsWith("Bearer "))
        *sentToken = QString::fromUtf8(auth.mid(7));
    if (!request.url().isValid())
        throw HttpError(0, nullptr, QStringLiteral("Invalid server address: %1").arg(request.url().toString()));

    // The body is only touched for a POST, which has to supply one; a GET comes with none.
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
    // A reused connection starts no socket, so the timer then stays idle.
    connect(raw, &QNetworkReply::socketStartedConnecting, connectTimer, qOverload<>(&QTimer::start));
    for (auto stop : {&QNetworkReply::requestSent, &QNetworkReply::metaDataChanged, &QNetworkReply::encrypted})
        connect(raw, stop, connectTimer, &QTimer::stop);

    // The overall deadline: a server that sends a byte now and then never trips the
    // no-progress time-out, but cannot hold the caller past this.
    auto *deadline = new QTimer(reply.get());
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, raw, [raw] {
        raw->setProperty(kDeadlinePassed, true);
        raw->abort();
    });
    // Starts now and runs through connecting, redirects and the whole body.
    deadline->start(limits.deadline);

    // Refused as soon as the announced or received size passes the cap.
    const qint64 cap = limits.maxBodyBytes;
    connect(raw, &QNetworkReply::downloadProgress, raw, [raw, cap](qint64 received, qint64 total) {
        // The total is -1 while the size is unknown, so the received count has to be checked as
        // well.
        if (received > cap || total > cap) {
            raw->setProperty(kTooLarge, true);
            raw->abort();
        }
    });

    // Each hop is compared with the first address, not with the hop before. A POST is refused even
    // within the same origin.
    const QUrl origin = request.url();
    const bool mayFollow = method == "GET";
    connect(raw, &QNetworkReply::redirected, raw, [raw, origin, mayFollow](const QUrl &target) {
        if (mayFollow && sameOrigin(origin, target)) {
            emit raw->redirectAllowed();
            return;
        }
        raw->setProperty(kRedirectRefused, target.host().isEmpty() ? target.toString(QUrl::RemoveQuery) : target.host());
        raw->abort();
    });

    co_await qCoro(raw).waitForFinished();
    connectTimer->stop();
    deadline->stop();

    const QVariant statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The marks come before the status, because an aborted reply may already carry a 200 when the
    // size cap or the deadline cuts its body short.
    if (const QVariant refused = raw->property(kRedirectRefused); refused.isValid())
        throw HttpError(0, nullptr,
                        QStringLiteral("The server redirected the request (status %1) to %2; the redirect was not followed")
                            .arg(statusAttribute.toInt())
                            .arg(refused.toString()));
    if (raw->property(kTooLarge).toBool())
        throw HttpError(0, nullptr, QStringLiteral("The server's answer is larger than %1 MB; the request was aborted")
                                        .arg(double(cap) / double(1 << 20)));
    if (raw->property(kDeadlinePassed).toBool())
        throw HttpError(0, nullptr, QStringLiteral("The server did not finish answering within %1 s; the request was aborted")
                                        .arg(seconds(limits.deadline)));
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    if (status == 0) {
        QString description = raw->errorString();
        // Asked first, since the connect timer's abort also reports OperationCanceledError and
        // would otherwise read as a server that stopped answering.
        if (raw->property(kConnectTimedOut).toBool())
            description = QStringLiteral("Connection to the server timed out after %1 s").arg(seconds(m_options.connectTimeout));
        else if (raw->error() == QNetworkReply::OperationCanceledError || raw->error() == QNetworkReply::TimeoutError)
            description = QStringLiteral("The server stopped answering for %1 s; the request was aborted")
                              .arg(seconds(stallTimeout));
        throw HttpError(0, nullptr, description);
    }

    // A 304 falls outside this range, so without extra headers on the request it ends as an
    // HttpError.
    const bool success = status >= 200 && status <= 299;
    QList<QPair<QByteArray, QByteArray>> headers = raw->rawHeaderPairs();
    // Asked with validators: "unchanged" is an answer, not a failure.
    if (status == 304 && !extras.headers.isEmpty())
        co_return ApiResponse{status, Json(), std::move(headers)};
    if (success && reader)
        co_return ApiResponse{status, reader(raw->readAll()), std::move(headers)};
    // Decoded for failures too, so the HttpError carries what the server said about the problem.
    Json decoded = JsonRead::decodeAnswer(raw->readAll());
    if (!success) {
        // HTTP/2 has no reason phrase, hence the wording without one.
        const QString reason = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw HttpError(status, std::move(decoded),
                        reason.isEmpty() ? QStringLiteral("The server answered with status %1").arg(status)
                                         : QStringLiteral("The server answered with status %1 (%2)").arg(status).arg(reason));
    }
    co_return ApiResponse{status, std::move(decoded), std::move(headers)};
}
