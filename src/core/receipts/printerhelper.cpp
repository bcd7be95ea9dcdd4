/*
 * Makes the PDF of a receipt, sends it to the print service and then keeps a copy on disk.
 * printReceipt() chooses the thermal or A4 layout and passes the bytes to printDocument(), which
 * prints, saves and returns the path of the copy. Errors on that way are logged and thrown again,
 * so the caller still has to handle them.
 */
#include "receipts/printerhelper.h"

#include "store/fileops.h"
#include "store/storefiles.h"

#include "common/apperror.h"
#include "common/log.h"
#include "receipts/a4invoicelayout.h"
#include "receipts/printservice.h"
#include "receipts/thermalreceiptlayout.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The id comes from stored data: keep it to characters that cannot leave the folder.
QString safeFilePart(QString text)
{
    // Replaces characters one for one, so "Receipt_12/34" becomes "Receipt_12_34". Dots and spaces
    // are replaced too.
    for (QChar &c : text) {
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            c = u'_';
    }
    return text;
}

} // namespace

PrinterHelper::PrinterHelper(PrintService &print, QString documentsFolder, TimeSource now)
    : m_print(print), m_documentsFolder(std::move(documentsFolder)), m_now(std::move(now))
{
}

QString PrinterHelper::defaultDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Nothing is awaited here: the layout work runs in one go on the calling thread.
QCoro::Task<QByteArray> PrinterHelper::generatePdf(ReceiptTemplate receipt)
{
    co_return A4InvoiceLayout::render(receipt);
}

QCoro::Task<QByteArray> PrinterHelper::generateThermalPdf(ReceiptTemplate receipt)
{
    co_return ThermalReceiptLayout::render(receipt);
}

QString PrinterHelper::jobName(const ReceiptTemplate &receipt)
{
    return (receipt.isQuotation ? QStringLiteral("Quotation_") : QStringLiteral("Receipt_"))
           + receipt.shortId().value_or(QStringLiteral("Unknown"));
}

// Local time with six digits of microseconds. The time uses hyphens because Windows does not allow
// colons in file names.
QString PrinterHelper::fileTimeStamp(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const qint64 micros = duration_cast<microseconds>(when.time_since_epoch()).count();
    qint64 seconds = micros / 1'000'000;
    qint64 fraction = micros % 1'000'000;
    // Division rounds towards zero, so times before 1970 need a step back: -1 microsecond gives
    // second 0 and fraction -1, which becomes second -1 and fraction 999999.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss")) + u'.'
           + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
}

QString PrinterHelper::saveCopy(const QString &jobName, const QByteArray &pdf) const
{
    if (m_documentsFolder.isEmpty())
        throw AppError(QStringLiteral("No documents folder is available."));
    const QString folder = QDir::fromNativeSeparators(m_documentsFolder) + QStringLiteral("/Receipts");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Could not create the folder ") + folder);

    // Only the job name is filtered. The time stamp keeps repeated copies of one receipt apart.
    const QString path = folder + u'/' + safeFilePart(jobName) + u'_' + fileTimeStamp(m_now()) + QStringLiteral(".pdf");
    // Not QSaveFile: on a full disk it says "Unknown error"; this names the system's reason.
    fileops::writeFileDurably(StoreFiles::system(), path, pdf);
    return path;
}

QCoro::Task<QString> PrinterHelper::printReceipt(ReceiptTemplate receipt, bool useThermal)
{
    QByteArray pdf;
    try {
        if (useThermal)
            pdf = co_await generateThermalPdf(receipt);
        else
            pdf = co_await generatePdf(receipt);
    } catch (...) {
        blog(QStringLiteral("Error saving receipt: ") + currentErrorText());
        throw;
    }
    // Outside the try block because printDocument() logs its own errors; inside, they would be
    // logged twice.
    co_return co_await printDocument(std::move(pdf), jobName(receipt));
}

QCoro::Task<QString> PrinterHelper::printDocument(QByteArray pdf, QString name)
{
    try {
        // Printed or cancelled, the copy is kept either way.
        co_await m_print.printPdf(pdf, name);
        // Reached only when printPdf() returns: if it throws, no copy is written.
        const QString path = saveCopy(name, pdf);
        blog(QStringLiteral("Receipt saved to: ") + path);
        co_return path;
    } catch (...) {
        blog(QStringLiteral("Error saving receipt: ") + currentErrorText());
        throw;
    }
}
