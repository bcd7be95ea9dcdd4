/*
 * Drives the full-screen closing of a shift. The expected cash and the total sales are computed
 * once on attach and kept in members, so the texts shown and the value stored at closing come from
 * one snapshot. closeRegister parses the typed count, closes through closeShiftWithReport and
 * leaves the screen. A failure shows a notice and keeps the screen open for another try.
 */
#include "closeregisterviewmodel.h"

#include "common/apperror.h"
#include "common/formatting.h"
#include "common/money.h"
#include "history/salesindex.h"
#include "registers/localcashregisterservice.h"
#include "shiftexpectedcash.h"
#include "shiftreportprinting.h"

CloseRegisterViewModel::CloseRegisterViewModel(QObject *parent) : ScreenViewModel(parent) {}

void CloseRegisterViewModel::attach(AppServices &)
{
    // Worked out once: the figures the cashier compares the count with stay still while the
    // screen is open.
    _calculateExpectedCash();
}

// Takes the snapshot of the open shift. Without one only m_hasRegister is updated and the amounts
// keep the values they had, but the signal still goes out so that the view redraws.
void CloseRegisterViewModel::_calculateExpectedCash()
{
    const std::optional<CashRegister> open = app().registers()->activeRegister();
    m_hasRegister = open.has_value();
    if (open) {
        m_openedAt = open->openedAt;
        m_openingAmount = open->openingAmount;
        // Both figures start from the same opening time, but totalSales is a separate figure for
        // display; the count is compared with m_expectedCash.
        const SalesIndex::ShiftCash cash = app().salesIndex()->shiftCashAfter(open->openedAt);
        m_totalSales = cash.totalSales;
        m_expectedCash = shiftExpectedCash(app(), *open).total().toReal();
    }
    emit figuresChanged();
}

QString CloseRegisterViewModel::money(double amount) const
{
    return ScreenViewModel::money()(amount);
}

// m_openedAt means something only when a shift was found, so m_hasRegister is asked first.
QString CloseRegisterViewModel::openedAtText() const
{
    return m_hasRegister ? Format::dateTime(m_openedAt, Format::DatePattern::monthDayTime) : QString();
}

QString CloseRegisterViewModel::startingCashText() const
{
    return money(m_openingAmount);
}

QString CloseRegisterViewModel::totalSalesText() const
{
    return money(m_totalSales);
}

QString CloseRegisterViewModel::expectedCashText() const
{
    return money(m_expectedCash);
}

QString CloseRegisterViewModel::amountPrefix() const
{
    return (services() ? app().currencySymbol() : Format::defaultCurrencySymbol()) + u' ';
}

void CloseRegisterViewModel::setCountText(const QString &text)
{
    if (m_countText == text)
        return;
    m_countText = text;
    emit countTextChanged();
}

void CloseRegisterViewModel::setNoteText(const QString &text)
{
    if (m_noteText == text)
        return;
    m_noteText = text;
    emit noteTextChanged();
}

// The view can follow the busy state through busyChanged; repeating the present value sends no
// signal.
void CloseRegisterViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void CloseRegisterViewModel::opened()
{
    logShown(QStringLiteral("Close Register"));
}

// The busy flag turns away a second press while a close is under way. It has to be cleared on both
// the failing and the successful path, or the screen would refuse further attempts.
void CloseRegisterViewModel::closeRegister()
{
    if (!services() || m_busy)
        return;
    // Parsed before the screen turns busy, so a refused text returns without a flag to reset.
    const TypedAmount counted = readTypedAmount(m_countText, ScreenViewModel::money(), false);
    if (!counted.ok()) {
        notify(QStringLiteral("Please enter a valid closing amount."), NoticeCenter::Red);
        return;
    }
    setBusy(true);
    try {
        // Passes the snapshot, not a fresh sum: the stored expectation is the one the cashier saw
        // while counting.
        closeShiftWithReport(app(), m_noteText, counted.amount->toReal(), m_expectedCash);
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        setBusy(false);
        return;
    }
    setBusy(false);
    notify(QStringLiteral("Register closed successfully."));
    // Last on purpose: the notice is already given and the busy state is over when the screen is
    // left.
    back();
}
