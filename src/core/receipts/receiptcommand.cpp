/*
 * Runs the command line's receipt command from arguments to PDF file. The arguments are parsed
 * into Options and checked before the store is touched; then the record is looked up in its box,
 * turned into a ReceiptTemplate, given the buyer's name and letterhead, rendered and written.
 * Misuse ends with 2, while a failure during the work is caught in one place, reported on the
 * error stream and ends with 1.
 */
#include "receipts/receiptcommand.h"

#include "store/fileops.h"
#include "store/storefiles.h"

#include "business/businessdetailssource.h"
#include "common/apperror.h"
#include "customers/localcustomerservice.h"
#include "receipts/a4invoicelayout.h"
#include "receipts/thermalreceiptlayout.h"
#include "settings/settingsservice.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSaveFile>
#include <optional>

namespace {

// After a successful parse exactly one of the two ids is set and `out` is not empty. `thermal`
// stays unset when neither layout option was given, so that the printer setting can decide later.
struct Options
{
    std::optional<QString> saleId;
    std::optional<QString> quotationId;
    std::optional<bool> thermal;
    QString out;
};

// A value the parser took although it is the next option: the option's own value is missing.
bool missingValue(const QString &value)
{
    // For "--out --a4" the parser takes "--a4" as the file name; this catches it. The price is
    // that a value cannot itself begin with "--".
    return value.isEmpty() || value.startsWith(QStringLiteral("--"));
}

// Parses the arguments; returns a message for misuse.
std::optional<QString> parse(const QStringList &args, Options &o)
{
    QCommandLineParser parser;
    parser.addOptions(receiptCommandOptions());
    // The parser skips the first entry as the program's name.
    if (!parser.parse(QStringList{QStringLiteral("receipt")} + args))
        return parser.errorText();
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument ") + parser.positionalArguments().first();
    for (const QString kind : {QStringLiteral("sale"), QStringLiteral("quotation")}) {
        if (!parser.isSet(kind))
            continue;
        const QString id = parser.value(kind);
        if (missingValue(id))
            return QStringLiteral("--%1 needs a local id").arg(kind);
        (kind == QStringLiteral("sale") ? o.saleId : o.quotationId) = id;
    }
    if (parser.isSet(QStringLiteral("a4")) && parser.isSet(QStringLiteral("thermal")))
        return QStringLiteral("--a4 and --thermal exclude each other");
    // With one of the two options set and both already refused, the presence of --thermal alone
    // gives the answer: --a4 stores false.
    if (parser.isSet(QStringLiteral("a4")) || parser.isSet(QStringLiteral("thermal")))
        o.thermal = parser.isSet(QStringLiteral("thermal"));
    if (parser.isSet(QStringLiteral("out"))) {
        if (missingValue(parser.value(QStringLiteral("out"))))
            return QStringLiteral("--out needs a file name");
        o.out = parser.value(QStringLiteral("out"));
    }
    // The two are equal when both ids are given and when neither is, so one test refuses both
    // cases.
    if (o.saleId.has_value() == o.quotationId.has_value())
        return QStringLiteral("give exactly one of --sale and --quotation");
    if (o.out.isEmpty())
        return QStringLiteral("--out is required");
    return std::nullopt;
}

// Opens a box only when it is not open yet, so a store that already has its boxes open can be
// passed in.
Box &openedBox(RecordStore &store, const QString &name)
{
    return store.isBoxOpen(name) ? store.box(name) : store.openBox(name);
}

// The record under the full id, else the only one whose id starts with the given text
// (the short id printed on the receipt, in any case).
template <class T>
T findRecord(const Box &box, const QString &id, const QString &kind)
{
    // The exact key is tried first, so a full id finds its record even when other ids begin with
    // the same text, and no scan is needed.
    if (std::optional<T> exact = box.get<T>(BoxKey(id)))
        return *exact;
    // Reads through the whole box and gathers all matches, not just the first, because a second
    // one makes the text ambiguous. With ids "3f2a91…" and "3f2b07…", "3F2A" finds one record and
    // "3f2" is refused with a count of 2.
    QList<T> matches;
    for (const T &record : box.values<T>()) {
        if (record.localId.startsWith(id, Qt::CaseInsensitive))
            matches.append(record);
    }
    if (matches.isEmpty())
        throw AppError(QStringLiteral("No %1 with local id %2 in %3").arg(kind, id, box.name()));
    if (matches.size() > 1)
        throw AppError(QStringLiteral("%1 %2s match %3; give more of the local id").arg(matches.size()).arg(kind, id));
    return matches.first();
}

} // namespace

