#include "displaymode.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "common/apperror.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStandardPaths>
#include <cstdio>

int main(int argc, char *argv[])
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("brimtel-pos"));
    app.setOrganizationName(QStringLiteral("Brimtel"));

    const QStringList args = app.arguments().mid(1);
    if (isDisplayMode(args))
        return runDisplayMode(app, args);

    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    RecordStore store(docs);
    try {
        StoreSetup(store).init();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 1;
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Brimtel/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
