/*
 * Builds the command list that main searches by name and prints in its general help.
 */
#include "clicommand.h"

QList<CliCommand> cliCommands()
{
    return {
        setupCommand(),
        loginCommand(),
        logoutCommand(),
        statusCommand(),
        initialSyncCommand(),
        syncCommand(),
        receiptCommand(),
        shiftReportCommand(),
        settingsCommand(),
        exportCommand(),
    };
}
