/*
 * Runs display windows as child processes and talks to them over a local socket. Creating a window
 * opens the server if needed, starts the child with the server name and a token in its
 * environment, and waits until the start has settled. Meanwhile an incoming connection stays in
 * m_unclaimed until its first frame names a starting window and repeats that window's token; the
 * socket then passes to that window. Only windows found connected after the wait enter m_windows,
 * the list that calls by id look in.
 */
#include "processwindowfacility.h"

#include "displayarguments.h"
#include "windowprocess.h"
#include "common/apperror.h"
#include "common/log.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QCoro/QCoroSignal>

namespace {
// A connection must say who it is quickly and briefly, or it is dropped.
constexpr int helloTimeoutMs = 5000;
constexpr qsizetype maxHelloBytes = 4096;
constexpr std::size_t maxUnclaimed = 16;

// The count must be a multiple of 4, since whole 32-bit words are filled and a remainder would
// stay uninitialized. 8 bytes give 16 hex digits.
QByteArray randomHex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toHex();
}

// Goes through all bytes even after a difference, so the time taken does not tell how much of the
// token matched. Only a length mismatch returns early.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
}

ProcessWindowFacility::ProcessWindowFacility(QObject *parent)
    : ProcessWindowFacility(Options{}, parent)
{
}

ProcessWindowFacility::ProcessWindowFacility(Options options, QObject *parent)
    : WindowFacility(parent), m_options(std::move(options))
{
    if (m_options.program.isEmpty())
        m_options.program = QCoreApplication::applicationFilePath();
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &ProcessWindowFacility::onNewConnection);
}

ProcessWindowFacility::~ProcessWindowFacility()
{
    // The windows mirror a terminal that is going away: end them with it.
    for (auto &[id, window] : m_windows)
        disconnect(window, nullptr, this, nullptr);
    // Walks the children rather than m_windows, because a window still starting is a child but not
    // yet listed.
    const auto children = findChildren<WindowProcess *>(Qt::FindDirectChildrenOnly);
    for (WindowProcess *window : children)
        window->shutdown();
    m_server.close();
}

