// brimtel-cli: operator tool working on the terminal's own settings file and boxes.
#include "clicommand.h"
#include "clicontext.h"

#include "app/appidentity.h"
#include "common/apperror.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

void printHelp(QTextStream &stream)
{
    stream << "Usage: brimtel-cli COMMAND [OPTIONS]\n\nCommands:\n";
    for (const CliCommand &c : cliCommands())
        stream << "  " << c.usage << "\n      " << c.summary << "\n";
    stream << "\nSecrets (passwords, the client secret) are read from standard input, never from arguments." << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The terminal's names: they choose the settings file and folders the tool works on.
    AppIdentity::apply();

    QStringList args = app.arguments().mid(1);
    CliContext context;
    if (args.isEmpty() || args.first() == QLatin1String("help") || args.first() == QLatin1String("--help")) {
        printHelp(args.isEmpty() ? context.err() : context.out());
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    const QList<CliCommand> commands = cliCommands();
    auto command = std::find_if(commands.begin(), commands.end(), [&](const CliCommand &c) { return c.name == name; });
    if (command == commands.end()) {
        context.err() << "brimtel-cli: unknown command \"" << name << "\"\n";
        printHelp(context.err());
        return 2;
    }

    int exitCode = 1;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            exitCode = co_await command->run(context, args);
        } catch (...) {
            context.err() << name << ": " << withoutExceptionPrefix(currentErrorText()) << Qt::endl;
            exitCode = 1;
        }
        QCoreApplication::exit(exitCode);
    };
    // Started from inside the loop, so that a command finishing at once still ends it.
    QTimer::singleShot(0, &app, [&] { run(); });
    app.exec();
    return exitCode;
}
