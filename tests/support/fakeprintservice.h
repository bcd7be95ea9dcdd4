#pragma once

#include "common/apperror.h"
#include "receipts/printservice.h"

#include <QByteArray>
#include <QCoro/QCoroTimer>
#include <chrono>
#include <QList>
#include <QString>
#include <optional>

// Records what would have gone to the print dialog. Finishes at once (or after `delay`), as a
// dialog closed by the user would; set `failWith` to make showing the dialog fail.
class FakePrintService : public PrintService
{
public:
    struct Call
    {
        QByteArray pdf;
        QString jobName;
    };

    QCoro::Task<void> printPdf(QByteArray pdf, QString jobName) override
    {
        calls.append({pdf, jobName});
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        if (failWith)
            throw AppError(*failWith);
        co_return;
    }

    QList<Call> calls;
    std::optional<QString> failWith;
    // How long the dialog stays open, as a cashier taking a moment would.
    std::chrono::milliseconds delay{0};
};
