#pragma once

#include "net/jsonfields.h"

#include <QHttpServer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrlQuery>
#include <functional>
#include <memory>

// An HTTP server on 127.0.0.1 (free port) whose answers a test scripts per method and path,
// and which records every request it receives. Unscripted paths answer 404.
class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        Json json() const; // the body decoded, null when it is not JSON
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers{}; // besides Content-Type

        static Reply json(int status, const Json &body) { return {status, QByteArray::fromStdString(body.dump()), "application/json"}; }
        static Reply text(int status, QByteArray body) { return {status, std::move(body), "text/plain"}; }
    };

    using Handler = std::function<Reply(const Request &)>;

    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    // Serves HTTPS with this certificate from now on (call before listen).
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    // Starts listening on 127.0.0.1 and a free port; returns false when that failed.
    bool listen();
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    void on(const QByteArray &method, const QString &path, Handler handler);
    void onJson(const QByteArray &method, const QString &path, int status, const Json &body);

    const QList<Request> &requests() const { return m_requests; }
    int count(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // A port on which nothing listens (connections are refused).
    static quint16 closedPort();

private:
    std::unique_ptr<QHttpServer> m_server;
    QMap<QPair<QByteArray, QString>, Handler> m_handlers;
    QList<Request> m_requests;
    quint16 m_port = 0;
    bool m_tls = false;
};
