#include "app/appidentity.h"
#include "appicon.h"
#include "commandline.h"
#include "displaymode.h"
#include "heapsetup.h"
#include "mainmode.h"
#include "store/storeplace.h"

#include "common/log.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

// Qt's own answer to a missing display is an abort that advises reinstalling. Said plainly
// instead, before the window system is touched.
bool noDisplay()
{
#ifdef Q_OS_LINUX
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool needsDisplay = platform.isEmpty() || platform.startsWith("xcb") || platform.startsWith("wayland");
    return needsDisplay && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

// One terminal per profile: its boxes are locked by the first. A second start finds the first
// through a local socket named after the profile, asks it to come to the front and tells the
// cashier so, instead of ending with a line in the log.
class SingleTerminal
{
public:
    SingleTerminal()
    {
        const QByteArray profile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toUtf8();
        m_name = QStringLiteral("brimtel-pos-")
            + QString::fromLatin1(QCryptographicHash::hash(profile, QCryptographicHash::Sha1).toHex().left(16));
    }

    // True when a terminal of this profile runs already (and was asked to show itself).
    bool raiseRunning()
    {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (!socket.waitForConnected(1000))
            return false;
        socket.write("raise\n");
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
        return true;
    }

    // This process is the terminal of the profile: later starts reach it here.
    void listen()
    {
        QLocalServer::removeServer(m_name);
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
            while (QLocalSocket *peer = m_server->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                blog(QStringLiteral("Startup: the terminal was started again; this window is brought to the front"));
                for (QWindow *window : QGuiApplication::topLevelWindows()) {
                    if (!window->isVisible() || window->flags().testFlag(Qt::Popup) || window->transientParent())
                        continue;
                    if (window->windowState() & Qt::WindowMinimized)
                        window->showNormal();
                    window->raise();
                    window->requestActivate();
                }
            }
        });
        m_server->listen(m_name);
    }

private:
    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};

int alreadyRunning(QApplication &app)
{
    const QString text = QStringLiteral("Brimtel POS is already running on this computer; its window has been brought to the front.");
    std::fprintf(stderr, "brimtel-pos: %s\n", qPrintable(text));
    // Where nobody can see a window, the line above is all there is to say.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return 0;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brimtel POS"), text, QMessageBox::Ok);
    // Gone by itself too: the cashier need not answer it.
    QTimer::singleShot(10000, &box, &QMessageBox::accept);
    box.exec();
    Q_UNUSED(app);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const std::optional<int> answered = answerInfoOptions(argc, argv))
        return *answered;
    // The names first: the store's folder is found by them.
    AppIdentity::apply();
    // The customer display opens no store. Boxes an older version left in the documents folder
    // count too: they are moved before the store opens.
    if (!isDisplayMode(argumentsOf(argc, argv)))
        restartWithHugePageHeap(argv, {StorePlace::defaultFolder(), StorePlace::legacyFolder()});

    if (noDisplay()) {
        std::fprintf(stderr, "brimtel-pos: no display to open the window on (DISPLAY is not set); start it from the "
                             "desktop session, or use brimtel-cli for work without a screen.\n");
        return 1;
    }

    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // QApplication, not QGuiApplication: the print dialog is a widget.
    QApplication app(argc, argv);
    AppIdentity::apply();
    // Both windows (terminal and customer display) carry the program's icon, and the desktop
    // finds its entry by this name.
    QGuiApplication::setDesktopFileName(AppIdentity::desktopId());
    QApplication::setWindowIcon(appIcon());

    const QStringList args = app.arguments().mid(1);
    if (isDisplayMode(args))
        return runDisplayMode(app, args);
    auto single = std::make_unique<SingleTerminal>();
    if (single->raiseRunning())
        return alreadyRunning(app);
    single->listen();
    const int result = runMainMode(app);
    single.reset(); // the terminal started again must find no other one running
    // The first-run setup saved a new server: start again (the services are gone, the boxes free).
    if (result == 0 && app.property("brimtelRestart").toBool())
        execv("/proc/self/exe", argv);
    return result;
}
