#pragma once

#include "receipts/printservice.h"

#include <QPointer>
#include <QWidget>

class QPrinter;

// The real print service: the system print dialog (needs a QApplication), opened with the
// job name and A4 as the initial paper. When the user prints, the very PDF bytes go to the
// chosen printer: as a file for "print to file", through CUPS for a CUPS queue, otherwise
// rendered page by page onto the printer.
class DialogPrintService : public PrintService
{
public:
    explicit DialogPrintService(QWidget *dialogParent = nullptr);

    QCoro::Task<void> printPdf(QByteArray pdf, QString jobName) override;

private:
    static void sendToPrinter(QPrinter &printer, const QByteArray &pdf, const QString &jobName);
    static bool submitToCups(QPrinter &printer, const QByteArray &pdf, const QString &jobName);
    static void renderOnto(QPrinter &printer, const QByteArray &pdf);

    QPointer<QWidget> m_dialogParent;
};
