/*
 * Runs the child's end of the display link over a local socket. Once connected it sends a Hello
 * frame; after that, received bytes go through the frame reader and leave as one signal per call,
 * show or close frame, while sendEvent writes frames the other way. A closed connection, a socket
 * error and a stream that cannot be decoded all end in fail(), which reports the loss once.
 */
#include "windowchannel.h"

#include "processwindowfacility.h"
#include "common/apperror.h"

WindowChannel::WindowChannel(QString serverName, QByteArray token, QString windowId, QObject *parent)
    : QObject(parent), m_serverName(std::move(serverName)), m_token(std::move(token)), m_windowId(std::move(windowId))
{
    connect(&m_socket, &QLocalSocket::connected, this, [this] {
        m_socket.write(Frame{Frame::Kind::Hello, m_windowId.toUtf8(), m_token}.encode());
    });
    connect(&m_socket, &QLocalSocket::readyRead, this, &WindowChannel::onReadyRead);
    connect(&m_socket, &QLocalSocket::disconnected, this,
            [this] { fail(QStringLiteral("The terminal closed the display channel")); });
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        // A peer that closes also raises disconnected, whose handler gives the reason, so that
        // error is skipped here. Other errors, such as a server name nobody listens on, can come
        // without any disconnect.
        if (error != QLocalSocket::PeerClosedError)
            fail(m_socket.errorString());
    });
}

std::unique_ptr<WindowChannel> WindowChannel::fromEnvironment(const QString &windowId)
{
    const QByteArray server = qgetenv(ProcessWindowFacility::serverVariable);
    const QByteArray token = qgetenv(ProcessWindowFacility::tokenVariable);
    if (server.isEmpty() || token.isEmpty())
        return nullptr;
    qunsetenv(ProcessWindowFacility::tokenVariable);
    return std::make_unique<WindowChannel>(QString::fromLocal8Bit(server), token, windowId);
}

void WindowChannel::open()
{
    m_socket.connectToServer(m_serverName);
}

bool WindowChannel::isConnected() const
{
    return m_socket.state() == QLocalSocket::ConnectedState;
}

void WindowChannel::sendEvent(const QString &name, const QString &argument)
{
    if (isConnected())
        m_socket.write(Frame{Frame::Kind::Event, name.toUtf8(), argument.toUtf8()}.encode());
}

void WindowChannel::onReadyRead()
{
    m_reader.append(m_socket.readAll());
    try {
        // Calls are handled one at a time, in the order they arrived.
        while (auto frame = m_reader.next()) {
            switch (frame->kind) {
            case Frame::Kind::Call:
                emit callReceived(QString::fromUtf8(frame->name), QString::fromUtf8(frame->argument));
                break;
            case Frame::Kind::Show:
                emit showRequested();
                break;
            case Frame::Kind::Close:
                emit closeRequested();
                break;
            default:
                break;
            }
            // A slot may have led to fail() during the emit; frames still buffered are then left
            // unread.
            if (m_lost)
                return;
        }
    } catch (...) {
        // fail() comes before abort() because abort() can emit disconnected, whose handler would
        // then get in first and hide the decoding error.
        fail(currentErrorText());
        m_socket.abort();
    }
}

void WindowChannel::fail(const QString &reason)
{
    if (m_lost)
        return;
    m_lost = true;
    emit lost(reason);
}
