#include "mainmode.h"

#include "common/apperror.h"
#include "common/log.h"
#include "servicegraph.h"
#include "shell/appservices.h"
#include "shell/imagecache.h"

#include <QApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

bool showsItemNamed(const QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return false;
    if (item->objectName() == name)
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(),
                       [&](const QQuickItem *child) { return showsItemNamed(child, name); });
}

// Logs "Screen: Dashboard drawn" once, after the first frame showing the dashboard reached the
// window: the start-up benchmark and the headless tour wait for it.
void logDashboardDrawn(QQuickWindow *window)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Queued to this thread: with the threaded render loop the signal comes from the render
    // thread, so several swaps may be queued before the first is handled.
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, connection] {
        if (!*connection || !showsItemNamed(window->contentItem(), QStringLiteral("dashboardScreen")))
            return;
        QObject::disconnect(*connection);
        *connection = {};
        blog(QStringLiteral("Screen: Dashboard drawn"));
    }, Qt::QueuedConnection);
}

} // namespace

int runMainMode(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Declared before the engine: the window holds the services until it goes.
    ServiceGraph graph({.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                        .settingsFile = QString()});
    ImageCacheFactory images(ImageCacheFactory::defaultFolder());
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&images);
    engine.addImportPath(QStringLiteral("qrc:/"));

    auto start = [&]() -> QCoro::Task<void> {
        try {
            co_await graph.build();
        } catch (...) {
            std::fprintf(stderr, "%s\n", qPrintable(currentErrorText()));
            QCoreApplication::exit(1);
            co_return;
        }
        engine.setInitialProperties({{QStringLiteral("services"), QVariant::fromValue(&graph.services())}});
        engine.load(QUrl(QStringLiteral("qrc:/Brimtel/Main.qml")));
        if (engine.rootObjects().isEmpty()) {
            QCoreApplication::exit(1);
            co_return;
        }
        if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()))
            logDashboardDrawn(window);
        blog(QStringLiteral("Startup: main window shown"));
    };
    // Started from inside the loop, so that a failure at the very first step still ends it.
    QTimer::singleShot(0, &app, [&] { start(); });
    return app.exec();
}
