/*
 * Answers HTTP requests from a script a test fills in. No route is registered on the QHttpServer,
 * so each request reaches the missing handler, which copies it into a Request, appends that to
 * m_requests and looks up a handler by method and path. on() and onJson() fill that map, and
 * count() reads the record afterwards. baseUrl() is only meaningful after listen(), since the port
 * is chosen there.
 */
#include "support/scriptedserver.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

QByteArray ScriptedServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        // HTTP header names ignore case, so "content-type" finds "Content-Type". With repeated
        // headers the first one wins.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    // A header sent with an empty value gives the same result as a missing one; hasHeader() tells
    // them apart.
    return {};
}

bool ScriptedServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Json ScriptedServer::Request::json() const
{
    try {
        return Json::parse(body.constBegin(), body.constEnd());
    } catch (const Json::exception &) {
        return nullptr;
    }
}

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent), m_server(std::make_unique<QHttpServer>())
{
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        Request r;
        switch (request.method()) {
        case QHttpServerRequest::Method::Get:
            r.method = "GET";
            break;
        case QHttpServerRequest::Method::Post:
            r.method = "POST";
            break;
        case QHttpServerRequest::Method::Put:
            r.method = "PUT";
            break;
        case QHttpServerRequest::Method::Delete:
            r.method = "DELETE";
            break;
        case QHttpServerRequest::Method::Head:
            r.method = "HEAD";
            break;
        // A handler for another verb, such as PATCH, must be registered under "OTHER", and count()
        // finds it under that name too.
        default:
            r.method = "OTHER";
        }
        r.path = request.url().path();
        r.query = request.query();
        r.headers = request.headers();
        r.body = request.body();
        // Recorded before the scripted handler runs, so a handler that calls count() already sees
        // the current request included.
        m_requests.append(r);

        Reply reply = Reply::json(404, Json{{"message", "Not found"}});
        // The path carries no query, so a request for /a?x=1 runs the handler for /a, which can
        // read x from r.query.
        if (auto it = m_handlers.constFind({r.method, r.path}); it != m_handlers.constEnd())
            reply = (*it)(r);
        const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
        if (reply.headers.isEmpty()) {
            responder.write(reply.body, {{"Content-Type", reply.contentType}}, status);
            return;
        }
        // Extra headers need the piecewise calls, which add nothing themselves, so the length has
        // to be written by hand before the body.
        responder.writeStatusLine(status);
        responder.writeHeader("Content-Type", reply.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        for (const auto &[name, value] : reply.headers)
            responder.writeHeader(name, value);
        responder.writeBody(reply.body);
    });
}

ScriptedServer::~ScriptedServer() = default;

void ScriptedServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    m_server->sslSetup(certificate, key);
    m_tls = true;
}

bool ScriptedServer::listen()
{
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
    return m_port != 0;
}

QString ScriptedServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

void ScriptedServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    // Inserting under an existing method and path replaces the earlier handler, so a test can
    // change an answer midway.
    m_handlers.insert({method, path}, std::move(handler));
}

void ScriptedServer::onJson(const QByteArray &method, const QString &path, int status, const Json &body)
{
    on(method, path, [status, body](const Request &) { return Reply::json(status, body); });
}

int ScriptedServer::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const Request &r : m_requests)
        n += (r.method == method && r.path == path) ? 1 : 0;
    return n;
}

quint16 ScriptedServer::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe then leaves that number without a
    // listener.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
