/*
 * Keeps the inventory grid in step with the stored products and runs a sync pass on request.
 * Changes in the products box start a timer, whose timeout reads the catalogue again and hands it
 * to the model; the search text goes to the model as its filter. A refresh does not touch the
 * model itself: it reports how the pass ended, and whatever the pass stored comes back through the
 * box.
 */
#include "inventoryviewmodel.h"

#include "common/guarded.h"

#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "net/apiclient.h"
#include "products/localproductservice.h"
#include "shell/appservices.h"
#include "shell/syncpass.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "sync/syncservice.h"

InventoryViewModel::InventoryViewModel(QObject *parent) : ScreenViewModel(parent)
{
    m_reloadTimer.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, and a start while it is
    // pending only restarts it, so ten changes in a row end in one reload.
    m_reloadTimer.setInterval(0);
    connect(&m_reloadTimer, &QTimer::timeout, this, &InventoryViewModel::reload);
    connect(&m_model, &InventoryModel::countChanged, this, &InventoryViewModel::countsChanged);
    // The visible count alone is not enough: with a search that matches nothing, a catalogue
    // growing from 0 to 5 products keeps 0 rows, yet showSyncButton has to change.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &InventoryViewModel::countsChanged);
}

void InventoryViewModel::attach(AppServices &services)
{
    // Set before the first reload, because the model announces no change when its image base
    // changes.
    m_model.setImageBase(QUrl(services.api()->baseUrl()));
    m_productsBox = &services.store()->box(BoxNames::products);
    connect(m_productsBox, &Box::changed, &m_reloadTimer, qOverload<>(&QTimer::start));
    connect(services.business(), &BusinessService::changed, this, &InventoryViewModel::readCurrency);
    readCurrency();
    reload();
}

void InventoryViewModel::opened()
{
    logShown(QStringLiteral("Inventory"));
}

void InventoryViewModel::reload()
{
    try {
        // If reading the products throws, the model keeps the rows it has and the error goes to
        // the user.
        m_model.setProducts(app().localProducts()->getProducts());
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
    emit countsChanged();
}

void InventoryViewModel::readCurrency()
{
    m_model.setMoneyFormat(app().money());
}

void InventoryViewModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    m_model.setFilter(text);
    emit searchTextChanged();
    // The empty text depends on the search text, so it has to be read again even when the number
    // of rows stays the same.
    emit countsChanged();
}

QString InventoryViewModel::emptyText() const
{
    return m_searchText.isEmpty() ? QStringLiteral("No products in inventory") : QStringLiteral("No products found");
}

void InventoryViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void InventoryViewModel::refresh()
{
    startDetached(_refreshInventory(), QStringLiteral("Inventory screen: refresh"));
}

QCoro::Task<void> InventoryViewModel::_refreshInventory()
{
    // A second request while a pass is running is dropped, not queued.
    if (!services() || m_busy)
        co_return;
    // Held apart from the view-model, so the outcome can still be shown when the screen is closed
    // during the wait.
    QPointer<NoticeCenter> notices = app().notices();
    setBusy(true);
    QString text = QStringLiteral("Inventory synced successfully");
    NoticeCenter::Kind kind = NoticeCenter::Dark;
    auto pass = co_await guarded(this, runSyncPass(*app().sync(), app().network()));
    if (pass.failed()) {
        text = QStringLiteral("Sync failed: ") + pass.failure();
        kind = NoticeCenter::Red;
    } else if (const SyncPassOutcome &outcome = pass.value(); outcome.offline) {
        // A pass that could not run, or ended in an error, is not reported as a success.
        text = offlineSyncText();
        kind = NoticeCenter::Red;
    } else if (outcome.lastMessage && outcome.lastMessage->startsWith(QStringLiteral("Sync failed: "))) {
        text = *outcome.lastMessage;
        kind = NoticeCenter::Red;
    }
    if (notices)
        notices->show(text, kind);
    // With the owner gone there is no busy flag left to touch.
    if (!pass.ownerGone())
        setBusy(false);
}
