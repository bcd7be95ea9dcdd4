// Renders the application icon's SVG into the PNG sizes the desktop asks for, at build time,
// so the picture has one source.
//   brimtel-iconrender ICON.svg SIZE OUT.png [SIZE OUT.png ...]
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || args.size() % 2 == 0) {
        std::fputs("usage: brimtel-iconrender ICON.svg SIZE OUT.png [SIZE OUT.png ...]\n", stderr);
        return 2;
    }
    QSvgRenderer svg(args[0]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "brimtel-iconrender: cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const int size = args[i].toInt();
        if (size <= 0) {
            std::fprintf(stderr, "brimtel-iconrender: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        if (!image.save(args[i + 1], "PNG")) {
            std::fprintf(stderr, "brimtel-iconrender: cannot write %s\n", qPrintable(args[i + 1]));
            return 1;
        }
    }
    return 0;
}
