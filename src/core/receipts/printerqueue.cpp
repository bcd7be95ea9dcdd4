/*
 * Turns a printer name and a block of bytes into one CUPS job. PDFs and raw commands share a
 * single path, submit(), which looks the printer up, gathers its options, writes the bytes to a
 * temporary file and hands that file to CUPS. Nothing is kept between calls, and failures in
 * submit() leave as AppError.
 */
#include "receipts/printerqueue.h"

#include "common/apperror.h"
#include "common/log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cups/cups.h>

namespace {

struct QueueName
{
    QByteArray queue;
    QByteArray instance;
};

// Cuts at the first slash: "till/drawer" gives queue "till" and instance "drawer", while "till"
// gives an empty instance, which the lookups turn into a null pointer.
QueueName split(const QString &printer)
{
    const QByteArray full = printer.toUtf8();
    const qsizetype slash = full.indexOf('/');
    return slash < 0 ? QueueName{full, {}} : QueueName{full.left(slash), full.mid(slash + 1)};
}

} // namespace

bool CupsPrinterQueue::hasPrinter(const QString &printer) const
{
    if (printer.isEmpty())
        return false;
    const QueueName name = split(printer);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.queue.constData(),
                                         name.instance.isEmpty() ? nullptr : name.instance.constData());
    if (!dest)
        return false;
    cupsFreeDests(1, dest);
    return true;
}

void CupsPrinterQueue::printPdf(const QString &printer, const QByteArray &pdf, const QString &jobName)
{
    submit(printer, pdf, jobName, false);
}

void CupsPrinterQueue::printRaw(const QString &printer, const QByteArray &bytes, const QString &jobName)
{
    submit(printer, bytes, jobName, true);
}

// Looks the printer up again rather than relying on an earlier hasPrinter(), since the printer can
// go away in between.
void CupsPrinterQueue::submit(const QString &printer, const QByteArray &bytes, const QString &jobName, bool raw)
{
    const QueueName name = split(printer);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.queue.constData(),
                                         name.instance.isEmpty() ? nullptr : name.instance.constData());
    if (!dest)
        throw AppError(QStringLiteral("The printer ") + printer + QStringLiteral(" is not available."));
    // cupsAddOption copies names and values, so the list outlives the destination freed below. It
    // has to carry the instance's options because cupsPrintFile is given only the queue.
    int count = 0;
    cups_option_t *options = nullptr;
    for (int i = 0; i < dest->num_options; ++i)
        count = cupsAddOption(dest->options[i].name, dest->options[i].value, count, &options);
    cupsFreeDests(1, dest);
    // Raw bytes pass the printer's filters untouched: the pulse is a command, not a page.
    if (raw)
        count = cupsAddOption("raw", "true", count, &options);

    // The file is deleted when this object goes out of scope, which is after cupsPrintFile has
    // read it.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/brimtel-print-XXXXXX"));
    // Flushed because CUPS opens the file by name and would miss bytes still in Qt's buffer.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        cupsFreeOptions(count, options);
        throw AppError(QStringLiteral("Could not prepare the print job: ") + file.errorString());
    }
    const int job = cupsPrintFile(name.queue.constData(), QFile::encodeName(file.fileName()).constData(),
                                  jobName.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw AppError(QStringLiteral("The printer refused the job: ") + QString::fromUtf8(cupsLastErrorString()));
    blog(QStringLiteral("Print job ") + QString::number(job) + QStringLiteral(" sent to ") + printer);
}
