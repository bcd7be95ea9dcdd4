/*
 * Renders one shift report to a PDF file. The options are checked before the store is touched, and
 * a bad combination exits with 2. After that a register service and a report service are built
 * over the terminal's store, one report is selected, and its layout is chosen before it is
 * rendered and written. A report that does not exist, or an exception on the way, exits with 1.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "auth/authjson.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "store/box.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreportservice.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"
#include "store/fileops.h"
#include "store/storefiles.h"

namespace {

const QString kUsage = QStringLiteral("shift-report (--current | --last | --number N) [--a4|--thermal] --out FILE");

// The cashier the terminal last knew, for the report of the shift still open.
QString storedCashier(CliContext &context)
{
    // The name is an extra on the report, so absent, unparsable or unreadable user data gives an
    // empty name instead of stopping the command.
    try {
        const std::optional<QString> text = context.storage().getUserData();
        if (!text)
            return QString();
        return ShiftReportService::cashierName(userFromJson(Json::parse(text->toStdString())));
    } catch (...) {
        return QString();
    }
}

} // namespace

// Writes the PDF of the open shift's X report or of a kept Z report, as the terminal prints it.
QCoro::Task<int> runShiftReport(CliContext &context, CliOptions options)
{
    // Each option present counts as one: "--current --last" gives 2 and no choice gives 0, and
    // both are refused.
    const int chosen = int(options.has(QStringLiteral("current"))) + int(options.has(QStringLiteral("last")))
                       + int(options.has(QStringLiteral("number")));
    if (chosen != 1) {
        context.err() << "give exactly one of --current, --last and --number\nusage: brimtel-cli " << kUsage << Qt::endl;
        co_return 2;
    }
    const QString out = options.value(QStringLiteral("out"));
    // A value starting with two dashes is taken as a forgotten file name: in "--out --a4" the next
    // option would otherwise become the output file.
    if (out.isEmpty() || out.startsWith(QStringLiteral("--"))) {
        context.err() << "--out is required\nusage: brimtel-cli " << kUsage << Qt::endl;
        co_return 2;
    }
    if (options.has(QStringLiteral("a4")) && options.has(QStringLiteral("thermal"))) {
        context.err() << "--a4 and --thermal exclude each other" << Qt::endl;
        co_return 2;
    }
    // Stays empty unless --number was given, which the selection below relies on to tell --number
    // from --last.
    std::optional<qint64> number;
    if (options.has(QStringLiteral("number"))) {
        bool ok = false;
        number = options.value(QStringLiteral("number")).toLongLong(&ok);
        // Text that is not a number, such as "abc", or does not fit 64 bits clears ok, while "0"
        // and "-3" parse but fail the range test.
        if (!ok || *number < 1) {
            context.err() << "--number needs a Z report number (1, 2, 3 ...)" << Qt::endl;
            co_return 2;
        }
    }

    try {
        // The register service is initialised before the report service receives it. The report
        // service is given references and pointers to objects owned elsewhere, so registers and
        // context must outlive it.
        LocalCashRegisterService registers(context.store());
        registers.init();
        ShiftReportService reports(ShiftReportServiceDeps{
            .store = context.store(),
            .registers = registers,
            .counter = context.settingsStore(),
            .settings = &context.settings(),
            .business = &context.business(),
            .cashier = [&context] { return storedCashier(context); },
        });
        std::optional<ShiftReport> report;
        // Exactly one choice was made, so when neither --current nor a number is present, the
        // remaining case is --last.
        if (options.has(QStringLiteral("current")))
            report = reports.currentReport();
        else if (number)
            report = reports.zReport(*number);
        else
            report = reports.lastZReport();
        if (!report) {
            context.err() << (options.has(QStringLiteral("current")) ? "no register is open"
                              : number ? "no Z report with that number"
                                       : "no Z report has been taken yet")
                          << Qt::endl;
            co_return 1;
        }
        // The report service's own layout applies unless an option overrides it. With --a4 the
        // second test is false, which selects A4; with --thermal it is true.
        bool thermal = reports.thermal();
        if (options.has(QStringLiteral("a4")) || options.has(QStringLiteral("thermal")))
            thermal = options.has(QStringLiteral("thermal"));
        // Rendering finishes before the write begins, so a rendering error leaves an existing
        // output file untouched. The success line comes after the write and is not printed if
        // either step throws.
        fileops::writeFileDurably(StoreFiles::system(), out, reports.render(*report, thermal));
        context.out() << report->title() << " written to " << out << Qt::endl;
        co_return 0;
    } catch (...) {
        // Failures from opening the registers, building the report or writing the file all end
        // here as a message and exit code 1.
        context.err() << currentErrorText() << Qt::endl;
        co_return 1;
    }
}

CliCommand shiftReportCommand()
{
    return {QStringLiteral("shift-report"),
            kUsage,
            QStringLiteral("write the PDF of the open shift's X report or of a kept Z report"),
            {QCommandLineOption(QStringLiteral("current"), QStringLiteral("The open shift's X report.")),
             QCommandLineOption(QStringLiteral("last"), QStringLiteral("The last Z report.")),
             QCommandLineOption(QStringLiteral("number"), QStringLiteral("The Z report of this number."),
                                QStringLiteral("N")),
             QCommandLineOption(QStringLiteral("a4"), QStringLiteral("Lay it out on A4.")),
             QCommandLineOption(QStringLiteral("thermal"), QStringLiteral("Lay it out for the receipt roll.")),
             QCommandLineOption(QStringLiteral("out"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE"))},
            runShiftReport,
            true,
            false,
            true};
}
