/*
 * Lets the cashier choose how many of each line of a sale come back and records them as one
 * return. The sale's products, the chosen quantities and the amounts left are parallel lists
 * joined by row number. Loading a sale resets the quantities, and refreshLeft works out what is
 * left and lowers any choice above it; edits from the buttons and check boxes go through
 * setQuantity, which keeps them within that limit. confirm starts _confirm, which sends the chosen
 * lines to the sales service, shows the answer and may print a receipt.
 */
#include "returnitemsviewmodel.h"

#include "auth/authservice.h"
#include "checkout/paymentlinesmodel.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/formatting.h"
#include "common/guarded.h"
#include "common/log.h"
#include "history/returndetails.h"
#include "receipts/receiptservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/localsalesservice.h"
#include "sales/salereturns.h"
#include "sales/salesservice.h"

#include <algorithm>

ReturnItemsViewModel::ReturnItemsViewModel(QObject *parent) : ScreenViewModel(parent) {}

void ReturnItemsViewModel::attach(AppServices &services)
{
    // A return recorded meanwhile (another dialog) lowers what is left here too.
    if (services.localSales())
        connect(services.localSales(), &LocalSalesService::changed, this, &ReturnItemsViewModel::refreshLeft);
    // A sale may have been loaded before the services were there, when no recorded returns could
    // be read, so the amounts are worked out again.
    refreshLeft();
}

// Reads the recorded returns afresh instead of counting down, so it can run at any time. A choice
// of 4 drops to 3 when only 3 are left; smaller choices stay.
void ReturnItemsViewModel::refreshLeft()
{
    const QList<SaleReturn> recorded = services() && app().localSales() ? app().localSales()->getReturnsOf(m_sale)
                                                                         : QList<SaleReturn>();
    m_left = ReturnRules::leftPerLine(m_sale, recorded);
    for (int row = 0; row < int(m_quantities.size()); ++row)
        m_quantities[size_t(row)] = std::min(m_quantities[size_t(row)], leftAt(row));
    emit linesChanged();
}

// A row outside the list has nothing left, so callers need no range check of their own.
qint64 ReturnItemsViewModel::leftAt(int row) const
{
    return row >= 0 && row < m_left.size() ? m_left.at(row) : 0;
}

// An empty method is ignored, so the refund keeps the last one set.
void ReturnItemsViewModel::setRefundMethod(const QString &method)
{
    if (method == m_refundMethod || method.isEmpty())
        return;
    m_refundMethod = method;
    emit refundMethodChanged();
}

void ReturnItemsViewModel::setPrintReceipt(bool print)
{
    if (print == m_printReceipt)
        return;
    m_printReceipt = print;
    emit printReceiptChanged();
}

QVariantList ReturnItemsViewModel::refundMethods()
{
    return PaymentLinesModel::methods();
}

void ReturnItemsViewModel::setSale(const QVariant &sale)
{
    if (sale.canConvert<Sale>())
        loadSale(sale.value<Sale>());
}

// The quantities get one zero per product before any signal goes out, so no count from the
// previous sale is shown against the new one.
void ReturnItemsViewModel::loadSale(const Sale &sale)
{
    m_sale = sale;
    m_quantities.assign(size_t(sale.products.size()), 0);
    emit saleChanged();
    refreshLeft();
}

// Without an invoice number the title shows the first eight characters of the local id.
QString ReturnItemsViewModel::title() const
{
    // A sale found by its invoice number carries neither, and the title ends after the dash.
    return QStringLiteral("Return Items - ") + m_sale.invoiceNo.value_or(m_sale.localId.left(8));
}

qint64 ReturnItemsViewModel::quantityAt(int row) const
{
    return row >= 0 && row < int(m_quantities.size()) ? m_quantities[size_t(row)] : 0;
}

QVariantList ReturnItemsViewModel::lines() const
{
    QVariantList out;
    for (int row = 0; row < m_sale.products.size(); ++row) {
        const SaleItem &line = m_sale.products.at(row);
        const qint64 chosen = quantityAt(row);
        const qint64 left = leftAt(row);
        QString detail = QStringLiteral("Original: %1 | Unit: %2").arg(line.quantity).arg(money()(line.unitPrice));
        // Shown only once something has come back: 5 sold with 3 left reads "Returned: 2".
        if (left < line.quantity)
            detail += QStringLiteral(" | Returned: %1").arg(line.quantity - left);
        out.append(QVariantMap{
            {QStringLiteral("name"), line.productName},
            {QStringLiteral("detailText"), detail},
            {QStringLiteral("quantity"), chosen},
            {QStringLiteral("left"), left},
            {QStringLiteral("checked"), chosen > 0},
            {QStringLiteral("checkable"), left > 0 && !m_busy},
            {QStringLiteral("canDecrease"), chosen >= 1},
            {QStringLiteral("canIncrease"), chosen < left},
        });
    }
    return out;
}

