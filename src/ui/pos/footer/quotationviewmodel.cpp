/*
 * Turns the cart into a stored quotation and then prints it on request. The note and expiry are
 * held here until save() copies them, with the cart's contents, into a draft; a successful save
 * keeps the result in m_saved, announces it and empties the cart. printSaved() works from m_saved
 * alone, so it does nothing before a save has succeeded. Both storing and printing run as detached
 * coroutines that may outlive the dialog.
 */
#include "quotationviewmodel.h"
#include "customers/localcustomerservice.h"
#include "receipts/receipttemplate.h"

#include "common/apperror.h"
#include "common/detached.h"
#include "receipts/receiptservice.h"

#include "common/guarded.h"


QuotationViewModel::QuotationViewModel(QObject *parent) : ScreenViewModel(parent) {}

void QuotationViewModel::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit noteChanged();
}

QString QuotationViewModel::expiryText() const
{
    return m_expiry ? m_expiry->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("No expiry set");
}

// Counted from the clock's day: with today at 1 March, the picker starts on 8 March.
QDate QuotationViewModel::pickerStart() const { return today().addDays(7); }
QDate QuotationViewModel::firstDay() const { return today(); }
QDate QuotationViewModel::lastDay() const { return today().addDays(365); }

void QuotationViewModel::reset()
{
    // Only the inputs are cleared; m_saved keeps the last stored quotation for printSaved().
    setNote(QString());
    m_expiry.reset();
    emit expiryChanged();
}

bool QuotationViewModel::chooseExpiry(QDate day)
{
    // Both ends are allowed: today + 365 passes, today + 366 is refused and the earlier choice
    // stays.
    if (!day.isValid() || day < firstDay() || day > lastDay())
        return false;
    m_expiry = day;
    emit expiryChanged();
    return true;
}

void QuotationViewModel::save()
{
    if (!services() || m_saving)
        return;
    startDetached(_save(), QStringLiteral("Quotation: save"));
}

QCoro::Task<void> QuotationViewModel::_save()
{
    CartProvider &cart = *app().cart();
    const Contact customer = cart.selectedCustomer();
    QuotationDraft draft{
        .contactId = customer.id,
        .discountType = cart.discountType(),
        .expiryDate = m_expiry ? std::optional<QDateTime>(m_expiry->startOfDay()) : std::nullopt,
        .items = cart.items(),
        .priceGroupId = customer.sellingPriceGroupId,
        .discountAmount = cart.discountAmount(),
        .shippingCharges = cart.shippingCharges(),
        .taxAmount = cart.taxAmount(),
        .finalTotal = cart.total(),
        .quotationNote = m_note,
        .shippingDetails = cart.shippingDetails(),
        .taxRateId = cart.taxRateId(),
    };
    // Set before the first suspension, so a second press finds it in save() and cannot store the
    // cart twice.
    m_saving = true;
    emit savingChanged();
    auto stored = co_await guarded(this, app().sales()->createQuotation(std::move(draft)));
    // Must come before any member is touched: the object may have been destroyed during the wait.
    if (stored.ownerGone())
        co_return; // the dialog has closed
    m_saving = false;
    emit savingChanged();
    if (stored.failed()) {
        notify(QStringLiteral("Error saving quotation: ") + stored.failure(), NoticeCenter::Red);
        co_return;
    }
    // Kept before the signal, so a slot that prints at once finds it. A failed save never gets
    // here and leaves the cart as it was.
    m_saved = stored.value();
    emit quotationSaved();
    cart.clearCart();
    notify(QStringLiteral("✓ Quotation saved successfully!"));
}

void QuotationViewModel::printSaved()
{
    if (services() && m_saved)
        startDetached(_print(*m_saved), QStringLiteral("Quotation: print"));
}

QCoro::Task<void> QuotationViewModel::_print(Quotation quotation)
{
    // The buyer by name, as the cart knew them when it was saved.
    ReceiptParty party;
    // Looked up before the quotation is moved away below; an unknown customer leaves the name
    // unset.
    if (quotation.contactId) {
        if (const std::optional<Contact> c = app().localCustomers()->getCustomer(*quotation.contactId))
            party.customerName = c->name;
    }
    const auto printed = co_await guarded(this, app().receipts()->printQuotation(std::move(quotation), party));
    if (printed.failed() && !printed.ownerGone())
        notify(QStringLiteral("Print failed: ") + printed.failure(), NoticeCenter::Red);
}
