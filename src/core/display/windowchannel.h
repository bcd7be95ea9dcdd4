#pragma once

#include "frame.h"

#include <QLocalSocket>
#include <QObject>
#include <memory>

// The display window's end of the facility: it connects to the terminal that started it,
// introduces itself with its window id and token, and turns what arrives into signals.
class WindowChannel : public QObject
{
    Q_OBJECT

public:
    WindowChannel(QString serverName, QByteArray token, QString windowId, QObject *parent = nullptr);

    // The channel the terminal prepared in this process's environment, or null when the
    // program was started in display mode by hand. Clears the token from the environment so it
    // is not handed on to anything this process starts.
    static std::unique_ptr<WindowChannel> fromEnvironment(const QString &windowId);

    void open();
    // Reports back to the terminal; dropped when the connection is not there.
    void sendEvent(const QString &name, const QString &argument);
    bool isConnected() const;

Q_SIGNALS:
    void callReceived(const QString &method, const QString &argument);
    void showRequested();
    void closeRequested();
    // The terminal is gone or never answered: the window has nobody to mirror any more.
    void lost(const QString &reason);

private:
    void onReadyRead();
    void fail(const QString &reason);

    QString m_serverName;
    QByteArray m_token;
    QString m_windowId;
    QLocalSocket m_socket;
    FrameReader m_reader;
    bool m_lost = false;
};
