#pragma once

#include "net/jsonfields.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// A successful answer (status 200-299) and its decoded body.
struct ApiResponse
{
    int status = 0;
    Json body; // JSON when it parsed, the raw text as a JSON string otherwise
    QList<QPair<QByteArray, QByteArray>> headers; // as the server sent them

    // The first header of that name (compared without case), or an empty one.
    QByteArray header(const QByteArray &name) const;
};

// Reads the bytes of a successful answer in place of the JSON decoder (for answers too large to
// hold decoded); what it returns becomes the response body. A failure it raises fails the request.
using BodyReader = std::function<Json(const QByteArray &body)>;

// Yields the access token to send, or none. Called before every request except token requests.
using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// Called when the server refused the access token `refused` (status 401): renews the login
// (one refresh shared by every caller) and yields whether the request is worth sending again.
using RefusedTokenHandler = std::function<QCoro::Task<bool>(QString refused)>;

// The one HTTP client of the terminal: JSON in and out, the bearer token added before each
// request, and every status outside 200-299 or network failure raised as an HttpError.
// Certificates are always verified; plain http is refused except to this machine; a redirect
// is followed only for a GET to the same scheme, host and port. Every request has an overall
// deadline and a cap on the size of its answer, so no server can hold a caller for ever or
// fill the memory.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    using Query = QList<QPair<QString, QString>>;

    // What a request may cost at most.
    struct Limits
    {
        std::chrono::milliseconds deadline; // from sending to the last byte of the answer
        qint64 maxBodyBytes;
    };

    // The whole catalogue comes in one answer; everything else is small.
    enum class Transfer { Standard, Catalogue };

    struct Options
    {
        std::chrono::milliseconds connectTimeout{30000};
        // A transfer that makes no progress for this long is aborted.
        std::chrono::milliseconds transferTimeout{60000};
        Limits standard{std::chrono::minutes(2), qint64(16) << 20};
        Limits catalogue{std::chrono::minutes(10), qint64(512) << 20};
        // Extra certificate authorities to trust besides the system's (tests only).
        QList<QSslCertificate> extraCaCertificates;
    };

    // The base URL is read once here; a later change takes effect at the next start.
    ApiClient(QString baseUrl, TokenProvider tokenProvider, QObject *parent = nullptr);
    ApiClient(QString baseUrl, TokenProvider tokenProvider, Options options, QObject *parent = nullptr);

    const QString &baseUrl() const { return m_baseUrl; }

    // A request whose token the server refuses (401) is sent once more after `handler` renewed
    // the login; token requests never are. Empty: a 401 is passed on as it is.
    void setRefusedTokenHandler(RefusedTokenHandler handler) { m_refusedToken = std::move(handler); }

    // What the server did with the requests so far, for a caller to tell "failing" from "done":
    // answers with any status but 5xx, and requests that got no answer or a 5xx.
    struct Health
    {
        quint64 answered = 0;
        quint64 failed = 0;
        QString lastFailure; // the description of the last failed one
    };
    const Health &health() const { return m_health; }

    QCoro::Task<ApiResponse> get(QString path, Query query = {}, Transfer transfer = Transfer::Standard);
    // The same, the answer's bytes read by `reader` when the status is 200-299.
    QCoro::Task<ApiResponse> get(QString path, Query query, BodyReader reader, Transfer transfer = Transfer::Standard);

    // What a GET may add: request headers (validators such as If-None-Match; a 304 answer then
    // comes back as a response with status 304 and no body instead of an error), and a shorter
    // no-progress time-out than the client's.
    struct Extras
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        std::optional<std::chrono::milliseconds> stallTimeout;
    };
    QCoro::Task<ApiResponse> get(QString path, Query query, BodyReader reader, Transfer transfer, Extras extras);
    QCoro::Task<ApiResponse> post(QString path, Json body);

private:
    QCoro::Task<ApiResponse> send(QByteArray method, QString path, Query query, std::optional<Json> body,
                                  Transfer transfer, BodyReader reader = {}, Extras extras = {});
    QCoro::Task<ApiResponse> sendOnce(QByteArray method, QString path, Query query, std::optional<Json> body,
                                      Transfer transfer, BodyReader reader, Extras extras, QString *sentToken);
    QCoro::Task<QNetworkRequest> prepare(QString path, Query query);

    QString m_baseUrl;
    TokenProvider m_tokenProvider;
    RefusedTokenHandler m_refusedToken;
    Options m_options;
    Health m_health;
    QNetworkAccessManager m_network;
};
