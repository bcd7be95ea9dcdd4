/*
 * Answers each HTTP request by writing straight to its socket. handleRequest() copies the request,
 * sends admin calls down their own path, and notes the others before asking the fault table
 * whether to spoil the answer. dispatch() finds the route, checks token and permission, runs the
 * handler and adds validators; deliver() then compresses, writes and counts the result, at once or
 * after a delay. Everything runs on one event loop, so delayed work captures its data by value and
 * holds the socket through a QPointer or a timer that the socket owns.
 */
#include "simserver.h"

#include "adminroutes.h"
#include "authroutes.h"
#include "backofficeroutes.h"
#include "catalogueroutes.h"
#include "gzipcodec.h"
#include "referenceroutes.h"
#include "salesroutes.h"

#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace sim {

namespace {

// Injected faults may carry a status outside this list; 418, for example, goes out as "418
// Status". Clients act on the number, so the phrase need not be exact.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 419: return "Page Expired";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Takes the enum's own key, so Get becomes "GET". valueToKey() returns null for a value without a
// single key, which is why the pointer is checked before use.
QString methodName(QHttpServerRequest::Method method)
{
    const QMetaEnum e = QMetaEnum::fromType<QHttpServerRequest::Method>();
    const char *key = e.valueToKey(static_cast<int>(method));
    return key ? QString::fromLatin1(key).toUpper() : QStringLiteral("UNKNOWN");
}

// A body that does not parse: the real one cut short, or a fixed fragment when it is tiny.
QByteArray malformed(const QByteArray &body)
{
    // Half of a longer body loses its closing bracket: {"data":[]} has 11 bytes and is cut to the
    // 5 bytes {"dat. An empty body cut in half would still be empty, so tiny ones get the
    // fragment.
    if (body.size() < 8)
        return QByteArrayLiteral("{\"data\": [{\"id\": ");
    return body.left(body.size() / 2);
}

// The query is left out, so all pages of one list are counted together.
QString countKey(const SimRequest &request)
{
    return request.method + QLatin1Char(' ') + request.path;
}

bool isAdmin(const SimRequest &request)
{
    return request.path.startsWith(QLatin1String("/__admin/"));
}

} // namespace

// Ordinary and admin routes go into separate tables, so a path is only looked up among its own
// kind. The context is held by reference and must outlive the server.
SimServer::SimServer(SimContext &context, QString adminKey, bool tls, bool verbose, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_context(context)
    , m_adminKey(std::move(adminKey))
    , m_tls(tls)
    , m_verbose(verbose)
{
    AuthRoutes::install(m_api, context);
    CatalogueRoutes::install(m_api, context);
    ReferenceRoutes::install(m_api, context);
    SalesRoutes::install(m_api, context);
    BackOfficeRoutes::install(m_api, context);
    AdminRoutes::install(m_admin, context);
}

// Runs the product list handler once with a made-up request and drops the answer; what remains is
// whatever the handler caches. The call goes around dispatch(), so there is no token check, and
// nothing reaches the ledger, the traffic counters or the fault table.
void SimServer::warmCaches(const QString &baseUrl)
{
    SimRequest r;
    r.method = QStringLiteral("GET");
    r.path = QStringLiteral("/connector/api/product");
    r.query.addQueryItem(QStringLiteral("per_page"), QStringLiteral("-1"));
    r.baseUrl = baseUrl;
    // Stands in for the id that dispatch() would set after checking a token.
    r.userId = 0;
    if (m_context.config.gzip)
        r.headers.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("gzip")));
    if (const auto match = m_api.match(r.method, r.path, nullptr))
        match->route->handler(r, match->args);
}

