#include "app/appidentity.h"
#include "displaymode.h"
#include "mainmode.h"

#include <QApplication>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // QApplication, not QGuiApplication: the print dialog is a widget.
    QApplication app(argc, argv);
    AppIdentity::apply();

    const QStringList args = app.arguments().mid(1);
    if (isDisplayMode(args))
        return runDisplayMode(app, args);
    return runMainMode(app);
}
