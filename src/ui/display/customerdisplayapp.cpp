#include "customerdisplayapp.h"

#include "customerdisplaymodel.h"
#include "common/log.h"
#include "display/windowchannel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

namespace {
const QUrl windowUrl(QStringLiteral("qrc:/Brimtel/display/CustomerDisplayWindow.qml"));
const QUrl failureUrl(QStringLiteral("qrc:/Brimtel/display/DisplayStartFailure.qml"));

std::unique_ptr<QQmlApplicationEngine> newEngine()
{
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}
}

CustomerDisplayApp::CustomerDisplayApp(QString windowId, nlohmann::ordered_json launchMap, QObject *parent)
    : QObject(parent), m_windowId(std::move(windowId)), m_launchMap(std::move(launchMap))
{
}

CustomerDisplayApp::~CustomerDisplayApp()
{
    // The window goes before the model it binds to.
    m_engine.reset();
}

void CustomerDisplayApp::setChannel(std::unique_ptr<WindowChannel> channel)
{
    m_channel = std::move(channel);
}

bool CustomerDisplayApp::start()
{
    // As a child of this object the model is deleted after the destructor body has dropped the
    // engine.
    m_model = new CustomerDisplayModel(this);
    m_model->setLaunchMap(m_launchMap, m_imageBaseUrl);

    m_engine = newEngine();
    // Initial properties are applied while the root object is created, so they must be set before
    // load.
    m_engine->setInitialProperties({{QStringLiteral("viewModel"), QVariant::fromValue(m_model)}});
    m_engine->load(windowUrl);
    const auto roots = m_engine->rootObjects();
    // Null when the QML failed to load or its root is not a window; start then ends before the
    // channel is opened.
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window)
        return false;

    // This fires for each frame, and the flag picks out the first one after an update. The
    // threaded render loop emits it from the render thread; passing this as context runs the
    // lambda in this object's thread, where the flag is also set.
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_drawPending)
            return;
        m_drawPending = false;
        if (m_channel)
            m_channel->sendEvent(QStringLiteral("drawn"), summary());
    });

    if (!m_channel) {
        showWindow();
        return true;
    }
    connect(m_channel.get(), &WindowChannel::callReceived, this, &CustomerDisplayApp::onCall);
    connect(m_channel.get(), &WindowChannel::showRequested, this, &CustomerDisplayApp::showWindow);
    connect(m_channel.get(), &WindowChannel::closeRequested, this, [this] {
        if (m_window)
            m_window->close();
    });
    connect(m_channel.get(), &WindowChannel::lost, this, [](const QString &reason) {
        // Nobody will update this window again; showing a stale cart would mislead the customer.
        // Queued: the connection may fail before the event loop has started.
        blog(QStringLiteral("Customer Display closing: ") + reason);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                                  Qt::QueuedConnection);
    });
    // Opened last, so that the handlers above are connected before anything can arrive.
    m_channel->open();
    return true;
}

void CustomerDisplayApp::onCall(const QString &method, const QString &argument)
{
    if (!m_model->handleCall(method, argument))
        return;
    m_channel->sendEvent(QStringLiteral("handled"), summary());
    // A hidden window swaps no frames, so no "drawn" is awaited for it. The explicit update
    // requests a frame even when the new snapshot changed nothing on screen. Two updates before
    // one frame share a single "drawn".
    if (m_window && m_window->isVisible()) {
        m_drawPending = true;
        m_window->update();
    }
}

QString CustomerDisplayApp::summary() const
{
    return QStringLiteral("%1 %2").arg(m_model->lines().size()).arg(m_model->totalText());
}

void CustomerDisplayApp::showWindow()
{
    if (!m_window)
        return;
    if (!m_window->isVisible()) {
        // A customer display belongs on a screen of its own when there is one.
        const auto screens = QGuiApplication::screens();
        QScreen *primary = QGuiApplication::primaryScreen();
        QScreen *own = nullptr;
        for (QScreen *screen : screens) {
            if (screen != primary) {
                own = screen;
                break;
            }
        }
        if (own) {
            m_window->setScreen(own);
            m_window->setGeometry(own->availableGeometry());
            m_window->show();
        } else {
            // One screen, the till's: beside it on the right half, behind the till's window,
            // never over what the cashier is doing.
            if (primary) {
                const QRect area = primary->availableGeometry();
                m_window->setGeometry(area.x() + area.width() / 2, area.y(), area.width() / 2, area.height());
            }
            m_window->show();
            m_window->lower();
        }
    } else {
        m_window->raise();
    }
    // The keyboard stays with the till: a scan or a typed key must not land on the display.
    if (m_channel)
        m_channel->sendEvent(QStringLiteral("shown"), QString());
}

// The caller has to keep the engine, since the window it loaded is destroyed with it.
std::unique_ptr<QQmlApplicationEngine> CustomerDisplayApp::showInvalidArguments()
{
    auto engine = newEngine();
    engine->load(failureUrl);
    return engine;
}