QList<QCommandLineOption> receiptCommandOptions()
{
    return {
        {QStringLiteral("sale"), QStringLiteral("The stored sale: its local id, or the short id printed on it."), QStringLiteral("LOCALID")},
        {QStringLiteral("quotation"), QStringLiteral("The stored quotation: its local id, or the short id printed on it."),
         QStringLiteral("LOCALID")},
        {QStringLiteral("a4"), QStringLiteral("Lay it out as an A4 invoice.")},
        {QStringLiteral("thermal"), QStringLiteral("Lay it out as a thermal-roll receipt.")},
        {QStringLiteral("out"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE")},
    };
}

QString receiptCommandUsage()
{
    return QStringLiteral("usage: brimtel-cli receipt --sale LOCALID|--quotation LOCALID [--a4|--thermal] --out FILE");
}

// `business` and `settings` may be null: the template's default letterhead then stands, and
// without settings the layout falls back to thermal. `store`, `out` and `err` are required. Both
// streams are flushed before returning, so the text is out even if the process ends at once.
int runReceiptCommand(const QStringList &args, RecordStore &store, const BusinessDetailsSource *business,
                      const SettingsService *settings, QTextStream &out, QTextStream &err)
{
    Options options;
    if (const std::optional<QString> misuse = parse(args, options)) {
        err << "receipt: " << *misuse << '\n' << receiptCommandUsage() << '\n';
        err.flush();
        return 2;
    }
    // Layout needs Qt's font and painting support, which a plain QCoreApplication does not bring
    // up. Checking here gives a readable message before a box is opened.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << "receipt: laying out a PDF needs a QGuiApplication (QT_QPA_PLATFORM=offscreen will do)\n";
        err.flush();
        return 1;
    }

    // Lookup, rendering and writing all report by throwing, so one handler turns each such failure
    // into a message and exit code 1.
    try {
        const std::optional<BusinessDetails> details = business ? business->details() : std::nullopt;
        ReceiptTemplate receipt;
        if (options.saleId) {
            const Box &box = openedBox(store, BoxNames::sales);
            receipt = ReceiptTemplate::forSale(findRecord<Sale>(box, *options.saleId, QStringLiteral("sale")), details);
        } else {
            const Box &box = openedBox(store, BoxNames::quotations);
            receipt = ReceiptTemplate::forQuotation(
                findRecord<Quotation>(box, *options.quotationId, QStringLiteral("quotation")), details);
        }
        // The buyer by name when the terminal knows them; the settings screen's letterhead.
        if (const std::optional<qint64> contact = receipt.contactId())
            receipt.customerName = LocalCustomerService::nameIn(openedBox(store, BoxNames::customers), *contact);
        // Runs after the template is built because it overwrites the server's details. An empty
        // name is passed when none is set, which leaves the business name as it was.
        if (settings)
            receipt.useTerminalLetterhead(settings->hasBusinessName() ? settings->businessName() : QString(),
                                          settings->businessAddress(), settings->businessPhone());
        // An explicit option wins, then the terminal's setting, then thermal.
        const bool thermal = options.thermal.value_or(settings ? settings->useThermalPrinter() : true);
        const QByteArray pdf = thermal ? ThermalReceiptLayout::render(receipt) : A4InvoiceLayout::render(receipt);

        // The success line comes after the write, so it is not printed when writing throws.
        fileops::writeFileDurably(StoreFiles::system(), options.out, pdf);
        out << (thermal ? "Thermal receipt" : "A4 invoice") << " of " << receipt.localId() << " written to "
            << options.out << '\n';
        out.flush();
        return 0;
    } catch (...) {
        err << "receipt: " << currentErrorText() << '\n';
        err.flush();
        return 1;
    }
}
