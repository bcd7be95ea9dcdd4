#include "receipts/receiptcommand.h"

#include "business/businessdetailssource.h"
#include "common/apperror.h"
#include "receipts/a4invoicelayout.h"
#include "receipts/thermalreceiptlayout.h"
#include "settings/settingsservice.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QGuiApplication>
#include <QSaveFile>
#include <optional>

namespace {

struct Options
{
    std::optional<QString> saleId;
    std::optional<QString> quotationId;
    std::optional<bool> thermal;
    QString out;
};

// Parses the arguments; returns a message for misuse.
std::optional<QString> parse(const QStringList &args, Options &o)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size() || args[i + 1].startsWith(QStringLiteral("--")))
                return std::nullopt;
            return args[++i];
        };
        if (a == QStringLiteral("--sale") || a == QStringLiteral("--quotation")) {
            const std::optional<QString> id = value();
            if (!id || id->isEmpty())
                return a + QStringLiteral(" needs a local id");
            (a == QStringLiteral("--sale") ? o.saleId : o.quotationId) = *id;
        } else if (a == QStringLiteral("--a4") || a == QStringLiteral("--thermal")) {
            const bool thermal = a == QStringLiteral("--thermal");
            if (o.thermal && *o.thermal != thermal)
                return QStringLiteral("--a4 and --thermal exclude each other");
            o.thermal = thermal;
        } else if (a == QStringLiteral("--out")) {
            const std::optional<QString> file = value();
            if (!file || file->isEmpty())
                return QStringLiteral("--out needs a file name");
            o.out = *file;
        } else {
            return QStringLiteral("unknown argument ") + a;
        }
    }
    if (o.saleId.has_value() == o.quotationId.has_value())
        return QStringLiteral("give exactly one of --sale and --quotation");
    if (o.out.isEmpty())
        return QStringLiteral("--out is required");
    return std::nullopt;
}

Box &openedBox(RecordStore &store, const QString &name)
{
    return store.isBoxOpen(name) ? store.box(name) : store.openBox(name);
}

// The record under the full id, else the only one whose id starts with the given text
// (the short id printed on the receipt, in any case).
template <class T>
T findRecord(const Box &box, const QString &id, const QString &kind)
{
    if (std::optional<T> exact = box.get<T>(BoxKey(id)))
        return *exact;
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

QString receiptCommandUsage()
{
    return QStringLiteral("usage: brimtel-cli receipt --sale LOCALID|--quotation LOCALID [--a4|--thermal] --out FILE");
}

int runReceiptCommand(const QStringList &args, RecordStore &store, const BusinessDetailsSource *business,
                      const SettingsService *settings, QTextStream &out, QTextStream &err)
{
    Options options;
    if (const std::optional<QString> misuse = parse(args, options)) {
        err << "receipt: " << *misuse << '\n' << receiptCommandUsage() << '\n';
        err.flush();
        return 2;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        err << "receipt: laying out a PDF needs a QGuiApplication (QT_QPA_PLATFORM=offscreen will do)\n";
        err.flush();
        return 1;
    }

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
        const bool thermal = options.thermal.value_or(settings ? settings->useThermalPrinter() : true);
        const QByteArray pdf = thermal ? ThermalReceiptLayout::render(receipt) : A4InvoiceLayout::render(receipt);

        QSaveFile file(options.out);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
            throw AppError(QStringLiteral("Could not write ") + options.out + QStringLiteral(": ") + file.errorString());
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
