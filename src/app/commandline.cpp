/*
 * Looks through the raw arguments for a help or version option and, on finding one, prints the
 * answer from a short-lived console application. The display mode test comes first, so its
 * arguments are never searched for options. Only whole arguments match: "--version" counts,
 * "--version=1" does not.
 */
#include "commandline.h"

#include "app/appidentity.h"
#include "displaymode.h"

#include <QCommandLineParser>
#include <QCoreApplication>

std::optional<int> answerInfoOptions(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (isDisplayMode(args))
        return std::nullopt;
    static const QStringList infoOptions{QStringLiteral("-h"), QStringLiteral("--help"),
                                         QStringLiteral("--help-all"), QStringLiteral("-v"), QStringLiteral("--version")};
    if (std::none_of(args.cbegin(), args.cend(), [](const QString &a) { return infoOptions.contains(a); }))
        return std::nullopt;

    // Created only once an option is found, because a process may hold just one application object
    // and a normal start needs its own.
    QCoreApplication app(argc, argv);
    AppIdentity::apply();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Brimtel Desktop POS, the point-of-sale terminal. Started without arguments it opens the "
        "cashier's window. Its settings are made on its settings screen or with brimtel-cli. A terminal "
        "without a server asks for one (\"Set up this terminal\"); /etc/brimtel-pos/installation.conf sets "
        "up every account of the computer at once. Records live in ~/.local/share/Brimtel/brimtel-pos/boxes. "
        "See man brimtel-pos."));
    parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Other arguments are the window system's; they are not this parser's to refuse.
    parser.parse(app.arguments());
    // showVersion and showHelp both exit the process, so version wins when both are given and no
    // return follows.
    if (parser.isSet(version))
        parser.showVersion();
    parser.showHelp(0);
}
