#include "sales/salesservice.h"

#include "sales/localsalesservice.h"

SalesService::SalesService(SalesServiceDeps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

QCoro::Task<Sale> SalesService::createSale(SaleDraft draft)
{
    Sale sale;
    sale.localId = m_deps.newId();
    sale.transactionDate = m_deps.clock();
    sale.products = std::move(draft.items);
    sale.finalTotal = draft.finalTotal;
    sale.discountType = std::move(draft.discountType);
    sale.discountAmount = draft.discountAmount;
    sale.taxRateId = draft.taxRateId;
    sale.taxAmount = draft.taxAmount;
    sale.shippingCharges = draft.shippingCharges;
    sale.shippingDetails = std::move(draft.shippingDetails);
    sale.contactId = draft.contactId;
    sale.isKitchenOrder = draft.isKitchenOrder;
    sale.typesOfServiceId = draft.typesOfServiceId;
    sale.resWaiterId = draft.resWaiterId;
    sale.commissionAgentId = draft.commissionAgentId;
    sale.status = std::move(draft.status);
    sale.paymentStatus = std::move(draft.paymentStatus);
    sale.payments = std::move(draft.payments);
    sale.sellingPriceGroupId = draft.priceGroupId;
    sale.isSynced = false;

    // Stores the sale, notifies its listeners and lowers the stock; a failed write ends here.
    m_deps.localSales.saveSale(sale);
    emit changed();
    // Started, not awaited: the caller prints and clears the cart while the upload runs.
    syncUnsyncedSales();
    co_return sale;
}

QCoro::Task<void> SalesService::syncUnsyncedSales()
{
    // No server connection is wired in yet: the pass ends at once and every sale stays
    // unsynced, exactly as after a pass made while offline.
    co_return;
}
