/*
 * Checks the options, then has the accountant export write its files from the boxes and prints the
 * path of each file written. Wrong usage ends with 2 before any box is opened; an exception from
 * the store or the export passes to main, which prints it and exits with 1.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "common/apperror.h"
#include "export/accountantexport.h"

#include <QDir>

namespace {

const QString kUsage = QStringLiteral("export --from DATE --to DATE --out DIR");

int misuse(CliContext &context, const QString &text)
{
    context.err() << "export: " << text << "\nUsage: brimtel-cli " << kUsage << Qt::endl;
    return 2;
}

} // namespace

// The period's sales and expenses from the terminal's own boxes, offline; read-only, so it
// works beside a running terminal.
QCoro::Task<int> runExport(CliContext &context, CliOptions options)
{
    // The empty check also refuses "--out=", which counts as given. Only the first missing option
    // is reported.
    for (const QString name : {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("out")}) {
        if (!options.has(name) || options.value(name).isEmpty())
            co_return misuse(context, QStringLiteral("--%1 is required").arg(name));
    }
    // A day that does not exist, such as 31 April, gives an invalid QDate and is refused below
    // like a misspelt one.
    const QDate from = QDate::fromString(options.value(QStringLiteral("from")), Qt::ISODate);
    const QDate to = QDate::fromString(options.value(QStringLiteral("to")), Qt::ISODate);
    if (!from.isValid() || !to.isValid())
        co_return misuse(context, QStringLiteral("dates are written YYYY-MM-DD"));
    // Equal dates pass and export that single day.
    if (from > to)
        co_return misuse(context, QStringLiteral("--from comes after --to"));
    // A relative DIR is taken from the current working directory.
    const QString folder = QDir(options.value(QStringLiteral("out"))).absolutePath();
    // The first use of store(), which opens read-only because main has already passed on this
    // command's readOnly flag.
    const QStringList written = AccountantExport::write(context.store(), from, to, folder);
    for (const QString &path : written)
        context.out() << path << '\n';
    context.out().flush();
    co_return 0;
}

CliCommand exportCommand()
{
    // The three values at the end are needsGui, takesArguments and readOnly, matched by position:
    // a field added to CliCommand before them would shift them silently.
    return {QStringLiteral("export"),
            kUsage,
            QStringLiteral("write sales.csv, sale_lines.csv, payments.csv and expenses.csv of the days FROM to TO "
                           "(both included) into DIR, for the accountant"),
            {{QStringLiteral("from"), QStringLiteral("The first day, YYYY-MM-DD."), QStringLiteral("DATE")},
             {QStringLiteral("to"), QStringLiteral("The last day, YYYY-MM-DD."), QStringLiteral("DATE")},
             {QStringLiteral("out"), QStringLiteral("The folder the files are written to (made when missing)."),
              QStringLiteral("DIR")}},
            runExport,
            false,
            false,
            true};
}
