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
        // receiptCommand() (a thin wrapper over runReceiptCommand(...) in src/core/receipts)
        // joins here, in its own file, declared in clicommand.h.
    };
}
