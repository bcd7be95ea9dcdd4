#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// Offers a finished PDF to the user's printer through the system's print dialog. The task
// ends when the dialog has closed; whether the user printed or cancelled is not reported.
// Failing to show the dialog, or a printer refusing the job, is an error.
class PrintService
{
public:
    virtual ~PrintService() = default;
    virtual QCoro::Task<void> printPdf(QByteArray pdf, QString jobName) = 0;
};
