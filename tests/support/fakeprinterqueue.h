/*
 * Both print calls end in one private send, which either throws or appends a job, so a test can
 * read back the order, bytes and kind of what was printed.
 */
#pragma once

#include "common/apperror.h"
#include "receipts/printerqueue.h"

#include <QList>
#include <QStringList>
#include <optional>

// The system's printers as a test sets them: which exist, and every job sent straight to one.
class FakePrinterQueue : public PrinterQueue
{
public:
    struct Job
    {
        QString printer;
        QByteArray bytes;
        QString jobName;
        bool raw = false;
    };

    bool hasPrinter(const QString &printer) const override { return printers.contains(printer); }
    void printPdf(const QString &printer, const QByteArray &pdf, const QString &jobName) override
    {
        send(printer, pdf, jobName, false);
    }
    void printRaw(const QString &printer, const QByteArray &bytes, const QString &jobName) override
    {
        send(printer, bytes, jobName, true);
    }

    QStringList printers;
    QList<Job> jobs;
    // While set, each print throws AppError with this text and records nothing; hasPrinter still
    // answers from the list.
    std::optional<QString> failWith;

private:
    void send(const QString &printer, const QByteArray &bytes, const QString &jobName, bool raw)
    {
        if (failWith)
            throw AppError(*failWith);
        jobs.append({printer, bytes, jobName, raw});
    }
};
