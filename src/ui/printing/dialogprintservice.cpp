/*
 * Takes finished PDF bytes to a printer that the user picks in a dialog. printPdf suspends while
 * the dialog is open and, once it is accepted, hands the configured QPrinter to sendToPrinter.
 * That tries three routes in order: a plain file write, a CUPS job, then painting page images. The
 * QPrinter carries the user's choices from the dialog to whichever route runs. Failures leave as
 * AppError or as whatever the file write throws, so the awaiting caller has to handle them.
 */
#include "printing/dialogprintservice.h"

#include "store/fileops.h"
#include "store/storefiles.h"

#include "common/apperror.h"
#include "common/log.h"

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <cups/cups.h>
#include <algorithm>
#include <memory>

namespace {

// A whole-page image per page: 300 dpi is plenty for receipts and keeps A4 near 35 MB.
constexpr double kMaxRenderDpi = 300;

// Owns the option array that libcups allocates and grows. cupsAddOption can move the array and
// returns the new count, so pointer and count are updated in one step, and the destructor frees
// both together.
class CupsOptions
{
public:
    ~CupsOptions() { cupsFreeOptions(m_count, m_options); }
    // libcups copies name and value, so temporaries may be passed. A name added twice keeps only
    // the last value: "copies" as 1 and then as 3 leaves one option, 3.
    void add(const char *name, const QByteArray &value) { m_count = cupsAddOption(name, value.constData(), m_count, &m_options); }
    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

} // namespace

DialogPrintService::DialogPrintService(QWidget *dialogParent) : m_dialogParent(dialogParent) {}

// The arguments come by value because they must live in the coroutine frame until the user has
// answered the dialog.
QCoro::Task<void> DialogPrintService::printPdf(QByteArray pdf, QString jobName)
{
    // Without a widget application the dialog would abort the process.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw AppError(QStringLiteral("The print dialog cannot be shown: the program has no widget application."));

    // On the heap and owned by the frame: the dialog writes the user's choices into this object,
    // and it is still needed after the dialog is gone.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                       QPageLayout::Millimeter));
    auto dialog = std::make_unique<QPrintDialog>(printer.get(), m_dialogParent.data());
    dialog->setObjectName(QStringLiteral("receiptPrintDialog"));
    dialog->setWindowTitle(QStringLiteral("Print ") + jobName);

    auto finished = qCoro(dialog.get(), &QDialog::finished);
    // open() returns at once, unlike exec(), so no nested event loop runs; the coroutine resumes
    // when finished delivers the result.
    dialog->open();
    const int result = co_await std::move(finished);
    // The dialog refers to the printer, so it is destroyed first, and it is off the screen before
    // the sending starts.
    dialog.reset();
    if (result != QDialog::Accepted)
        co_return;
    sendToPrinter(*printer, pdf, jobName);
}

void DialogPrintService::sendToPrinter(QPrinter &printer, const QByteArray &pdf, const QString &jobName)
{
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // Written whole, and a full disk named as such (a buffered QFile can lose it on close).
        fileops::writeFileDurably(StoreFiles::system(), printer.outputFileName(), pdf);
        return;
    }
    // False means only that no CUPS queue matched. A job that fails after the queue was found
    // throws instead, so the same receipt is not also painted by renderOnto.
    if (submitToCups(printer, pdf, jobName))
        return;
    renderOnto(printer, pdf);
}

bool DialogPrintService::submitToCups(QPrinter &printer, const QByteArray &pdf, const QString &jobName)
{
    const QByteArray fullName = printer.printerName().toUtf8();
    if (fullName.isEmpty())
        return false;
    // Qt names a CUPS instance "queue/instance".
    const qsizetype slash = fullName.indexOf('/');
    // "office/draft" gives the queue "office" and the instance "draft"; plain "office" has no
    // instance, which is passed to CUPS as null.
    const QByteArray queue = slash < 0 ? fullName : fullName.left(slash);
    const QByteArray instance = slash < 0 ? QByteArray() : fullName.mid(slash + 1);
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return false;

    // The queue's saved options go in first and the dialog's choices after them, so where both
    // name the same option the dialog wins.
    CupsOptions options;
    for (int i = 0; i < dest->num_options; ++i)
        options.add(dest->options[i].name, dest->options[i].value);
    // Allowed here because the options were copied; dest must not be used below this line.
    cupsFreeDests(1, dest);
    options.add("copies", QByteArray::number(std::max(1, printer.copyCount())));
    options.add("collate", printer.collateCopies() ? "true" : "false");
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.add("sides", "one-sided");
        break;
    case QPrinter::DuplexLongSide:
        options.add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.add("sides", "two-sided-short-edge");
        break;
    // No "sides" is added, so a value saved with the queue stays in force.
    case QPrinter::DuplexAuto:
        break;
    }

    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/brimtel-print-XXXXXX.pdf"));
    // A short write counts as a failure, and the flush matters because CUPS opens the file by its
    // name and would miss bytes still in Qt's buffer. The file is removed when this function
    // returns, after cupsPrintFile has passed its contents on.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw AppError(QStringLiteral("Could not prepare the print job: ") + file.errorString());
    const int job = cupsPrintFile(queue.constData(), QFile::encodeName(file.fileName()).constData(),
                                  jobName.toUtf8().constData(), options.count(), options.options());
    // CUPS numbers its jobs from 1; 0 means the job was not created.
    if (job == 0)
        throw AppError(QStringLiteral("The printer refused the job: ") + QString::fromUtf8(cupsLastErrorString()));
    blog(QStringLiteral("Print job ") + QString::number(job) + QStringLiteral(" sent to ") + QString::fromUtf8(fullName));
    return true;
}

void DialogPrintService::renderOnto(QPrinter &printer, const QByteArray &pdf)
{
    // QBuffer wants a non-const array. The declaration order matters too: document is destroyed
    // before buffer, and buffer before bytes, so each outlives its reader.
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        throw AppError(QStringLiteral("The receipt could not be prepared for the printer."));

    // Caps only the image, not the printer: at 1200 dpi an A4 page 595 points wide is rendered 595
    // * 300 / 72, about 2479 pixels wide, and drawImage stretches it to the device size.
    const double dpi = std::min<double>(printer.resolution(), kMaxRenderDpi);
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(QStringLiteral("The printer could not be started."));
    const QRectF target = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0)
            printer.newPage();
        const QSizeF points = document.pagePointSize(page);
        // True size, shrunk (never enlarged) to fit the printable area.
        const double scale = std::min({printer.resolution() / 72.0, target.width() / points.width(),
                                       target.height() / points.height()});
        const QSizeF drawn = points * scale;
        const QImage image = document.render(page, (points * dpi / 72.0).toSize());
        painter.drawImage(QRectF(QPointF(0, 0), drawn), image);
    }
    painter.end();
}
