#include "mainmode.h"

#include "common/apperror.h"
#include "common/log.h"
#include "controls/accessiblestate.h"
#include "diagnosticlog.h"
#include "servicegraph.h"
#include "termination.h"
#include "shell/appservices.h"
#include "shell/imagecache.h"
#include "store/storeplace.h"

#include <QApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

int runMainMode(QApplication &app)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // First, so that start-up itself is in the file.
    DiagnosticLog diagnostics(LogFile::defaultPath());

    // The boxes of an older version leave the documents folder before the store opens.
    const QString dataFolder = StorePlace::defaultFolder();
    try {
        StorePlace::moveFromOlderVersion(StorePlace::legacyFolder(), dataFolder);
    } catch (...) {
        const QString failure = currentErrorText();
        blog(QStringLiteral("Startup: ") + failure);
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    // A SIGTERM ends the loop like closing the window: everything below is then destroyed in order.
    TerminationWatch termination;

    // Declared before the engine: the window holds the services until it goes.
    ServiceGraph graph({.documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                        .dataFolder = dataFolder,
                        .settingsFile = QString()});
    ImageCacheFactory images(ImageCacheFactory::defaultFolder());
    QQmlApplicationEngine engine;
    engine.setNetworkAccessManagerFactory(&images);
    engine.addImportPath(QStringLiteral("qrc:/"));
    AccessibleState::install();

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
        blog(QStringLiteral("Startup: main window shown"));
    };
    // Started from inside the loop, so that a failure at the very first step still ends it.
    QTimer::singleShot(0, &app, [&] { start(); });
    const int result = app.exec();
    blog(QStringLiteral("Shutdown: the terminal has stopped"));
    return result;
}
