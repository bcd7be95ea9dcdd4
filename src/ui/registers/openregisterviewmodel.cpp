/*
 * Starts a shift from the typed opening cash and then moves on to the selling screen. openRegister
 * parses the text, has the register service open the shift, and only on success navigates; a
 * refusal leaves the typed amount in place.
 */
#include "openregisterviewmodel.h"

#include "common/apperror.h"
#include "common/money.h"
#include "registers/localcashregisterservice.h"

OpenRegisterViewModel::OpenRegisterViewModel(QObject *parent) : ScreenViewModel(parent) {}

void OpenRegisterViewModel::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit amountTextChanged();
}

void OpenRegisterViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void OpenRegisterViewModel::opened()
{
    logShown(QStringLiteral("Open Register"));
}

void OpenRegisterViewModel::openRegister()
{
    // Enter and the button both lead here, so a press that arrives while an opening is running is
    // dropped.
    if (!services() || m_busy)
        return;
    const TypedAmount amount = readTypedAmount(m_amountText, money(), false);
    if (!amount.ok()) {
        notify(QStringLiteral("Please enter a valid starting amount."), NoticeCenter::Red);
        return;
    }
    setBusy(true);
    try {
        // The service reports refusal by throwing; the catch shows the reason and clears the busy
        // flag, so the cashier can try again.
        app().registers()->openRegister(amount.amount->toReal());
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        setBusy(false);
        return;
    }
    setBusy(false);
    // Going back from the selling screen returns to the dashboard, not here.
    const QString selling = QStringLiteral("pos");
    // replaceWith takes this screen off the way back. Without a "pos" route there is nothing to
    // put in its place, so the screen simply closes.
    if (app().navigator()->hasRoute(selling))
        replaceWith(selling);
    else
        back();
}
