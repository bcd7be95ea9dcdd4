/*
 * Feeds the register dialog with texts worked out afresh at each read, from the open shift, the
 * day's sales and the expected cash. attach ties the sources' change signals to the single
 * figuresChanged, which makes the bindings read again. The amount and the note are held here as
 * typed until closeRegister parses the amount and passes both to closeShiftWithReport. Before the
 * services arrive the getters fall back to empty text or zero.
 */
#include "cashregisterdialogmodel.h"

#include "shiftreportprinting.h"

#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/formatting.h"
#include "common/money.h"
#include "home/salesfigures.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "shiftexpectedcash.h"

CashRegisterDialogModel::CashRegisterDialogModel(QObject *parent) : ScreenViewModel(parent) {}

void CashRegisterDialogModel::attach(AppServices &services)
{
    // Today's sales are the dashboard's running figure: no pass over the sales per redraw.
    m_figures = services.salesFigures();
    // One signal serves every figure, so a change in any source makes the view read the whole set
    // again.
    connect(m_figures, &SalesFigures::changed, this, &CashRegisterDialogModel::figuresChanged);
    connect(services.registers(), &LocalCashRegisterService::changed, this, &CashRegisterDialogModel::figuresChanged);
    // A recorded refund changes the expected cash.
    if (services.localSales())
        connect(services.localSales(), &LocalSalesService::changed, this, &CashRegisterDialogModel::figuresChanged);
    connect(services.business(), &BusinessService::changed, this, &CashRegisterDialogModel::figuresChanged);
    emit figuresChanged();
}

// Replacing the clock can change which date counts as today, so the figures are announced again.
void CashRegisterDialogModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
    emit figuresChanged();
}

void CashRegisterDialogModel::setMode(const QString &mode)
{
    // Any text other than "closing" selects the details mode, and only a real switch is signalled.
    const bool closing = mode == QLatin1String("closing");
    if (closing == m_closing)
        return;
    m_closing = closing;
    emit modeChanged();
}

QString CashRegisterDialogModel::title() const
{
    return m_closing ? QStringLiteral("Close Register") : QStringLiteral("Register Details");
}

bool CashRegisterDialogModel::hasRegister() const
{
    return services() && app().registers()->activeRegister().has_value();
}

QString CashRegisterDialogModel::money(double amount) const
{
    return ScreenViewModel::money()(amount);
}

QString CashRegisterDialogModel::openedAtText() const
{
    const std::optional<CashRegister> open = services() ? app().registers()->activeRegister() : std::nullopt;
    return open ? Format::dateTime(open->openedAt, Format::DatePattern::dayMonthYearTime) : QString();
}

QString CashRegisterDialogModel::startingCashText() const
{
    const std::optional<CashRegister> open = services() ? app().registers()->activeRegister() : std::nullopt;
    return money(open ? open->openingAmount : 0.0);
}

// Counts by the clock's calendar date, not by the shift. For a shift opened at 22:00 and read at
// 01:00, this asks for the new date's sales only, while expectedAmount still reckons from the
// opening.
double CashRegisterDialogModel::todaySales() const
{
    return m_figures ? m_figures->salesOn(m_clock().date()) : 0.0;
}

// Recomputed from the stored records on each call, and 0 when no shift is open. Each redraw
// therefore pays for reading the refunds and expenses again.
double CashRegisterDialogModel::expectedAmount() const
{
    // The close screen's figure: the shift's float and cash, not the day's sales of every method.
    const std::optional<CashRegister> open = services() ? app().registers()->activeRegister() : std::nullopt;
    return open ? shiftExpectedCash(app(), *open).total().toReal() : 0.0;
}

QString CashRegisterDialogModel::todaySalesText() const
{
    return money(todaySales());
}

QString CashRegisterDialogModel::expectedText() const
{
    return money(expectedAmount());
}

// The symbol and one blank, to stand before the amount field; the default symbol fills in until
// the services are there.
QString CashRegisterDialogModel::amountPrefix() const
{
    return (services() ? app().currencySymbol() : Format::defaultCurrencySymbol()) + u' ';
}

void CashRegisterDialogModel::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit amountTextChanged();
}

void CashRegisterDialogModel::setNoteText(const QString &text)
{
    if (m_noteText == text)
        return;
    m_noteText = text;
    emit noteTextChanged();
}

void CashRegisterDialogModel::opened()
{
    logShown(m_closing ? QStringLiteral("Close Register dialog") : QStringLiteral("Register Details dialog"));
}

// The result tells the dialog whether to go. On a bad amount or a failed close it returns false
// with a red notice and leaves the typed texts as they are, so the cashier can correct and retry.
bool CashRegisterDialogModel::closeRegister()
{
    if (!services())
        return false;
    // Read as every amount field reads: "1,400" is 1400, never a silent 0.
    const TypedAmount counted = readTypedAmount(m_amountText, ScreenViewModel::money(), false);
    if (!counted.ok()) {
        notify(QStringLiteral("Please enter a valid closing amount."), NoticeCenter::Red);
        return false;
    }
    try {
        // expectedAmount() is evaluated before the call begins, while the shift is still open;
        // read after a close that leaves no active register, it would give 0.
        closeShiftWithReport(app(), m_noteText, counted.amount->toReal(), expectedAmount());
    } catch (...) {
        notify(QStringLiteral("Error closing register: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        return false;
    }
    notify(QStringLiteral("Register closed successfully"));
    return true;
}
