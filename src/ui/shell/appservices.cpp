/*
 * Holds the service pointers handed in at construction and owns only what it builds itself: the
 * navigator at once, the sales index and the sales figures on first request. Any pointer may be
 * null, so missing() turns a set of flags into the names of the absent services, and the other
 * methods fall back to a default or null. Currency and amount formats are read from the business
 * service at each call and not kept here. The two lazy getters fill their members without a lock,
 * so calls to them must not overlap.
 */
#include "appservices.h"

#include "common/money.h"
#include "home/salesfigures.h"
#include "history/salesindex.h"
#include "navigator.h"
#include "notices/noticecenter.h"
#include "sales/localsalesservice.h"
#include "sales/salereturn.h"

#include <QMetaEnum>

AppServices::AppServices(ServiceRefs refs, QObject *parent)
    : QObject(parent), m_refs(refs), m_navigator(std::make_unique<Navigator>())
{
    if (m_refs.auth)
        connect(m_refs.auth, &AuthService::changed, this, &AppServices::authenticationChanged);
}

// Defined here because the header only forward-declares SalesFigures and SalesIndex, and
// unique_ptr needs the whole types to delete them.
AppServices::~AppServices() = default;

QStringList AppServices::missing(Services wanted) const
{
    // A new Service flag needs its row here, or its absence is never reported. Names come out in
    // this order: with Auth and Settings wanted and only auth null, the result is just "Auth".
    const std::pair<Service, const void *> given[] = {
        {Storage, m_refs.storage},
        {Api, m_refs.api},
        {Auth, m_refs.auth},
        {LocalProducts, m_refs.localProducts},
        {Products, m_refs.products},
        {LocalCustomers, m_refs.localCustomers},
        {Customers, m_refs.customers},
        {LocalSales, m_refs.localSales},
        {Sales, m_refs.sales},
        {Taxes, m_refs.taxes},
        {Registers, m_refs.registers},
        {Receipts, m_refs.receipts},
        {Sync, m_refs.sync},
        {SecondaryDisplay, m_refs.secondaryDisplay},
        {Settings, m_refs.settings},
        {Business, m_refs.business},
        {Cart, m_refs.cart},
        {Accounts, m_refs.accounts},
        {Expenses, m_refs.expenses},
        {Reference, m_refs.reference},
        {Store, m_refs.store},
        {Network, m_refs.network},
        {Notices, m_refs.notices},
        {Purge, m_refs.purge},
        {CustomerDisplay, m_refs.customerDisplay},
        {ShiftReports, m_refs.shiftReports},
        {Drawer, m_refs.cashDrawer},
    };
    const QMetaEnum names = QMetaEnum::fromType<Service>();
    QStringList out;
    for (const auto &[service, pointer] : given)
        if (wanted.testFlag(service) && !pointer)
            out.append(QString::fromLatin1(names.valueToKey(service)));
    return out;
}

bool AppServices::isAuthenticated() const
{
    return m_refs.auth && m_refs.auth->isAuthenticated();
}

QString AppServices::currencySymbol() const
{
    return currencySymbolOf(m_refs.business ? m_refs.business->details() : std::nullopt);
}

MoneyFormat AppServices::money() const
{
    const std::optional<BusinessDetails> details = m_refs.business ? m_refs.business->details() : std::nullopt;
    if (!details)
        return MoneyFormat();
    return MoneyFormat(details->currencySymbol, details->thousandSeparator, details->decimalSeparator);
}

SalesIndex *AppServices::salesIndex()
{
    // The store is required, and without it the result is null; without localSales the index is
    // still built, with a null projection.
    if (!m_salesIndex && m_refs.store)
        m_salesIndex = std::make_unique<SalesIndex>(*m_refs.store, m_refs.localSales ? &m_refs.localSales->projection() : nullptr);
    return m_salesIndex.get();
}

SalesFigures *AppServices::salesFigures()
{
    // Unlike the index, the figures need both store and localSales; callers get null if either is
    // absent.
    if (!m_figures && m_refs.store && m_refs.localSales) {
        m_figures = std::make_unique<SalesFigures>(*m_refs.store, m_refs.localSales->projection());
        // Net of the refunds of the returns recorded here; they are few, so summed when asked.
        const QPointer<LocalSalesService> sales = m_refs.localSales;
        // The QPointer is captured by value, so the stored callbacks outlive this call, and once
        // the sales service is destroyed they give a zero sum.
        const auto refunded = [sales](const std::function<bool(const SaleReturn &)> &counts) {
            Money sum;
            if (sales)
                for (const SaleReturn &r : sales->getReturns())
                    if (counts(r))
                        sum += Money::fromReal(r.refundAmount);
            return sum.toReal();
        };
        m_figures->setReturns({
            .total = [refunded] { return refunded([](const SaleReturn &) { return true; }); },
            .on = [refunded](QDate day) {
                return refunded([day](const SaleReturn &r) { return r.transactionDate.date() == day; });
            },
        });
        // With the figures as the receiver, the connection ends when they are destroyed.
        QObject::connect(m_refs.localSales, &LocalSalesService::changed, m_figures.get(), &SalesFigures::returnsChanged);
    }
    return m_figures.get();
}
