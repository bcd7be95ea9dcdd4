/*
 * Drives the sales history screen: the filter and search text are handed to the sales index, and
 * the keys it finds go to the list model. Changes in the index update the chip counts at once and
 * the list through a timer, while a new filter or search refreshes the list directly. Details,
 * return, void and reprint each start from a local id and read the sale afresh from the box, so
 * they work on its present state. Void and reprint run as detached coroutines that may outlive the
 * screen, and report through the notice center.
 */
#include "saleshistoryviewmodel.h"

#include "auth/authservice.h"
#include "business/businessservice.h"
#include "common/detached.h"
#include "common/apperror.h"
#include "common/formatting.h"
#include "common/guarded.h"
#include "history/returndetails.h"
#include "sales/salereturns.h"
#include "export/accountantexport.h"
#include "customers/localcustomerservice.h"
#include "receipts/receiptservice.h"
#include "receipts/receipttemplate.h"
#include "receipts/printerhelper.h"
#include "sales/salesservice.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

SalesHistoryViewModel::SalesHistoryViewModel(QObject *parent)
    : ScreenViewModel(parent), m_exportFolder(PrinterHelper::defaultDocumentsFolder() + QStringLiteral("/Exports"))
{
    m_refreshTimer.setSingleShot(true);
    // With a zero interval the timer fires when control is back in the event loop. Starting it
    // again before that restarts it, so ten index changes in one turn give one refresh.
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SalesHistoryViewModel::refresh);
}

void SalesHistoryViewModel::attach(AppServices &services)
{
    m_index = services.salesIndex();
    // The model needs its box and money format before the refresh below fills it, or the first
    // rows read would come out empty or in another format.
    m_model.setBox(&services.store()->box(BoxNames::sales));
    m_model.setMoneyFormat(services.money());
    connect(m_index, &SalesIndex::changed, this, &SalesHistoryViewModel::countsChanged);
    connect(m_index, &SalesIndex::changed, &m_refreshTimer, qOverload<>(&QTimer::start));
    // Any business change may come here; the model compares the formats and redraws nothing when
    // they are equal.
    connect(services.business(), &BusinessService::changed, this,
            [this] { m_model.setMoneyFormat(app().money()); });
    // The index may already hold sales, and its signal comes only with the next change, so the
    // first list is fetched here.
    refresh();
    emit countsChanged();
}

void SalesHistoryViewModel::opened()
{
    logShown(QStringLiteral("Sales History"));
}

QString SalesHistoryViewModel::filter() const
{
    switch (m_filter) {
    case SalesIndex::Filter::Synced:
        return QStringLiteral("synced");
    case SalesIndex::Filter::Unsynced:
        return QStringLiteral("unsynced");
    default:
        return QStringLiteral("all");
    }
}

void SalesHistoryViewModel::setFilter(const QString &filter)
{
    // Text other than "synced" and "unsynced" counts as All, so an unknown word clears the filter
    // instead of being refused.
    const SalesIndex::Filter chosen = filter == QLatin1String("synced") ? SalesIndex::Filter::Synced
        : filter == QLatin1String("unsynced")                           ? SalesIndex::Filter::Unsynced
                                                                         : SalesIndex::Filter::All;
    if (chosen == m_filter)
        return;
    // Set before the refresh, which reads the member and not an argument.
    m_filter = chosen;
    emit filterChanged();
    refresh();
}

void SalesHistoryViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // Every keystroke redraws the list at once.
    refresh();
}

QString SalesHistoryViewModel::allText() const
{
    // Without an index, before attach or after it was destroyed, the chip reads "All (0)".
    return QStringLiteral("All (%1)").arg(m_index ? m_index->allCount() : 0);
}

QString SalesHistoryViewModel::syncedText() const
{
    return QStringLiteral("Synced (%1)").arg(m_index ? m_index->syncedCount() : 0);
}

QString SalesHistoryViewModel::unsyncedText() const
{
    return QStringLiteral("Unsynced (%1)").arg(m_index ? m_index->unsyncedCount() : 0);
}

void SalesHistoryViewModel::refresh()
{
    if (!m_index)
        return;
    // A direct refresh already covers what a waiting timer would do, so the timer is stopped and
    // the list is not reset twice.
    m_refreshTimer.stop();
    m_model.setKeys(m_index->find(m_filter, m_searchText));
    emit listChanged();
}

std::optional<Sale> SalesHistoryViewModel::saleOf(const QString &localId) const
{
    if (!services())
        return std::nullopt;
    // An exception while reading counts as no sale, so callers have one case to handle: an empty
    // optional.
    try {
        return app().store()->box(BoxNames::sales).get<Sale>(localId);
    } catch (...) {
        return std::nullopt;
    }
}