SimRequest SimServer::copyRequest(const QHttpServerRequest &request, const QTcpSocket *socket) const
{
    SimRequest r;
    r.method = methodName(request.method());
    r.path = request.url().path();
    r.query = request.query();
    r.headers = request.headers();
    r.body = request.body();
    r.remoteAddress = request.remoteAddress();
    // Links and picture addresses follow the address the client used; anything odd in the Host
    // header falls back to the socket's own address.
    static const QRegularExpression hostPattern(QStringLiteral(R"(^[A-Za-z0-9.\-]+(:\d+)?$|^\[[0-9A-Fa-f:.]+\](:\d+)?$)"));
    // The host ends up inside JSON texts and Location headers, so only plain names, IPv4 and
    // bracketed IPv6 addresses pass, each with an optional port: "localhost:8080" and "[::1]:8080"
    // do, "a/b" does not. A missing header reads as empty and takes the fallback too.
    QString host = QString::fromLatin1(r.header("Host"));
    if (!hostPattern.match(host).hasMatch())
        host = QStringLiteral("127.0.0.1:%1").arg(socket->localPort());
    r.baseUrl = (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    return r;
}

// Always returns true, which tells QAbstractHttpServer that the request is taken care of, even
// when the answer comes later or not at all.
bool SimServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // As a real server does: without it the last part of an answer waits for the client's
    // delayed acknowledgement, some 40 ms an answer on a kept-alive connection.
    if (socket && !socket->socketOption(QAbstractSocket::LowDelayOption).toInt())
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    SimRequest r = copyRequest(request, socket);
    // Becomes null when the socket is deleted, which can happen while a delayed answer is waiting.
    QPointer<QTcpSocket> peer(socket);

    // Admin calls branch off before the ledger, the counters and the fault table, so a test that
    // inspects or sets up the simulator neither shows in its own figures nor uses up a fault.
    if (r.path.startsWith(QLatin1String("/__admin/"))) {
        deliver(peer, dispatchAdmin(r), 0, r);
        return true;
    }

    // Noted before a fault is taken, so a request that is then dropped or left hanging still
    // counts as received. Of the Authorization header only its presence is passed on.
    m_context.ledger.noteRequest(r.method, r.path, r.query.toString(), r.hasHeader("Authorization"));
    m_context.traffic.noteRequest(countKey(r));
    if (const auto fault = m_context.faults.take(r.method, r.path)) {
        applyFault(*fault, r, peer);
        return true;
    }
    deliver(peer, dispatch(r), 0, r);
    return true;
}

void SimServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Not reached: handleRequest answers everything.
    write(socket, SimResponse::message(404, "Not Found"), false);
}

// Takes the request by non-const reference because it fills in userId for the handler. The order
// of checks decides the answer: 404 or 405 comes first, then 401, then 403, so an unknown path is
// reported as such even without a token.
SimResponse SimServer::dispatch(SimRequest &request)
{
    bool known = false;
    const auto match = m_api.match(request.method, request.path, &known);
    if (!match) {
        if (known)
            return SimResponse::message(405, "The " + ss(request.method)
                                                 + " method is not supported for this route.");
        return SimResponse::message(404, "Not Found");
    }
    if (request.path.startsWith(QLatin1String("/connector/api/"))) {
        request.userId = AuthRoutes::bearerUser(request, m_context);
        if (!request.userId)
            return SimResponse::message(401, "Unauthenticated.");
        // A route with an empty permission is open to every user with a valid token.
        const QString &permission = match->route->permission;
        if (!permission.isEmpty() && m_context.config.enforcePermissions
            && !AuthRoutes::userMay(m_context, *request.userId, permission))
            return SimResponse::message(403, "This action is unauthorized.");
    }
    try {
        SimResponse response = match->route->handler(request, match->args);
        applyValidators(request, response);
        return response;
    } catch (const std::exception &e) {
        // The reason goes to stderr only; the client gets the same plain 500 whatever was thrown.
        std::fprintf(stderr, "backoffice-sim: %s %s failed: %s\n", qPrintable(request.method),
                     qPrintable(request.path), e.what());
        return SimResponse::message(500, "Server Error");
    }
}

void SimServer::applyValidators(const SimRequest &request, SimResponse &response)
{
    if (!m_context.config.validators || request.method != u"GET" || response.status != 200
        || response.contentType != "application/json"
        || !request.path.startsWith(QLatin1String("/connector/api/")))
        return;
    // Computed from the uncompressed body, since encode() runs later; the tag therefore does not
    // depend on whether the client accepts gzip.
    if (response.etag.isEmpty())
        response.etag = Validators::etagOf(response.body);
    response.extraHeaders.append(qMakePair(QByteArray("ETag"), response.etag));
    // Recorded sales change without the shop changing (a resend, a return of an untracked
    // line), so their answers carry the ETag only.
    std::optional<qint64> modified;
    const bool sales = request.path == u"/connector/api/sell"
        || request.path.startsWith(QLatin1String("/connector/api/sell/"));
    if (!sales) {
        // The time is asked for by shop version and the full configuration text, because a changed
        // setting can alter an answer as much as a changed product can.
        modified = m_context.lastModified.at({m_context.shop.version(), m_context.config.toJson().dump()});
        m_context.lastModified.served();
        response.extraHeaders.append(qMakePair(QByteArray("Last-Modified"), Validators::httpDate(*modified)));
    }
    // If-None-Match decides when present; If-Modified-Since only without it.
    bool unchanged = false;
    // For sales `modified` stays empty, so If-Modified-Since alone never gives them a 304; only a
    // matching ETag does. Elsewhere an equal time already counts as unchanged.
    if (request.hasHeader("If-None-Match")) {
        unchanged = Validators::noneMatchHits(request, response.etag);
    } else if (const auto since = Validators::modifiedSince(request); since && modified) {
        unchanged = *since >= *modified;
    }
    // ETag and Last-Modified are already in extraHeaders and go out with the 304. Clearing
    // contentType makes write() leave that header out. Vary has to be added here because encode()
    // returns early on an empty body.
    if (unchanged) {
        response.status = 304;
        response.body.clear();
        response.gzipBody.clear();
        response.contentType.clear();
        if (m_context.config.gzip)
            response.extraHeaders.append(qMakePair(QByteArray("Vary"), QByteArray("Accept-Encoding")));
    }
}

