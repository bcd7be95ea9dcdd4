/*
 * Hands the receipt subcommand's unparsed arguments to the shared receipt routine, together with
 * the store, business, settings and output streams, and returns that routine's result as the exit
 * code.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "business/businessservice.h"
#include "receipts/receiptcommand.h"

// Writes a stored sale's or quotation's PDF, laid out as the terminal prints it.
QCoro::Task<int> runReceipt(CliContext &context, CliOptions options)
{
    co_return runReceiptCommand(options.arguments(), context.store(), &context.business(), &context.settings(),
                                context.out(), context.err());
}

CliCommand receiptCommand()
{
    // The usage text here is separate from the options in receiptCommandOptions(), so a changed
    // option has to be edited in both.
    return {QStringLiteral("receipt"),
            QStringLiteral("receipt --sale LOCALID|--quotation LOCALID [--a4|--thermal] --out FILE"),
            QStringLiteral("write the PDF receipt of a stored sale or quotation, as the terminal prints it"),
            receiptCommandOptions(),
            runReceipt,
            true,
            false,
            true};
}
