#pragma once

#include "frame.h"

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStringList>

class QLocalSocket;
class QProcess;
class QTimer;

// One display window of the terminal: the child process that shows it and, once the child has
// proved who it is, the local socket to it. Owned by ProcessWindowFacility.
class WindowProcess : public QObject
{
    Q_OBJECT

public:
    enum class State { Starting, Connected, Gone };

    WindowProcess(QString id, QByteArray token, qint64 maxPendingBytes, QObject *parent = nullptr);
    ~WindowProcess() override;

    const QString &id() const { return m_id; }
    const QByteArray &token() const { return m_token; }
    State state() const { return m_state; }
    qint64 processId() const;
    bool hasSettled() const { return m_settled; }
    const QString &startError() const { return m_startError; }

    void start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env,
               int connectTimeoutMs);
    // Takes over the socket of the child that presented this window's token.
    void attach(QLocalSocket *socket, FrameReader reader);
    // Queues a frame; throws AppError when the window is not connected or too far behind.
    void send(const Frame &frame);
    // Gives up on the window: disconnects and lets the process end (killed if it lingers).
    void abandon(const QString &reason);
    // Ends the child now; used when the terminal itself goes away.
    void shutdown();

Q_SIGNALS:
    // Start-up finished: an empty error means the child connected.
    void settled(const QString &error);
    // The window went away after it had connected.
    void gone();
    void callFailed(const QString &error);
    void event(const QString &name, const QString &argument);
    // The child process has ended; the object can be deleted.
    void finished();

private:
    void onReadyRead();
    void onDisconnected();
    void onProcessEnded(const QString &why);
    void settle(const QString &error);
    void becomeGone();
    void dropSocket();
    void reportFailure(const QString &error);
    void reapLater();

    QString m_id;
    QByteArray m_token;
    qint64 m_maxPendingBytes;
    State m_state = State::Starting;
    bool m_settled = false;
    QString m_startError;
    bool m_processEnded = false;
    bool m_failureReported = false;
    QProcess *m_process = nullptr;
    QPointer<QLocalSocket> m_socket;
    FrameReader m_reader;
    QTimer *m_startTimer = nullptr;
};