void ProcessWindowFacility::listen()
{
    // The first createWindow opens the channel and later ones reuse it, so the server name stays
    // the same for all children.
    if (m_server.isListening())
        return;
    const QString name = QStringLiteral("brimtel-display-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QString::fromLatin1(randomHex(8)));
    QLocalServer::removeServer(name);
    if (!m_server.listen(name))
        throw AppError(QStringLiteral("Could not open the display channel: %1").arg(m_server.errorString()));
}

QString ProcessWindowFacility::serverName() const
{
    return m_server.fullServerName();
}

QCoro::Task<QString> ProcessWindowFacility::createWindow(QString argument)
{
    listen();
    // Ids count up from 1 and are not reused, so a late signal from an old window cannot be taken
    // for a newer one.
    const QString id = QString::number(++m_lastId);
    auto *window = new WindowProcess(id, randomHex(32), m_options.maxPendingBytes, this);

    connect(window, &WindowProcess::gone, this, [this, window] { forget(window); });
    // Forgetting twice is harmless: if gone came first, the second call finds nothing to remove.
    // The object itself is deleted only here.
    connect(window, &WindowProcess::finished, this, [this, window] {
        forget(window);
        window->deleteLater();
    });
    connect(window, &WindowProcess::callFailed, this,
            [this, id](const QString &error) { emit callFailed(id, error); });
    connect(window, &WindowProcess::event, this,
            [this, id](const QString &name, const QString &arg) { emit windowEvent(id, name, arg); });

    // Later inserts win: the configured variables override the inherited ones, and the server name
    // and token go in last.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : m_options.environment.keys())
        env.insert(key, m_options.environment.value(key));
    // The display reads no settings: it learns where its pictures are from here.
    if (!m_options.imageBaseUrl.isEmpty())
        env.insert(QString::fromLatin1(DisplayArguments::imageBaseVariable), m_options.imageBaseUrl);
    env.insert(QString::fromLatin1(serverVariable), m_server.fullServerName());
    env.insert(QString::fromLatin1(tokenVariable), QString::fromLatin1(window->token()));

    // Either object may be deleted during the wait below, so both are watched and checked before
    // being touched again.
    QPointer<ProcessWindowFacility> self(this);
    QPointer<WindowProcess> guard(window);
    window->start(m_options.program, {QStringLiteral("multi_window"), id, argument}, env,
                  m_options.connectTimeoutMs);
    // The start may settle before start() returns; waiting for the signal after that would never
    // end.
    if (!window->hasSettled())
        co_await qCoro(window, &WindowProcess::settled);
    if (!self || !guard)
        throw AppError(QStringLiteral("The display window went away while it started"));
    if (!window->startError().isEmpty())
        throw AppError(window->startError());
    // Settling and resuming are separate moments, so the connection may be lost in between even
    // without a start error.
    if (window->state() != WindowProcess::State::Connected)
        throw AppError(QStringLiteral("The display window went away while it started"));
    m_windows.emplace(id, window);
    emit windowsChanged();
    co_return id;
}

QCoro::Task<void> ProcessWindowFacility::showWindow(QString windowId)
{
    WindowProcess *window = connectedWindow(windowId);
    window->send(Frame{Frame::Kind::Show, {}, {}});
    co_return;
}

QStringList ProcessWindowFacility::windowIds() const
{
    QStringList ids;
    for (const auto &[id, window] : m_windows)
        ids.append(id);
    return ids;
}

void ProcessWindowFacility::invokeMethod(const QString &windowId, const QString &method, const QString &argument)
{
    connectedWindow(windowId)->send(Frame{Frame::Kind::Call, method.toUtf8(), argument.toUtf8()});
}

void ProcessWindowFacility::closeWindow(const QString &windowId)
{
    connectedWindow(windowId)->send(Frame{Frame::Kind::Close, {}, {}});
}

qint64 ProcessWindowFacility::processId(const QString &windowId) const
{
    const auto it = m_windows.find(windowId);
    return it == m_windows.end() ? 0 : it->second->processId();
}

WindowProcess *ProcessWindowFacility::connectedWindow(const QString &windowId) const
{
    const auto it = m_windows.find(windowId);
    if (it == m_windows.end() || it->second->state() != WindowProcess::State::Connected)
        throw AppError(QStringLiteral("Display window %1 is not there").arg(windowId));
    return it->second;
}

// A window that never got listed, such as one whose start failed, changes nothing here and raises
// no windowsChanged.
void ProcessWindowFacility::forget(WindowProcess *window)
{
    const auto it = m_windows.find(window->id());
    if (it == m_windows.end() || it->second != window)
        return;
    // Erased before the signal, so a listener that asks for windowIds() no longer sees the window.
    m_windows.erase(it);
    emit windowsChanged();
}

void ProcessWindowFacility::onNewConnection()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        if (m_unclaimed.size() >= maxUnclaimed) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_unclaimed.emplace(socket, FrameReader{});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onHelloBytes(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (m_unclaimed.erase(socket))
                socket->deleteLater();
        });
        QPointer<QLocalSocket> guard(socket);
        QTimer::singleShot(helloTimeoutMs, this, [this, guard] {
            // The timer is not cancelled when a window claims the socket; erase then finds no
            // entry and the connection is left alone. For a late one, erasing first also keeps the
            // disconnected handler from scheduling a second deletion during abort().
            if (guard && m_unclaimed.erase(guard.data())) {
                guard->abort();
                guard->deleteLater();
            }
        });
    }
}

void ProcessWindowFacility::onHelloBytes(QLocalSocket *socket)
{
    const auto it = m_unclaimed.find(socket);
    if (it == m_unclaimed.end())
        return;
    // Erasing the entry destroys the reader that is referred to below, so every use of refuse must
    // be followed by leaving the function.
    auto refuse = [&](const QString &why) {
        blog(QStringLiteral("Refused a display connection: %1").arg(why));
        m_unclaimed.erase(socket);
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    };

    FrameReader &reader = it->second;
    // Reads at most one byte over the limit in total: with 4000 bytes buffered, up to 97 more are
    // taken. Reaching 4097 without a complete frame is what shows the introduction is too long.
    reader.append(socket->read(maxHelloBytes + 1 - reader.buffered()));
    std::optional<Frame> hello;
    try {
        hello = reader.next();
    } catch (...) {
        return refuse(currentErrorText());
    }
    if (!hello) {
        if (reader.buffered() > maxHelloBytes)
            refuse(QStringLiteral("introduction too long"));
        return;
    }
    const QString id = QString::fromUtf8(hello->name);
    WindowProcess *window = nullptr;
    // Only a window in the Starting state can be claimed, and only among this facility's direct
    // children.
    for (WindowProcess *candidate : findChildren<WindowProcess *>(Qt::FindDirectChildrenOnly)) {
        if (candidate->id() == id && candidate->state() == WindowProcess::State::Starting)
            window = candidate;
    }
    if (hello->kind != Frame::Kind::Hello || !window || !sameSecret(hello->argument, window->token()))
        return refuse(QStringLiteral("wrong window or token"));

    // The child may have sent more right after its introduction, and those bytes are already in
    // the reader. They are moved out before the entry is erased and go to the window with the
    // socket.
    FrameReader rest = std::move(reader);
    m_unclaimed.erase(socket);
    disconnect(socket, nullptr, this, nullptr);
    window->attach(socket, std::move(rest));
}
