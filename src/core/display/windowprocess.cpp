/*
 * Takes one child process through Starting, Connected and Gone. start() launches it under a
 * connect deadline, attach() takes over its socket, and send() and onReadyRead() then carry frames
 * each way. A lost socket, an ended process, a missed deadline and an overfull queue all meet in
 * dropSocket() and becomeGone(), with flags that let settled, callFailed, gone and finished go out
 * at most once each. Gone does not mean the process has ended: finished tells that, and may come
 * later.
 */
#include "windowprocess.h"

#include "common/apperror.h"
#include "common/log.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTimer>

namespace {
// A child that lost its connection quits by itself; this is how long it gets before it is killed.
constexpr int lingerMs = 3000;
}

WindowProcess::WindowProcess(QString id, QByteArray token, qint64 maxPendingBytes, QObject *parent)
    : QObject(parent), m_id(std::move(id)), m_token(std::move(token)), m_maxPendingBytes(maxPendingBytes)
{
}

WindowProcess::~WindowProcess()
{
    shutdown();
}

qint64 WindowProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void WindowProcess::start(const QString &program, const QStringList &arguments,
                          const QProcessEnvironment &env, int connectTimeoutMs)
{
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(env);
    // The display's own diagnostic lines belong on the terminal's console.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);

    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that fails to start does not emit finished, so its end has to be noticed here.
        // A crash does emit it and is handled below.
        if (error == QProcess::FailedToStart)
            onProcessEnded(QStringLiteral("Could not start the display window: %1").arg(m_process->errorString()));
    });
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        onProcessEnded(status == QProcess::CrashExit
                           ? QStringLiteral("The display window crashed")
                           : QStringLiteral("The display window ended (exit code %1)").arg(code));
    });

    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    connect(m_startTimer, &QTimer::timeout, this, [this] {
        if (m_state != State::Starting)
            return;
        // The start-up error is recorded before the state turns Gone. The empty reason keeps
        // abandon() from logging.
        settle(QStringLiteral("The display window did not connect in time"));
        abandon(QString());
    });
    m_startTimer->start(connectTimeoutMs);
    m_process->start();
}

void WindowProcess::attach(QLocalSocket *socket, FrameReader reader)
{
    // A child that connects after the deadline, or a second connection for the same window, is
    // turned away without touching the current state.
    if (m_state != State::Starting) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_socket = socket;
    socket->setParent(this);
    m_reader = std::move(reader);
    m_state = State::Connected;
    m_startTimer->stop();
    // Cuts the connections made by whoever held the socket before, so that its signals reach this
    // object alone from here on.
    disconnect(socket, nullptr, nullptr, nullptr);
    connect(socket, &QLocalSocket::readyRead, this, &WindowProcess::onReadyRead);
    connect(socket, &QLocalSocket::disconnected, this, &WindowProcess::onDisconnected);
    connect(socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        // A broken pipe shows up here, before the disconnect that does the cleaning.
        if (m_socket && m_socket->bytesToWrite() > 0)
            reportFailure(m_socket->errorString());
    });
    settle(QString());
    // Bytes that came along with the opening frame may already sit in the reader or the socket,
    // and readyRead need not fire again for them. The read is posted so that the caller of
    // attach() finishes first.
    if (socket->bytesAvailable() > 0 || m_reader.buffered() > 0)
        QTimer::singleShot(0, this, &WindowProcess::onReadyRead);
}

void WindowProcess::send(const Frame &frame)
{
    if (m_state != State::Connected || !m_socket)
        throw AppError(QStringLiteral("Display window %1 is not there").arg(m_id));
    const QByteArray bytes = frame.encode();
    // The limit counts unwritten bytes plus the new frame: with a limit of 1000 and 900 waiting, a
    // frame of 100 bytes is queued and one of 101 is refused.
    if (m_socket->bytesToWrite() + bytes.size() > m_maxPendingBytes) {
        // The display has stopped reading: drop it rather than let the queue grow without end.
        const QString reason = QStringLiteral("Display window %1 is not reading its messages").arg(m_id);
        // Deferred because abandon() emits gone, and the caller of send() is still on the stack,
        // about to receive the exception.
        QTimer::singleShot(0, this, [this, reason] { abandon(reason); });
        throw AppError(reason);
    }
    m_socket->write(bytes);
}

void WindowProcess::abandon(const QString &reason)
{
    if (!reason.isEmpty())
        blog(reason);
    dropSocket();
    becomeGone();
}

void WindowProcess::dropSocket()
{
    if (QLocalSocket *socket = m_socket) {
        // The pointer is cleared and the signals are cut before abort(), which can emit
        // disconnected and would otherwise re-enter onDisconnected().
        m_socket.clear();
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void WindowProcess::reportFailure(const QString &error)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    emit callFailed(error);
}

void WindowProcess::shutdown()
{
    dropSocket();
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Cut before the kill, so that the end of the process emits nothing from an object that
        // may be in its destructor. The wait below blocks for two seconds at most.
        disconnect(m_process, nullptr, this, nullptr);
        m_process->kill();
        m_process->waitForFinished(2000);
    }
}

void WindowProcess::onReadyRead()
{
    if (!m_socket)
        return;
    m_reader.append(m_socket->readAll());
    try {
        while (auto frame = m_reader.next()) {
            // Frames of other kinds are skipped, not treated as garbage.
            if (frame->kind == Frame::Kind::Event)
                emit event(QString::fromUtf8(frame->name), QString::fromUtf8(frame->argument));
        }
    } catch (...) {
        abandon(QStringLiteral("Display window %1 sent garbage: %2").arg(m_id, currentErrorText()));
    }
}

void WindowProcess::onDisconnected()
{
    // Has to be checked before dropSocket() lets go of the socket: bytes still unwritten are
    // messages that send() accepted and the child did not get.
    if (m_socket && m_socket->bytesToWrite() > 0)
        reportFailure(QStringLiteral("Display window %1 closed before it received every message").arg(m_id));
    dropSocket();
    becomeGone();
}

void WindowProcess::onProcessEnded(const QString &why)
{
    if (m_processEnded)
        return;
    m_processEnded = true;
    // Has an effect only if the child ended before it connected or timed out; otherwise start-up
    // has settled already and this reason is ignored.
    settle(why);
    if (m_socket && m_socket->bytesToWrite() > 0)
        reportFailure(why);
    dropSocket();
    becomeGone();
    // Comes last, when the socket is released and the state is Gone, so a receiver can dispose of
    // the window.
    emit finished();
}

void WindowProcess::settle(const QString &error)
{
    if (m_settled)
        return;
    m_settled = true;
    m_startError = error;
    emit settled(error);
}

void WindowProcess::becomeGone()
{
    if (m_state == State::Gone)
        return;
    // gone is kept for a window that had connected; one that had not is reported through settled.
    const bool wasConnected = m_state == State::Connected;
    m_state = State::Gone;
    if (m_startTimer)
        m_startTimer->stop();
    if (wasConnected)
        emit gone();
    reapLater();
}

void WindowProcess::reapLater()
{
    if (!m_process || m_processEnded)
        return;
    // This object is the timer's context, so the call is dropped if the window is deleted first.
    // The state is checked again because the child may have quit meanwhile.
    QTimer::singleShot(lingerMs, this, [this] {
        if (m_process && m_process->state() != QProcess::NotRunning)
            m_process->kill();
    });
}
