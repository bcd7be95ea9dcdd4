#pragma once

#include "router.h"
#include "simcontext.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QPointer>
#include <QTcpSocket>

namespace sim {

// The HTTP side of the simulator. It writes its answers itself rather than through
// QHttpServerResponder, because faults need to answer late, answer garbage, close the connection
// without a word or never answer at all, after the server's request object is gone.
class SimServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    SimServer(SimContext &context, QString adminKey, bool tls, bool verbose,
              QObject *parent = nullptr);

    // Serializes the full product list for this address ahead of the first request, so even
    // the first download of a large catalogue is answered from the cache.
    void warmCaches(const QString &baseUrl);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    SimRequest copyRequest(const QHttpServerRequest &request, const QTcpSocket *socket) const;
    SimResponse dispatch(SimRequest &request);
    SimResponse dispatchAdmin(const SimRequest &request);
    // Validators on a GET answer, and 304 when the request's conditions hold.
    void applyValidators(const SimRequest &request, SimResponse &response);
    // gzip for a client that takes it.
    void encode(const SimRequest &request, SimResponse &response) const;
    void applyFault(const Fault &fault, SimRequest &request, QPointer<QTcpSocket> socket);
    void deliver(QPointer<QTcpSocket> socket, SimResponse response, int delayMs,
                 const SimRequest &request);
    // contentLength: announced instead of the body's own size (a body written later). Returns
    // the size of the head written.
    qint64 write(QTcpSocket *socket, const SimResponse &response, bool close, qsizetype contentLength = -1);
    void trickle(QTcpSocket *socket, const SimResponse &response, int intervalMs, const QString &countKey);
    void count(const QString &key, qint64 head, qint64 body);
    void logLine(const SimRequest &request, const QString &outcome) const;

    SimContext &m_context;
    Router m_api;
    Router m_admin;
    QString m_adminKey;
    bool m_tls;
    bool m_verbose;
    QList<QPointer<QTcpSocket>> m_held; // connections a "hang" fault never answers
};

} // namespace sim