QVariantMap SalesHistoryViewModel::details(const QString &localId) const
{
    const std::optional<Sale> sale = saleOf(localId);
    if (!sale)
        return {};
    // Holds one count per product line in the order of the sale's products; the loop below relies
    // on that when it reads both by the same row.
    const QList<qint64> returned = ReturnRules::returnedPerLine(
        *sale, app().store()->box(BoxNames::saleReturns).values<SaleReturn>());
    QVariantList items;
    for (int row = 0; row < sale->products.size(); ++row) {
        const SaleItem &line = sale->products.at(row);
        // The amount is that of the whole line before the sale's adjustments: 3 pieces at 2.50
        // give 7.50. What was returned is told beside it and does not lower it.
        items.append(QVariantMap{
            {QStringLiteral("name"), line.productName + QStringLiteral(" x") + QString::number(line.quantity)},
            {QStringLiteral("amountText"), money()(line.unitPrice * double(line.quantity))},
            {QStringLiteral("returnedText"),
             returned.at(row) > 0 ? QStringLiteral("%1 returned").arg(returned.at(row)) : QString()},
        });
    }
    // The sale as its receipt tells it: who bought, the adjustments, every payment, what is owed.
    const ReceiptTemplate receipt = ReceiptTemplate::forSale(*sale, std::nullopt, partyOf(*sale));
    const MoneyFormat m = money();
    QVariantList adjustments;
    const auto adjustment = [&](const QString &label, double amount) {
        adjustments.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), m(amount)}});
    };
    // Each adjustment gets a row only when above zero. The discount is tested on the sale but its
    // amount comes from the receipt, negated so that it shows as a deduction.
    if (sale->discountAmount > 0)
        adjustment(QStringLiteral("Discount"), -receipt.discountValue());
    if (sale->taxAmount > 0)
        adjustment(QStringLiteral("Tax"), sale->taxAmount);
    if (sale->shippingCharges > 0)
        adjustment(QStringLiteral("Shipping"), sale->shippingCharges);
    QVariantList payments;
    for (const ReceiptTemplate::PaymentLine &p : receipt.paymentLines())
        payments.append(QVariantMap{{QStringLiteral("label"), p.label}, {QStringLiteral("value"), m(p.amount)}});
    // Added after the payments so that it closes their list; with nothing owed there is no such
    // row.
    if (receipt.amountDue() > 0)
        payments.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("Amount Due")},
                                    {QStringLiteral("value"), m(receipt.amountDue())}});
    return {
        {QStringLiteral("customerText"), receipt.customerText().value_or(QStringLiteral("Walk-in Customer"))},
        {QStringLiteral("adjustments"), adjustments},
        {QStringLiteral("payments"), payments},
        {QStringLiteral("paymentText"), receipt.paymentSummary()},
        {QStringLiteral("cashierText"), sale->cashierName.value_or(QString())},
        {QStringLiteral("localId"), sale->localId},
        {QStringLiteral("dateText"), Format::dateTime(sale->transactionDate, Format::DatePattern::dayAndTime)},
        {QStringLiteral("totalText"), money()(sale->finalTotal)},
        {QStringLiteral("statusText"), sale->isSynced ? QStringLiteral("Synced") : QStringLiteral("Pending Sync")},
        {QStringLiteral("serverIdText"), sale->serverId ? QString::number(*sale->serverId) : QString()},
        {QStringLiteral("synced"), sale->isSynced},
        {QStringLiteral("itemsTitle"), QStringLiteral("Items (%1)").arg(sale->products.size())},
        {QStringLiteral("items"), items},
    };
}

bool SalesHistoryViewModel::mayVoid()
{
    // Before the services are attached the answer is also no, with the same notice.
    if (services() && app().auth()->hasPermission(QStringLiteral("sell.delete")))
        return true;
    notify(QStringLiteral("Access Denied: Delete Permission Required"), NoticeCenter::Red);
    return false;
}

bool SalesHistoryViewModel::startReturn(const QString &localId)
{
    // The permission is checked before the sale is read. A sale that can't be read returns false
    // without a notice.
    if (!services() || !app().auth()->hasPermission(QStringLiteral("access_sell_return"))) {
        notify(QStringLiteral("Access Denied: Return Permission Required"), NoticeCenter::Red);
        return false;
    }
    const std::optional<Sale> sale = saleOf(localId);
    if (!sale)
        return false;
    // The route gets a copy of the sale, so the dialog starts from its state at this moment.
    navigate(QStringLiteral("returnItems"), {{QStringLiteral("sale"), QVariant::fromValue(*sale)}});
    return true;
}

