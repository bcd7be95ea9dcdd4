/*
 * Chooses per document between the named printer and the dialog. The setting is read on each call,
 * so a changed printer applies to the next document.
 */
#include "receipts/quickprintservice.h"

#include "common/log.h"
#include "receipts/printerqueue.h"
#include "settings/settingsservice.h"

QuickPrintService::QuickPrintService(SettingsService &settings, PrinterQueue &queue, PrintService &dialog, Notice notice)
    : m_settings(settings), m_queue(queue), m_dialog(dialog), m_notice(std::move(notice))
{
}

QCoro::Task<void> QuickPrintService::printPdf(QByteArray pdf, QString jobName)
{
    const QString printer = m_settings.receiptPrinter();
    if (printer.isEmpty()) {
        co_await m_dialog.printPdf(std::move(pdf), std::move(jobName));
        co_return;
    }
    // Checked first so that a missing printer leads to the dialog; an error from the queue itself
    // is passed to the caller instead.
    if (!m_queue.hasPrinter(printer)) {
        const QString text = QStringLiteral("The receipt printer \"") + printer
                             + QStringLiteral("\" is not available. Choose a printer in the dialog.");
        blog(text);
        if (m_notice)
            m_notice(text);
        co_await m_dialog.printPdf(std::move(pdf), std::move(jobName));
        co_return;
    }
    // Both arguments are still intact here, as they are moved from only in branches that return.
    m_queue.printPdf(printer, pdf, jobName);
}
