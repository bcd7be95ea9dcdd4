#pragma once

#include "receipts/receipttemplate.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class PrintService;

// Builds a receipt's document, offers it to the printer and keeps a copy in the
// "Receipts" folder under the documents folder.
class PrinterHelper
{
public:
    using TimeSource = std::function<std::chrono::system_clock::time_point()>;

    // An empty documents folder means none is available: printing then fails after the dialog.
    PrinterHelper(PrintService &print, QString documentsFolder,
                  TimeSource now = [] { return std::chrono::system_clock::now(); });

    // The current user's documents folder (empty when the system has none).
    static QString defaultDocumentsFolder();

    // Builds (thermal or A4), prints, saves; returns the saved file's full path. Every failure
    // is logged as "Error saving receipt: ..." and passed on.
    QCoro::Task<QString> printReceipt(ReceiptTemplate receipt, bool useThermal);
    // Any finished document by the same rules: offered to the printer as `jobName`, then kept
    // as "<jobName>_<time>.pdf" in the same folder. Failures are logged and passed on as above.
    QCoro::Task<QString> printDocument(QByteArray pdf, QString jobName);

    static QCoro::Task<QByteArray> generatePdf(ReceiptTemplate receipt);
    static QCoro::Task<QByteArray> generateThermalPdf(ReceiptTemplate receipt);

    // "Receipt_<short id>" or "Quotation_<short id>", the short id as stored or "Unknown".
    static QString jobName(const ReceiptTemplate &receipt);
    // Local time "2024-05-01T14-03-22.517204": ISO 8601 with every ":" made "-".
    static QString fileTimeStamp(std::chrono::system_clock::time_point when);

    const QString &documentsFolder() const { return m_documentsFolder; }

private:
    QString saveCopy(const QString &jobName, const QByteArray &pdf) const;

    PrintService &m_print;
    QString m_documentsFolder;
    TimeSource m_now;
};