void SalesHistoryViewModel::voidSale(const QString &localId)
{
    startDetached(_voidSale(localId), QStringLiteral("Sales history: void"));
}

// The id is taken by value because the coroutine can still be running after the caller's string is
// gone.
QCoro::Task<void> SalesHistoryViewModel::_voidSale(QString localId)
{
    const std::optional<Sale> sale = saleOf(localId);
    // Fetched before the wait, since app() is reached through this object; the QPointer turns null
    // if the notice center goes first.
    QPointer<NoticeCenter> notices = app().notices();
    // Only a sale never uploaded is voided: one uploaded since the details were opened would
    // otherwise be sent to the server as a return of nothing.
    bool ok = false;
    // Stays empty when the sale is missing or already uploaded. Nothing is awaited then, and the
    // failure notice is shown.
    std::optional<Guarded<ReturnOutcome>> voided;
    if (sale && !sale->isSynced) {
        voided = co_await guarded(this, app().sales()->processReturn(*sale, {}, returnDetailsNow(app())));
        ok = bool(voided->value());
    }
    if (notices) {
        if (ok)
            notices->show(QStringLiteral("Sale voided successfully"), NoticeCenter::Green);
        else
            notices->show(QStringLiteral("Failed to void sale"), NoticeCenter::Red);
    }
    // The refresh uses members, so it is skipped when the view model went away during the wait. It
    // also runs after a failure, so the list shows what is stored now.
    if (!voided || !voided->ownerGone())
        refresh();
}

QVariantMap SalesHistoryViewModel::exportPeriod() const
{
    // Read once, so both dates belong to the same day even around midnight. On 17 March the period
    // runs from the 1st to the 17th.
    const QDate today = QDate::currentDate();
    return {{QStringLiteral("from"), QDate(today.year(), today.month(), 1).toString(Qt::ISODate)},
            {QStringLiteral("to"), today.toString(Qt::ISODate)}};
}

bool SalesHistoryViewModel::exportBooks(const QString &from, const QString &to)
{
    // Parsing also rejects days that don't exist: "2023-02-30" gives an invalid date and ends in
    // the notice below.
    const QDate first = QDate::fromString(from.trimmed(), Qt::ISODate);
    const QDate last = QDate::fromString(to.trimmed(), Qt::ISODate);
    if (!first.isValid() || !last.isValid()) {
        notify(QStringLiteral("Enter the dates as YYYY-MM-DD"), NoticeCenter::Red);
        return false;
    }
    // Equal dates pass and export a single day.
    if (first > last) {
        notify(QStringLiteral("The first day comes after the last day"), NoticeCenter::Red);
        return false;
    }
    if (!services())
        return false;
    // Named from the parsed dates, not the typed text, so stray spaces never reach the path.
    // Exporting the same period again uses the same folder.
    const QString folder = m_exportFolder + u'/' + first.toString(Qt::ISODate) + QStringLiteral("_to_") + last.toString(Qt::ISODate);
    try {
        AccountantExport::write(*app().store(), first, last, folder);
    } catch (...) {
        notify(QStringLiteral("Export failed: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        return false;
    }
    notify(QStringLiteral("Export saved: ") + folder, NoticeCenter::Green);
    return true;
}

ReceiptParty SalesHistoryViewModel::partyOf(const Sale &sale) const
{
    ReceiptParty party;
    // The box is asked for only once it is known to be open. Without a contact or that box the
    // party has no customer name.
    if (sale.contactId && services() && app().store()->isBoxOpen(BoxNames::customers))
        party.customerName = LocalCustomerService::nameIn(app().store()->box(BoxNames::customers), *sale.contactId);
    return party;
}

void SalesHistoryViewModel::reprint(const QString &localId)
{
    const std::optional<Sale> sale = saleOf(localId);
    // The coroutine gets its own copy of the sale, as the local one ends with this call.
    if (sale && services())
        startDetached(_reprint(*sale), QStringLiteral("Sales history: reprint"));
}

QCoro::Task<void> SalesHistoryViewModel::_reprint(Sale sale)
{
    ReceiptService *receipts = app().receipts(); // lives as long as the program
    QPointer<NoticeCenter> notices = app().notices();
    // Worked out before the sale is moved into the print call and while this object surely exists;
    // after the wait only local variables are used.
    const ReceiptParty party = partyOf(sale);
    try {
        const QString path = co_await receipts->printSale(std::move(sale), party);
        if (notices)
            notices->show(QStringLiteral("Receipt saved: ") + path, NoticeCenter::Dark, 5000);
    } catch (...) {
        if (notices)
            notices->show(QStringLiteral("Print failed: ") + withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
}
