// brimtel-cli: operator tool working on the terminal's own settings file and boxes.
#include "clicommand.h"
#include "clicontext.h"

#include "app/appidentity.h"
#include "common/apperror.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <memory>

namespace {

void printHelp(QTextStream &stream)
{
    stream << "Usage: brimtel-cli [--help | --version] COMMAND [OPTIONS]\n\nCommands:\n";
    for (const CliCommand &c : cliCommands())
        stream << "  " << c.usage << "\n      " << c.summary << "\n";
    stream << "\nbrimtel-cli COMMAND --help (or brimtel-cli help COMMAND) lists a command's options.\n"
              "Secrets (passwords, the client secret) are read from standard input, never from arguments."
           << Qt::endl;
}

const CliCommand *findCommand(const QList<CliCommand> &commands, const QString &name)
{
    auto found = std::find_if(commands.begin(), commands.end(), [&](const CliCommand &c) { return c.name == name; });
    return found == commands.end() ? nullptr : &*found;
}

// The first argument that is not an option: the command (the tool's own options take no value).
QString commandName(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return QString::fromLocal8Bit(argv[i]);
    }
    return {};
}

// Whether the command is only asked for its help, which lays nothing out.
bool asksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--help" || arg == "-h" || arg == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    const QList<CliCommand> commands = cliCommands();
    const CliCommand *command = findCommand(commands, commandName(argc, argv));
    std::unique_ptr<QCoreApplication> app;
    if (command && command->needsGui && !asksForHelp(argc, argv)) {
        // Pages are laid out, never shown: off screen, with or without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // The terminal's names: they choose the settings file and folders the tool works on.
    AppIdentity::apply();
    CliContext context;

    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Everything after the command is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(app->arguments())) {
        context.err() << "brimtel-cli: " << parser.errorText() << "\n";
        printHelp(context.err());
        return 2;
    }
    if (parser.isSet(version)) {
        context.out() << "brimtel-cli " << AppIdentity::version() << Qt::endl;
        return 0;
    }
    QStringList args = parser.positionalArguments();
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")) || (args.size() == 1 && args.first() == QLatin1String("help"))) {
        printHelp(context.out());
        return 0;
    }
    if (args.isEmpty()) {
        printHelp(context.err());
        return 2;
    }
    QString name = args.takeFirst();
    if (name == QLatin1String("help")) {
        // "help COMMAND" is "COMMAND --help".
        name = args.first();
        args = QStringList{QStringLiteral("--help")};
    }
    command = findCommand(commands, name);
    if (!command) {
        context.err() << "brimtel-cli: unknown command \"" << name << "\"\n";
        printHelp(context.err());
        return 2;
    }
    const CliOptions options = CliOptions::parse(command->usage, command->summary, command->options, args,
                                                  command->takesArguments);
    if (options.outcome() == CliOptions::Outcome::Help) {
        context.out() << options.text() << Qt::flush;
        return 0;
    }
    if (options.outcome() == CliOptions::Outcome::Misuse) {
        context.err() << name << ": " << options.text() << "\n"
                      << "Usage: brimtel-cli " << command->usage << Qt::endl;
        return 2;
    }

    context.setReadOnly(command->readOnly);
    int exitCode = 1;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            exitCode = co_await command->run(context, options);
        } catch (...) {
            context.err() << name << ": " << withoutExceptionPrefix(currentErrorText()) << Qt::endl;
            exitCode = 1;
        }
        QCoreApplication::exit(exitCode);
    };
    // Started from inside the loop, so that a command finishing at once still ends it.
    QTimer::singleShot(0, app.get(), [&] { run(); });
    app->exec();
    return exitCode;
}
