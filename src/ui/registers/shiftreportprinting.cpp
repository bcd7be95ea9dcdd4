/*
 * Closes shifts and prints their reports. closeShiftWithReport closes first and prints afterwards,
 * so a printer failure cannot undo the close. The printing runs as a detached coroutine that
 * reports its outcome through notices and the log.
 */
#include "shiftreportprinting.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreportservice.h"
#include "shell/appservices.h"

#include <QPointer>

namespace {

// The report comes by value because the caller has returned by the time printing ends. The
// services are held by QPointer, as they may be destroyed during the wait, and are tested again
// before a notice is shown.
QCoro::Task<void> printAndTell(QPointer<AppServices> services, ShiftReport report)
{
    const QString what = report.closing ? QStringLiteral("Z report") : QStringLiteral("X report");
    try {
        const QString path = co_await services->shiftReports()->print(report);
        if (services)
            services->notices()->show(what + QStringLiteral(" saved: ") + path, NoticeCenter::Dark, 5000);
    } catch (...) {
        const QString error = currentErrorText();
        // Logged before the pointer is tested, so the failure leaves a trace even when there is
        // nobody left to show it to.
        blog(what + QStringLiteral(" print failed: ") + error);
        if (services)
            services->notices()->show(what + QStringLiteral(" print failed: ") + error, NoticeCenter::Red);
    }
}

} // namespace

void printShiftReport(AppServices &services, ShiftReport report)
{
    if (!services.shiftReports())
        return;
    startDetached(printAndTell(QPointer<AppServices>(&services), std::move(report)), QStringLiteral("Shift report"));
}

void closeShiftWithReport(AppServices &services, const QString &note, double counted, double expected)
{
    if (!services.shiftReports()) {
        services.registers()->closeRegister(note, counted, expected);
        return;
    }
    // If this throws, nothing is printed and the error reaches the caller, whose screen stays
    // open.
    const ShiftReport report = services.shiftReports()->closeShift(note, counted, expected);
    blog(QStringLiteral("Z report ") + QString::number(report.zNumber.value_or(0)) + QStringLiteral(" taken"));
    printShiftReport(services, report);
}