void SimServer::encode(const SimRequest &request, SimResponse &response) const
{
    if (!m_context.config.gzip || isAdmin(request) || response.body.isEmpty()
        || !(response.contentType.startsWith("application/json") || response.contentType.startsWith("text/")))
        return;
    // Added before looking at what this client accepts: a cache must know that the answer varies
    // even when it stores the uncompressed form.
    response.extraHeaders.append(qMakePair(QByteArray("Vary"), QByteArray("Accept-Encoding")));
    // The minimum size spares small bodies the work of compressing. A body that a route compressed
    // ahead is used whatever its size.
    if (!Gzip::accepted(request) || (response.gzipBody.isEmpty() && response.body.size() < Gzip::minimumSize))
        return;
    response.body = response.gzipBody.isEmpty() ? Gzip::compress(response.body) : response.gzipBody;
    response.gzipBody.clear();
    response.extraHeaders.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
}

void SimServer::count(const QString &key, qint64 head, qint64 body)
{
    m_context.traffic.noteBytes(key, head, body);
}

SimResponse SimServer::dispatchAdmin(const SimRequest &request)
{
    if (!request.remoteAddress.isLoopback())
        return SimResponse::message(403, "the admin API answers this machine only");
    // An empty key refuses every call. Without that test a request lacking the header would match,
    // as header() returns an empty array for it.
    if (m_adminKey.isEmpty() || request.header("X-Admin-Key") != m_adminKey.toUtf8())
        return SimResponse::message(403, "a valid X-Admin-Key header is required");
    bool known = false;
    const auto match = m_admin.match(request.method, request.path, &known);
    if (!match)
        return SimResponse::message(known ? 405 : 404, "unknown admin call");
    try {
        // Unlike in dispatch(), the exception's text is sent back with a 400, so whoever drives
        // the simulator learns what was wrong with the call.
        return match->route->handler(request, match->args);
    } catch (const std::exception &e) {
        return SimResponse::message(400, e.what());
    }
}

// Where a fault has `process` set, the request is dispatched for its effects and the answer thrown
// away. The client then sees, say, a 503 for a sale that was recorded; without `process` the
// routes never see the request.
void SimServer::applyFault(const Fault &fault, SimRequest &request, QPointer<QTcpSocket> socket)
{
    logLine(request, QStringLiteral("fault %1").arg(Fault::kindName(fault.kind)));
    switch (fault.kind) {
    case Fault::Kind::Delay:
        // The request is handled now and only its answer waits, so its effects are visible to
        // other requests during the delay.
        deliver(socket, dispatch(request), fault.delayMs, request);
        return;
    case Fault::Kind::Malformed: {
        SimResponse real = dispatch(request);
        real.body = fault.body.isEmpty() ? malformed(real.body) : fault.body;
        // Otherwise encode() would prefer the copy compressed ahead and send the intact answer.
        real.gzipBody.clear();
        real.contentType = "application/json";
        if (fault.status != 0)
            real.status = fault.status;
        deliver(socket, std::move(real), fault.delayMs, request);
        return;
    }
    case Fault::Kind::Status: {
        if (fault.process)
            dispatch(request);
        SimResponse answer = fault.body.isEmpty()
            ? SimResponse::message(fault.status, fault.status >= 500 ? "Server Error" : "Injected fault")
            : SimResponse::rawJson(fault.body, fault.status);
        deliver(socket, std::move(answer), fault.delayMs, request);
        return;
    }
    case Fault::Kind::Drop:
        if (fault.process)
            dispatch(request);
        // Even with no delay the abort waits for the event loop, so the socket is not torn down
        // while handleRequest() is still using it. abort() closes at once, without an answer.
        QTimer::singleShot(fault.delayMs, this, [socket] {
            if (socket)
                socket->abort();
        });
        return;
    case Fault::Kind::Hang:
        if (fault.process)
            dispatch(request);
        // Drops the entries whose sockets are gone, so the list does not grow with every hung
        // request. The list does not own the sockets.
        m_held.removeAll(QPointer<QTcpSocket>());
        m_held.append(socket);
        return;
    case Fault::Kind::Trickle:
    {
        SimResponse answer = dispatch(request);
        // This path does not go through deliver(), so the compression is done here. The count key
        // is also taken now, because `request` no longer exists when the timer fires.
        encode(request, answer);
        QTimer::singleShot(fault.delayMs, this, [this, socket, answer = std::move(answer), interval = fault.intervalMs,
                                                 key = countKey(request)] {
            if (socket)
                trickle(socket, answer, interval, key);
        });
        return;
    }
    case Fault::Kind::Redirect: {
        SimResponse answer = SimResponse::message(fault.status, "Redirected");
        answer.extraHeaders.append({"Location", QByteArray(fault.location).replace("{base_url}", request.baseUrl.toUtf8())});
        deliver(socket, std::move(answer), fault.delayMs, request);
        return;
    }
    }
}

