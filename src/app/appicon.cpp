#include "appicon.h"

#include "app/appidentity.h"

#include <QDir>

QIcon appIcon()
{
    const QString folder = QStringLiteral(":/brimtel/appicon");
    const QString file = AppIdentity::desktopId();
    QIcon icon;
    icon.addFile(folder + u'/' + file + QStringLiteral(".svg"));
    // The PNGs sit in one folder per size, named by their pixel size.
    for (const QString &dir : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int size = dir.toInt(&number);
        if (number)
            icon.addFile(folder + u'/' + dir + u'/' + file + QStringLiteral(".png"), QSize(size, size));
    }
    return icon;
}
