#pragma once

#include "auth/user.h"
#include "common/clock.h"
#include "registers/shiftreport.h"
#include "registers/znumbers.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <optional>

class BusinessDetailsSource;
class LocalCashRegisterService;
class PrinterHelper;
class RecordStore;
class SettingsService;
class SettingsStore;

struct ShiftReportServiceDeps
{
    RecordStore &store;
    LocalCashRegisterService &registers;
    SettingsStore &counter; // where the last Z number is kept
    SettingsService *settings = nullptr;
    BusinessDetailsSource *business = nullptr;
    PrinterHelper *printer = nullptr; // none: reports can be rendered, not printed
    std::function<QString()> cashier = {};
    Clock clock = systemClock();
};

// The X and Z reports of the terminal's shifts: an X report of the open shift at any time, a Z
// report taken when the shift is closed (numbered, and kept with the shift so a reprint shows
// what was printed then), printed and saved through the receipt path.
class ShiftReportService
{
public:
    explicit ShiftReportService(ShiftReportServiceDeps deps);

    // The X report of the open shift; none when no shift is open.
    std::optional<ShiftReport> currentReport() const;
    // Closes the open shift with its count and note and returns its Z report, stored with it.
    // Throws as LocalCashRegisterService::closeRegister does.
    ShiftReport closeShift(std::optional<QString> note, double counted, double expected);
    // The Z reports kept, newest (highest number) first.
    QList<ShiftReport> zReports() const;
    std::optional<ShiftReport> zReport(qint64 number) const;
    std::optional<ShiftReport> lastZReport() const;

    // The printer setting's layout: the roll unless A4 was chosen.
    bool thermal() const;
    QByteArray render(const ShiftReport &report) const;
    QByteArray render(const ShiftReport &report, bool thermal) const;
    // Offers the report to the printer and keeps its PDF in the receipts folder; the path.
    QCoro::Task<QString> print(ShiftReport report);

    // How a report names the cashier: first and last name, else the user name.
    static QString cashierName(const std::optional<User> &user);

    // The report's inputs for a shift, as read from the store now.
    ShiftReportInput inputFor(const CashRegister &shift) const;

private:
    ShiftReportServiceDeps m_deps;
    ZNumbers m_numbers;
};
