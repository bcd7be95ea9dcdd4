/*
 * Gathers what a shift report needs from the store, the business details and the settings, and
 * builds, lists, renders and prints reports. inputFor() feeds both the X report of the open shift
 * and the Z report made by closeShift(). A Z report is stored as JSON inside its register record,
 * and later lookups read that text back and don't work the figures out again. So a reprint shows
 * the shift as it was at its close, whatever happened to the sales since.
 */
#include "registers/shiftreportservice.h"

#include "business/businessdetailssource.h"
#include "common/apperror.h"
#include "common/formatting.h"
#include "expenses/expense.h"
#include "receipts/printerhelper.h"
#include "reference/tax.h"
#include "registers/localcashregisterservice.h"
#include "registers/shiftreportlayout.h"
#include "sales/sale.h"
#include "sales/salereturn.h"
#include "sales/voidedsale.h"
#include "settings/settingsservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QSysInfo>
#include <algorithm>

namespace {

template <class T>
QList<T> valuesOf(RecordStore &store, const QString &name)
{
    // A box that isn't open is not opened here; its records count as none.
    if (!store.isBoxOpen(name))
        return {};
    return store.box(name).values<T>();
}

} // namespace

// m_numbers is built from m_deps.counter, so m_deps has to stay declared before it.
ShiftReportService::ShiftReportService(ShiftReportServiceDeps deps) : m_deps(std::move(deps)), m_numbers(m_deps.counter) {}

ShiftReportInput ShiftReportService::inputFor(const CashRegister &shift) const
{
    ShiftReportInput in;
    in.shift = shift;
    in.sales = valuesOf<Sale>(m_deps.store, BoxNames::sales);
    in.expenses = valuesOf<Expense>(m_deps.store, BoxNames::expenses);
    in.taxes = valuesOf<Tax>(m_deps.store, BoxNames::taxes);
    // The voids of unsent sales and the returns the server accepted, as kept on the terminal.
    in.adjustments = {};
    for (const VoidedSale &voided : valuesOf<VoidedSale>(m_deps.store, BoxNames::voidedSales))
        in.adjustments.append(ShiftAdjustment{
            .kind = ShiftAdjustment::Kind::Void,
            .when = voided.voidedAt,
            .amount = Money::fromReal(voided.amount),
            .method = {},
        });
    for (const SaleReturn &back : valuesOf<SaleReturn>(m_deps.store, BoxNames::saleReturns))
        in.adjustments.append(ShiftAdjustment{
            .kind = ShiftAdjustment::Kind::Return,
            .when = back.transactionDate,
            .amount = Money::fromReal(back.refundAmount),
            .method = back.refundMethod,
        });

    const std::optional<BusinessDetails> details = m_deps.business ? m_deps.business->details() : std::nullopt;
    in.businessName = details ? details->name : QStringLiteral("BRIMTEL");
    in.currencySymbol = details ? details->currencySymbol : Format::defaultCurrencySymbol();
    // The terminal's location setting wins over the location in the business details.
    std::optional<qint64> locationId = m_deps.settings ? m_deps.settings->terminalLocationId() : std::nullopt;
    if (!locationId && details)
        locationId = details->locationId;
    if (m_deps.business && locationId)
        for (const BusinessLocation &l : m_deps.business->locations())
            if (l.id == *locationId)
                in.locationName = l.name;
    in.terminal = QSysInfo::machineHostName();
    in.cashier = m_deps.cashier ? m_deps.cashier() : QString();
    in.printedAt = m_deps.clock();

    int pending = 0;
    for (const Sale &s : in.sales)
        pending += s.isSynced ? 0 : 1;
    for (const Expense &e : in.expenses)
        pending += e.isSynced ? 0 : 1;
    // Only closed registers count, so the open shift is not in this figure.
    for (const CashRegister &r : m_deps.registers.allRegisters())
        pending += (r.status == QStringLiteral("closed") && !r.isSynced) ? 1 : 0;
    in.pendingUploads = pending;
    return in;
}

QString ShiftReportService::cashierName(const std::optional<User> &user)
{
    return user ? user->displayName() : QString();
}

std::optional<ShiftReport> ShiftReportService::currentReport() const
{
    const std::optional<CashRegister> open = m_deps.registers.activeRegister();
    if (!open)
        return std::nullopt;
    return buildShiftReport(inputFor(*open));
}

ShiftReport ShiftReportService::closeShift(std::optional<QString> note, double counted, double expected)
{
    ShiftReport report;
    // Everything in the callback happens before the closed shift is written, so the number and the
    // JSON go in with that same write. The store still holds the shift as open at that point,
    // which is why inputFor() doesn't count it as pending. With no open shift closeRegister()
    // throws first, and no number is taken.
    m_deps.registers.closeRegister(std::move(note), counted, expected, [&](CashRegister &closed) {
        ShiftReportInput in = inputFor(closed);
        in.closing = true;
        in.countedCash = Money::fromReal(counted);
        in.zNumber = m_numbers.take(m_deps.registers.allRegisters());
        // The shift being closed counts as one more record to upload.
        ++in.pendingUploads;
        report = buildShiftReport(in);
        closed.zNumber = report.zNumber;
        closed.zReport = report.toJson();
    });
    return report;
}

QList<ShiftReport> ShiftReportService::zReports() const
{
    QList<ShiftReport> out;
    for (const CashRegister &r : m_deps.registers.allRegisters()) {
        if (!r.zReport)
            continue;
        // Stored text that can't be read is skipped, so it doesn't fail the whole list.
        if (std::optional<ShiftReport> report = ShiftReport::fromJson(*r.zReport))
            out.append(*report);
    }
    // Highest number first; lastZReport() relies on this order. A report without a number sorts as
    // 0, after the numbered ones.
    std::sort(out.begin(), out.end(),
              [](const ShiftReport &a, const ShiftReport &b) { return a.zNumber.value_or(0) > b.zNumber.value_or(0); });
    return out;
}

std::optional<ShiftReport> ShiftReportService::zReport(qint64 number) const
{
    // An empty zNumber never equals a number, so unnumbered reports are not found, even for 0.
    for (const ShiftReport &r : zReports())
        if (r.zNumber == number)
            return r;
    return std::nullopt;
}

std::optional<ShiftReport> ShiftReportService::lastZReport() const
{
    const QList<ShiftReport> all = zReports();
    return all.isEmpty() ? std::nullopt : std::optional<ShiftReport>(all.first());
}

bool ShiftReportService::thermal() const
{
    // Without settings the thermal roll is the default.
    return m_deps.settings ? m_deps.settings->useThermalPrinter() : true;
}

QByteArray ShiftReportService::render(const ShiftReport &report) const
{
    return render(report, thermal());
}

QByteArray ShiftReportService::render(const ShiftReport &report, bool useThermal) const
{
    return ShiftReportLayout::render(report, useThermal);
}

// The report is taken by value, so the coroutine has its own copy while it waits for the printer.
// A missing printer is reported through the task: the exception comes out when the caller awaits
// it.
QCoro::Task<QString> ShiftReportService::print(ShiftReport report)
{
    if (!m_deps.printer)
        throw AppError(QStringLiteral("No printer is set up for reports."));
    QByteArray pdf = render(report);
    co_return co_await m_deps.printer->printDocument(std::move(pdf), ShiftReportLayout::jobName(report));
}