bool ReturnItemsViewModel::canConfirm() const
{
    return !m_busy && std::any_of(m_quantities.cbegin(), m_quantities.cend(), [](qint64 q) { return q > 0; });
}

// Holds the quantity between 0 and what is left. With 3 left and 3 chosen, one more asks for 4:
// the notice appears, the count is held at 3 and no change is signalled. One less than 0 is held
// at 0 without a notice.
void ReturnItemsViewModel::setQuantity(int row, qint64 quantity)
{
    if (m_busy || row < 0 || row >= int(m_quantities.size()))
        return;
    const qint64 left = leftAt(row);
    if (quantity > left && services()) {
        // Said, not silently held: the cashier sees why the count stops.
        notify(ReturnRules::tooMany(m_sale.products.at(row).productName, left), NoticeCenter::Red);
    }
    const qint64 bounded = std::clamp<qint64>(quantity, 0, left);
    if (bounded == m_quantities[size_t(row)])
        return;
    m_quantities[size_t(row)] = bounded;
    emit linesChanged();
}

void ReturnItemsViewModel::increase(int row)
{
    setQuantity(row, quantityAt(row) + 1);
}

void ReturnItemsViewModel::decrease(int row)
{
    setQuantity(row, quantityAt(row) - 1);
}

// Ticking chooses what is still left, not what was sold: 3 for a line of 5 with 2 already
// returned.
void ReturnItemsViewModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_sale.products.size())
        return;
    setQuantity(row, checked ? leftAt(row) : 0);
}

// linesChanged goes out as well because canConfirm and each line's checkable depend on the busy
// flag and are announced by that signal.
void ReturnItemsViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit linesChanged();
}

void ReturnItemsViewModel::opened()
{
    logShown(QStringLiteral("Return Items"));
}

// Builds new items rather than copying the sale's, so only the fields set here carry over. The
// amount comes from the unit price: 2 returned at 250 give a line total of 500. Rows with nothing
// chosen are left out.
QList<SaleItem> ReturnItemsViewModel::returnLines(const Sale &sale, const std::vector<qint64> &quantities)
{
    QList<SaleItem> out;
    for (int row = 0; row < sale.products.size() && row < int(quantities.size()); ++row) {
        const qint64 quantity = quantities[size_t(row)];
        if (quantity <= 0)
            continue;
        const SaleItem &line = sale.products.at(row);
        SaleItem back;
        back.productId = line.productId;
        back.productName = line.productName;
        back.variationId = line.variationId;
        back.unitPrice = line.unitPrice;
        back.transactionSellLineId = line.transactionSellLineId;
        back.quantity = quantity;
        back.lineTotal = double(quantity) * line.unitPrice;
        out.append(back);
    }
    return out;
}

// The coroutine runs at once up to its first wait and sets busy on the way, so a second press is
// stopped by canConfirm.
void ReturnItemsViewModel::confirm()
{
    if (!canConfirm() || !services())
        return;
    startDetached(_confirm(), QStringLiteral("Return Items: confirm"));
}

QCoro::Task<void> ReturnItemsViewModel::_confirm()
{
    // The notices, the receipt choice and the return details are taken before the wait, so what
    // happens to the dialog meanwhile does not change them.
    QPointer<NoticeCenter> notices = app().notices();
    ReceiptService *receipts = m_printReceipt ? app().receipts() : nullptr;
    const ReturnDetails details = returnDetailsNow(app(), m_refundMethod);
    setBusy(true);
    // The screen has its sales service (needs()); a failure of the return passes on.
    auto processed =
        co_await guarded(this, app().sales()->processReturn(m_sale, returnLines(m_sale, m_quantities), details));
    const ReturnOutcome outcome = processed.value();
    // Comes before the check for a closed dialog, so the cashier gets the answer even when the
    // dialog has gone.
    if (notices) {
        if (outcome)
            notices->show(QStringLiteral("Return processed successfully!"), NoticeCenter::Green);
        else
            // Said, so no cash is handed over for a refund that was never recorded.
            notices->show(QStringLiteral("Return failed: ") + outcome.refusal, NoticeCenter::Red, 6000);
    }
    if (processed.ownerGone())
        co_return;
    setBusy(false);
    // A refused return keeps the dialog open: the cashier may change the quantities.
    if (!outcome)
        co_return;
    // Nothing of this object is used after this signal; the receipt needs only local values, so a
    // listener may close the dialog.
    emit finished(true);
    // The customer's proof of the refund, through the receipt path (which logs where it saved
    // it); the return stands if it fails.
    if (receipts && outcome.record) {
        try {
            co_await receipts->printReturn(*outcome.record);
        } catch (...) {
            // The error ends here: the return is already recorded, and a failed receipt must not
            // look like a failed return.
            blog(QStringLiteral("Return receipt failed but the return was recorded: ") + currentErrorText());
        }
    }
}
