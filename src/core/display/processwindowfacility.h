#pragma once

#include "frame.h"
#include "windowfacility.h"

#include <QLocalServer>
#include <QProcessEnvironment>
#include <map>

class QLocalSocket;
class WindowProcess;

// The real second-window facility: every window is the same program started again in display
// mode ("multi_window", the window id, the argument text). The terminal listens on a local
// socket that only this user can open, and each child must present the random token it was
// given in its environment before anything it says is heard.
class ProcessWindowFacility : public WindowFacility
{
    Q_OBJECT

public:
    struct Options
    {
        QString program;                  // empty: this program
        QString imageBaseUrl;             // the server base address, for the display's pictures
        QProcessEnvironment environment;  // added to the children's environment
        int connectTimeoutMs = 20000;     // start-up to first contact
        qint64 maxPendingBytes = 8 * 1024 * 1024; // unwritten bytes before a window counts as hung
    };

    // The child reads these from its environment.
    static constexpr const char *serverVariable = "BRIMTEL_DISPLAY_SERVER";
    static constexpr const char *tokenVariable = "BRIMTEL_DISPLAY_TOKEN";

    explicit ProcessWindowFacility(QObject *parent = nullptr);
    explicit ProcessWindowFacility(Options options, QObject *parent = nullptr);
    ~ProcessWindowFacility() override;

    QCoro::Task<QString> createWindow(QString argument) override;
    QCoro::Task<void> showWindow(QString windowId) override;
    QStringList windowIds() const override;
    void invokeMethod(const QString &windowId, const QString &method, const QString &argument) override;

    // Asks the window to close as its user would (its process then ends).
    void closeWindow(const QString &windowId);
    qint64 processId(const QString &windowId) const;
    QString serverName() const;

Q_SIGNALS:
    // What a window reported back (for instance which snapshot it handled). Selling never waits
    // for these; tests and benchmarks do.
    void windowEvent(const QString &windowId, const QString &name, const QString &argument);

private:
    void listen();
    void onNewConnection();
    void onHelloBytes(QLocalSocket *socket);
    WindowProcess *connectedWindow(const QString &windowId) const;
    void forget(WindowProcess *window);

    Options m_options;
    QLocalServer m_server;
    std::map<QString, WindowProcess *> m_windows;
    std::map<QLocalSocket *, FrameReader> m_unclaimed;
    int m_lastId = 0;
};
