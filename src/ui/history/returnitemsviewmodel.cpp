#include "returnitemsviewmodel.h"

#include "common/detached.h"
#include "common/formatting.h"
#include "common/guarded.h"
#include "sales/salesservice.h"

#include <algorithm>

ReturnItemsViewModel::ReturnItemsViewModel(QObject *parent) : ScreenViewModel(parent) {}

void ReturnItemsViewModel::setSale(const QVariant &sale)
{
    if (sale.canConvert<Sale>())
        loadSale(sale.value<Sale>());
}

void ReturnItemsViewModel::loadSale(const Sale &sale)
{
    m_sale = sale;
    m_quantities.assign(size_t(sale.products.size()), 0);
    emit saleChanged();
    emit linesChanged();
}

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
        out.append(QVariantMap{
            {QStringLiteral("name"), line.productName},
            {QStringLiteral("detailText"), QStringLiteral("Original: %1 | Unit: %2")
                                               .arg(line.quantity)
                                               .arg(money()(line.unitPrice))},
            {QStringLiteral("quantity"), chosen},
            {QStringLiteral("checked"), chosen > 0},
            {QStringLiteral("canDecrease"), chosen >= 1},
            {QStringLiteral("canIncrease"), chosen < line.quantity},
        });
    }
    return out;
}

bool ReturnItemsViewModel::canConfirm() const
{
    return !m_busy && std::any_of(m_quantities.cbegin(), m_quantities.cend(), [](qint64 q) { return q > 0; });
}

void ReturnItemsViewModel::setQuantity(int row, qint64 quantity)
{
    if (m_busy || row < 0 || row >= int(m_quantities.size()))
        return;
    const qint64 bounded = std::clamp<qint64>(quantity, 0, std::max<qint64>(0, m_sale.products.at(row).quantity));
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

void ReturnItemsViewModel::setChecked(int row, bool checked)
{
    if (row < 0 || row >= m_sale.products.size())
        return;
    setQuantity(row, checked ? m_sale.products.at(row).quantity : 0);
}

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

void ReturnItemsViewModel::confirm()
{
    if (!canConfirm() || !services())
        return;
    startDetached(_confirm(), QStringLiteral("Return Items: confirm"));
}

QCoro::Task<void> ReturnItemsViewModel::_confirm()
{
    QPointer<NoticeCenter> notices = app().notices();
    setBusy(true);
    // The screen has its sales service (needs()); a failure of the return passes on.
    auto processed = co_await guarded(this, app().sales()->processReturn(m_sale, returnLines(m_sale, m_quantities)));
    const ReturnOutcome outcome = processed.value();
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
    if (outcome)
        emit finished(true);
}
