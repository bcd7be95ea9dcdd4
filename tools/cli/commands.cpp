#include "clicommand.h"

QList<CliCommand> cliCommands()
{
    return {
        setupCommand(),
        loginCommand(),
        logoutCommand(),
        statusCommand(),
        // initialSyncCommand() and syncCommand() (the sync engine) and receiptCommand() (a thin
        // wrapper over runReceiptCommand(...) in src/core/receipts) join here, each in its own
        // file, declared in clicommand.h.
    };
}
