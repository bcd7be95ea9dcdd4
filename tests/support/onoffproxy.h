/*
 * Pairs each accepted client with its own socket to the target and copies bytes both ways through
 * signal handlers, so it needs a running event loop. The port is known only after a first
 * successful up(), so baseUrl() is meaningful from then on.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A TCP relay on 127.0.0.1 in front of a test server: while down, its port refuses connections
// (the terminal sees the server as unreachable); up again on the same port, it relays as before.
class OnOffProxy : public QObject
{
    Q_OBJECT
public:
    explicit OnOffProxy(quint16 targetPort, QObject *parent = nullptr) : QObject(parent), m_target(targetPort)
    {
        connect(&m_listener, &QTcpServer::newConnection, this, &OnOffProxy::accept);
    }
    bool up()
    {
        if (m_listener.isListening())
            return true;
        // Port 0 lets the system choose at first; later calls ask for the stored number, so 0 may
        // become 40123 and stay 40123.
        return m_listener.listen(QHostAddress::LocalHost, m_port) && (m_port = m_listener.serverPort()) != 0;
    }
    void down()
    {
        m_listener.close();
        // Closing the listener leaves accepted connections open, so they are cut here; sockets
        // already deleted read as null.
        for (const QPointer<QTcpSocket> &s : std::as_const(m_sockets)) {
            if (s)
                s->abort();
        }
        m_sockets.clear();
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    void accept()
    {
        while (QTcpSocket *client = m_listener.nextPendingConnection()) {
            // Child of the client, so deleting the client frees both.
            auto *server = new QTcpSocket(client);
            m_sockets << client << server;
            connect(client, &QTcpSocket::readyRead, server, [client, server] {
                if (server->state() == QAbstractSocket::ConnectedState)
                    server->write(client->readAll());
            });
            // Sends what the client wrote before this connection stood; until then it waits in the
            // client's buffer.
            connect(server, &QTcpSocket::connected, client, [client, server] { server->write(client->readAll()); });
            connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
            connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            server->connectToHost(QHostAddress::LocalHost, m_target);
        }
    }

    QTcpServer m_listener;
    quint16 m_target;
    quint16 m_port = 0;
    QList<QPointer<QTcpSocket>> m_sockets;
};
