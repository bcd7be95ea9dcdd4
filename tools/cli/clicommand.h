#pragma once

#include "clioptions.h"

#include <QCommandLineOption>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>

class CliContext;

// One subcommand: its name, a one-line usage for the command list, a summary, the options its
// parser takes (besides --help), and the coroutine that runs it on the parsed options. The
// result is the process exit code (0 success, 1 failure, 2 wrong usage).
struct CliCommand
{
    QString name;
    QString usage;
    QString summary;
    QList<QCommandLineOption> options;
    std::function<QCoro::Task<int>(CliContext &context, CliOptions options)> run;
    // Lays out pages (PDF): needs a QGuiApplication, on the offscreen platform.
    bool needsGui = false;
    // Takes plain arguments after its name (settings get KEY); others refuse them.
    bool takesArguments = false;
    // Only reads the boxes: opens them read-only, so it works while the terminal runs.
    bool readOnly = false;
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
CliCommand receiptCommand();
CliCommand shiftReportCommand();
CliCommand settingsCommand();
CliCommand exportCommand();