void SimServer::trickle(QTcpSocket *socket, const SimResponse &response, int intervalMs,
                        const QString &countKey)
{
    // The whole head at once, then the body a byte at a time: the client always sees progress.
    SimResponse head = response;
    head.body.clear();
    // The head announces the full body size although its own body is empty, so the client keeps
    // waiting for the rest. Body bytes are counted one by one as they are written.
    count(countKey, write(socket, head, false, response.body.size()), 0);
    auto *timer = new QTimer(socket); // goes with the connection
    // Shared because the lambda cannot change what it captures by value, and the position must
    // last from one tick to the next.
    auto sent = std::make_shared<qsizetype>(0);
    // One byte goes out per tick, so 300 bytes at 10 ms take about 3 seconds; one more tick finds
    // the end and stops the timer. The body is captured as a copy because `response` may be gone
    // by then.
    connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent, body = response.body, countKey] {
        if (*sent >= body.size()) {
            timer->stop();
            return;
        }
        socket->write(body.mid(*sent, 1));
        ++*sent;
        count(countKey, 0, 1);
    });
    timer->start(intervalMs);
}

void SimServer::deliver(QPointer<QTcpSocket> socket, SimResponse response, int delayMs,
                        const SimRequest &request)
{
    // Everything needed from the request is read before any delay, because the caller's request
    // does not live until the timer fires.
    const bool close = request.header("Connection").toLower() == "close";
    logLine(request, QString::number(response.status));
    encode(request, response);
    // An empty key marks an admin answer, which is left out of the traffic figures.
    const QString key = isAdmin(request) ? QString() : countKey(request);
    auto send = [this, key, close](QTcpSocket *s, const SimResponse &answer) {
        const qint64 head = write(s, answer, close);
        // The body was encoded above, so this is the size actually sent, after compression. A
        // client that left before the answer adds nothing, as `send` is not called then.
        if (!key.isEmpty())
            count(key, head, answer.body.size());
    };
    if (delayMs <= 0) {
        if (socket)
            send(socket, response);
        return;
    }
    QTimer::singleShot(delayMs, this, [send, socket, response = std::move(response)] {
        if (socket)
            send(socket, response);
    });
}

// A negative contentLength means the size of the body itself; trickle() passes the real size
// because it sends the body later. Returns the size of the head, so that callers can count head
// and body apart.
qint64 SimServer::write(QTcpSocket *socket, const SimResponse &response, bool close, qsizetype contentLength)
{
    QByteArray head;
    head.reserve(256);
    head += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status);
    if (!response.contentType.isEmpty())
        head += "\r\nContent-Type: " + response.contentType;
    head += "\r\nContent-Length: " + QByteArray::number(contentLength >= 0 ? contentLength : response.body.size())
        + (close ? "\r\nConnection: close" : "\r\nConnection: keep-alive");
    for (const auto &[name, value] : response.extraHeaders)
        head += "\r\n" + name + ": " + value;
    head += "\r\n\r\n";
    socket->write(head);
    socket->write(response.body);
    // Closes only after the pending bytes are written, unlike the abort() of a Drop fault.
    if (close)
        socket->disconnectFromHost();
    return head.size();
}

void SimServer::logLine(const SimRequest &request, const QString &outcome) const
{
    if (!m_verbose)
        return;
    std::fprintf(stderr, "backoffice-sim: %s %s -> %s\n", qPrintable(request.method),
                 qPrintable(request.path), qPrintable(outcome));
}

} // namespace sim
