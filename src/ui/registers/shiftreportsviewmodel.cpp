/*
 * Lists the kept Z reports and offers X reports, reprints and the "No Sale" drawer opening. The
 * list is cached by reload, which runs on attach and whenever the registers change; the other
 * properties are read live. Since one signal, reportsChanged, covers both, a settings change only
 * has to emit it. Printing goes through printShiftReport, which tells its own outcome later.
 */
#include "shiftreportsviewmodel.h"

#include "common/formatting.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreportservice.h"
#include "drawerkick.h"
#include "registers/cashdrawer.h"
#include "shiftreportprinting.h"

ShiftReportsViewModel::ShiftReportsViewModel(QObject *parent) : ScreenViewModel(parent) {}

void ShiftReportsViewModel::attach(AppServices &services)
{
    connect(services.registers(), &LocalCashRegisterService::changed, this, &ShiftReportsViewModel::reload);
    // The settings can switch the drawer on or off, which drawerEnabled shows; the reports do not
    // depend on them, so nothing is reloaded.
    if (services.settings())
        connect(services.settings(), &SettingsService::changed, this, &ShiftReportsViewModel::reportsChanged);
    reload();
}

bool ShiftReportsViewModel::available() const
{
    return services() && app().shiftReports();
}

bool ShiftReportsViewModel::hasOpenShift() const
{
    return services() && app().registers()->activeRegister().has_value();
}

// Cleared first, so without a report service the list ends up empty. The signal goes out in either
// case because hasOpenShift may have changed as well.
void ShiftReportsViewModel::reload()
{
    m_reports.clear();
    if (available()) {
        for (const ShiftReport &r : app().shiftReports()->zReports()) {
            m_reports.append(QVariantMap{
                {QStringLiteral("number"), r.zNumber.value_or(0)},
                {QStringLiteral("title"), r.title()},
                {QStringLiteral("closedAt"),
                 r.closedAt ? Format::dateTime(*r.closedAt, Format::DatePattern::clock) : QString()},
                {QStringLiteral("net"), money()(r.netSales.toReal())},
            });
        }
    }
    emit reportsChanged();
}

// True means that the printing was started, not that paper came out; a printer error arrives later
// as a notice.
bool ShiftReportsViewModel::printXReport()
{
    if (!available())
        return false;
    const std::optional<ShiftReport> report = app().shiftReports()->currentReport();
    if (!report) {
        notify(QStringLiteral("No active register"), NoticeCenter::Red);
        return false;
    }
    printShiftReport(app(), *report);
    return true;
}

// Looks the number up in the service rather than in the cached list. An unknown number returns
// false without a notice.
bool ShiftReportsViewModel::reprint(qint64 number)
{
    if (!available())
        return false;
    const std::optional<ShiftReport> report = app().shiftReports()->zReport(number);
    if (!report)
        return false;
    printShiftReport(app(), *report);
    return true;
}

bool ShiftReportsViewModel::drawerEnabled() const
{
    return services() && app().cashDrawer() && app().cashDrawer()->enabled();
}

// A drawer that is missing and one that fails to open give the same notice, since openDrawerNoSale
// returns only a bool.
bool ShiftReportsViewModel::noSale()
{
    if (!services())
        return false;
    if (!openDrawerNoSale(app())) {
        notify(QStringLiteral("The cash drawer could not be opened."), NoticeCenter::Red);
        return false;
    }
    notify(QStringLiteral("Cash drawer opened (No Sale)"));
    return true;
}
