#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

class CliContext;

// One subcommand: its name, a one-line usage and the coroutine that runs it. The result is
// the process exit code (0 success, 1 failure, 2 wrong usage).
struct CliCommand
{
    QString name;
    QString usage;
    QString summary;
    std::function<QCoro::Task<int>(CliContext &context, QStringList args)> run;
};

// Every subcommand, in the order the help lists them.
QList<CliCommand> cliCommands();

// The subcommands, each defined in its own file.
CliCommand setupCommand();
CliCommand loginCommand();
CliCommand logoutCommand();
CliCommand statusCommand();
CliCommand initialSyncCommand();
CliCommand syncCommand();
