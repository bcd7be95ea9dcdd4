/*
 * Finds a sale by the invoice number typed and opens the return dialog for it. lookup checks the
 * input and starts _lookup, which waits for the sales service, then either shows a notice or
 * navigates on and emits found.
 */
#include "returnsaleviewmodel.h"

#include "common/detached.h"
#include "common/guarded.h"
#include "sales/salesservice.h"

ReturnSaleViewModel::ReturnSaleViewModel(QObject *parent) : ScreenViewModel(parent) {}

void ReturnSaleViewModel::setInvoiceText(const QString &text)
{
    if (m_invoiceText == text)
        return;
    m_invoiceText = text;
    emit invoiceTextChanged();
}

void ReturnSaleViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ReturnSaleViewModel::opened()
{
    logShown(QStringLiteral("Return Sale"));
}

void ReturnSaleViewModel::lookup()
{
    const QString invoiceNo = m_invoiceText.trimmed();
    // A number of spaces only counts as empty, and a lookup still running blocks a second one.
    if (invoiceNo.isEmpty() || m_busy || !services())
        return;
    startDetached(_lookup(invoiceNo), QStringLiteral("Return Sale: lookup"));
}

// The number is taken by value, so editing the field during the wait does not affect this lookup.
QCoro::Task<void> ReturnSaleViewModel::_lookup(QString invoiceNo)
{
    QPointer<NoticeCenter> notices = app().notices();
    setBusy(true);
    // The screen has its sales service (needs()); a failure of the lookup passes on.
    auto lookup = co_await guarded(this, app().sales()->getSaleByInvoiceNo(invoiceNo));
    const std::optional<Sale> sale = lookup.value();
    if (lookup.ownerGone())
        co_return;
    setBusy(false);
    if (!sale) {
        if (notices)
            notices->show(QStringLiteral("Sale not found. Please check the invoice number."), NoticeCenter::Red);
        co_return;
    }
    // Navigation comes first, since found tells this dialog to go.
    navigate(QStringLiteral("returnItems"), {{QStringLiteral("sale"), QVariant::fromValue(*sale)}});
    emit found();
}
