#pragma once

#include "notices/noticecenter.h"
#include "shell/imagecache.h"
#include "support/backofficesim.h"
#include "support/qmltesthelper.h"
#include "support/terminalfixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace test {

// How AppWindow starts the terminal (outside the class, so its defaults can be a default
// argument there).
struct AppWindowOptions
{
    // Connectivity the test switches (fixture().connectivity); otherwise the real probe.
    bool fakeConnectivity = false;
    // The user the terminal is logged in as with AppWindow::LoggedIn.
    BackOfficeSim::Credentials user = BackOfficeSim::admin();
    QSize windowSize = QSize(1280, 800);
    // False: a terminal nobody has set up yet (no server, no OAuth client).
    bool installed = true;
};

// The main window (Main.qml) over the terminal's real services and the back-office simulator,
// driven like a person would. A screen test starts the terminal (logged in or not), shows the
// window and goes from the screen it finds to the screen it tests:
//
//   AppWindow w;
//   QVERIFY(w.start(AppWindow::LoggedIn));
//   QVERIFY(w.showing("dashboardScreen"));
//   QVERIFY(w.qml().click("inventoryAction"));
//   QVERIFY(w.showing("inventoryScreen"));
//   w.snap("inventory");   // BRIMTEL_SCREENSHOT_DIR/inventory.png
class AppWindow
{
public:
    enum Start { LoggedOut, LoggedIn };

    using Options = AppWindowOptions;

    AppWindow() : m_sim(std::make_unique<BackOfficeSim>()) {}
    ~AppWindow()
    {
        // The window goes before the services it shows.
        m_qml.reset();
        m_images.reset();
        m_t.reset();
        m_sim.reset();
    }

    BackOfficeSim &sim() { return *m_sim; }
    TerminalFixture &fixture() { return *m_t; }
    AppServices &services() const { return m_t->services(); }
    QmlTestHelper &qml() { return *m_qml; }
    QObject *app() const { return m_app; }
    NoticeCenter &notices() const { return *m_t->services().notices(); }

    // Builds the terminal against the simulator (and logs in with LoggedIn), then loads the
    // window. False, with the reason on the test log, when a step failed.
    bool start(Start how, Options options = {}) { return startTerminal(how, options) && show(); }

    // The terminal alone, for a test that changes what it holds before the window shows it.
    bool startTerminal(Start how, Options options = {})
    {
        if (!m_sim->isRunning()) {
            qWarning("simulator: %s", qPrintable(m_sim->errorString()));
            return false;
        }
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = options.installed ? m_sim->baseUrl().toString() : QString(),
            .clientId = options.installed ? BackOfficeSim::clientId() : QString(),
            .clientSecret = options.installed ? BackOfficeSim::clientSecret() : QString(),
            .fakeConnectivity = options.fakeConnectivity,
        });
        if (!m_t->start())
            return false;
        if (how == LoggedIn && !m_t->loginAndPrepare(options.user.username, options.user.password))
            return false;
        m_windowSize = options.windowSize;
        return true;
    }

    // Loads the window over the services already built (after changing what they hold).
    bool show()
    {
        m_qml = std::make_unique<QmlTestHelper>();
        m_imageCache = std::make_unique<QTemporaryDir>();
        m_images = std::make_unique<ImageCacheFactory>(m_imageCache->path());
        m_qml->engine().setNetworkAccessManagerFactory(m_images.get());
        m_app = m_qml->load(QUrl(QStringLiteral("qrc:/Brimtel/Main.qml")),
                            {{QStringLiteral("services"), QVariant::fromValue(&m_t->services())}});
        if (!m_app) {
            qWarning() << m_qml->errors();
            return false;
        }
        m_qml->window()->resize(m_windowSize);
        m_qml->settle();
        return true;
    }

    QString imageCacheFolder() const { return m_imageCache ? m_imageCache->path() : QString(); }

    QObject *stack() const { return m_app->property("stack").value<QObject *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    // The screen shown: the top of the stack, or the home view's screen.
    QString current() const
    {
        auto *top = stack()->property("currentItem").value<QQuickItem *>();
        if (top && top->objectName() == QLatin1String("homeView")) {
            auto *item = top->property("item").value<QQuickItem *>();
            return item ? item->objectName() : QString();
        }
        return top ? top->objectName() : QString();
    }
    // Waits until the screen is shown and the stack has finished its transition.
    bool showing(const QString &screen, int timeoutMs = 10000) const
    {
        return QmlTestHelper::waitFor(
            [&] { return current() == screen && !stack()->property("busy").toBool(); }, timeoutMs);
    }

    QString text(const QString &objectName) const
    {
        QObject *o = m_qml->find(objectName);
        return o ? o->property("text").toString() : QStringLiteral("<no %1>").arg(objectName);
    }
    QVariant property(const QString &objectName, const char *name) const
    {
        QObject *o = m_qml->find(objectName);
        return o ? o->property(name) : QVariant();
    }
    bool shown(const QString &objectName) const { return QmlTestHelper::isShown(m_qml->item(objectName)); }

    // Scrolls the nearest flickable that holds the item until the item is inside it.
    QQuickItem *scrolledTo(const QString &objectName) const
    {
        QQuickItem *item = m_qml->item(objectName);
        for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            auto *content = p->property("contentItem").value<QQuickItem *>();
            const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
            const qreal maxY = std::max(0.0, p->property("contentHeight").toReal() - p->height());
            p->setProperty("contentY", std::min(maxY, std::max(0.0, y - p->height() / 2)));
            break;
        }
        m_qml->settle(50);
        return item;
    }

    // Saves the window as BRIMTEL_SCREENSHOT_DIR/<name>.png; false when it could not.
    bool snap(const QString &name) { return !m_qml->screenshot(name).isEmpty(); }

private:
    std::unique_ptr<BackOfficeSim> m_sim;
    std::unique_ptr<TerminalFixture> m_t;
    std::unique_ptr<QTemporaryDir> m_imageCache;
    std::unique_ptr<ImageCacheFactory> m_images;
    std::unique_ptr<QmlTestHelper> m_qml;
    QObject *m_app = nullptr;
    QSize m_windowSize = QSize(1280, 800);
};

} // namespace test
