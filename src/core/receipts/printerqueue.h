#pragma once

#include <QByteArray>
#include <QString>

// A named printer of the system, reached without a dialog: finished PDFs for quick print and raw
// bytes for the printer's own commands (the cash drawer's pulse).
class PrinterQueue
{
public:
    virtual ~PrinterQueue() = default;
    // Whether the system has a printer of that name now.
    virtual bool hasPrinter(const QString &printer) const = 0;
    // Each submits one job; a printer refusing it is an error.
    virtual void printPdf(const QString &printer, const QByteArray &pdf, const QString &jobName) = 0;
    virtual void printRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) = 0;
};

// The system's printers through CUPS. A "queue/instance" name takes the instance's options.
class CupsPrinterQueue : public PrinterQueue
{
public:
    bool hasPrinter(const QString &printer) const override;
    void printPdf(const QString &printer, const QByteArray &pdf, const QString &jobName) override;
    void printRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) override;

private:
    static void submit(const QString &printer, const QByteArray &bytes, const QString &jobName, bool raw);
};
