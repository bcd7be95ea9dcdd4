#include "app/appidentity.h"
#include "appicon.h"
#include "commandline.h"
#include "displaymode.h"
#include "heapsetup.h"
#include "mainmode.h"
#include "store/storeplace.h"

#include <QApplication>
#include <QQuickStyle>
#include <QStandardPaths>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return args;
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
    const int result = runMainMode(app);
    // The first-run setup saved a new server: start again (the services are gone, the boxes free).
    if (result == 0 && app.property("brimtelRestart").toBool())
        execv("/proc/self/exe", argv);
    return result;
}
