/*
 * Moves unsynced sales between the active sales box and a held box when the terminal changes
 * business, and empties the boxes with the other business data. purgeKeepingUnsyncedSales and
 * businessConfirmed each take a turn, pause new uploads, wait for the running ones before
 * clearing, and give the turn back on success and on failure alike. The held box also stores the
 * owner id that decides whether a confirmation has to purge. Sales are copied before they are
 * deleted in both directions.
 */
#include "localdata/localdatapurge.h"

#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QCoro/QCoroSignal>

namespace {

// Held sales are keyed "<business id>:<local id>"; the owner of sales_box sits beside them.
const QString kOwnerKey = QStringLiteral("owner_business_id");

QString heldKey(qint64 businessId, const QString &localId)
{
    return QString::number(businessId) + u':' + localId;
}

// Reads the id before the first colon: "12:abc" gives 12. Integer keys, the owner key (no colon),
// ":abc" and "x:abc" give none.
std::optional<qint64> businessOfKey(const BoxKey &key)
{
    if (key.isInt())
        return std::nullopt;
    const QString &text = key.toText();
    const qsizetype colon = text.indexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text.left(colon).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

LocalDataPurge::LocalDataPurge(RecordStore &store, SalesInFlight *inFlight, QObject *parent)
    : QObject(parent), m_store(store), m_inFlight(inFlight)
{
    // Untyped: besides the sales set aside it records which business owns sales_box.
    m_store.openBox(heldSalesBoxName());
}

Box &LocalDataPurge::salesBox() const
{
    return m_store.box(BoxNames::sales);
}

Box &LocalDataPurge::heldBox() const
{
    return m_store.box(heldSalesBoxName());
}

// An entry that is missing or not an integer counts as an unknown owner.
std::optional<qint64> LocalDataPurge::salesBusinessId() const
{
    const Value *v = heldBox().getValue(kOwnerKey);
    if (!v || !v->is<qint64>())
        return std::nullopt;
    return v->get<qint64>();
}

// One idle signal wakes all waiters, so each looks at m_busy again and the first to resume takes
// the turn. Nothing suspends between that look and setting the flag. m_waiting keeps isBusy true
// in the gap between one turn's end and the next one's start.
QCoro::Task<void> LocalDataPurge::takeTurn()
{
    ++m_waiting;
    while (m_busy)
        co_await qCoro(this, &LocalDataPurge::idle);
    --m_waiting;
    m_busy = true;
}

void LocalDataPurge::endTurn()
{
    m_busy = false;
    // Queued: the next operation starts from the event loop, not inside this one's last step.
    QMetaObject::invokeMethod(this, &LocalDataPurge::idle, Qt::QueuedConnection);
}

// Loops because idle also fires between two operations, while another is still waiting.
QCoro::Task<void> LocalDataPurge::settled()
{
    while (isBusy())
        co_await qCoro(this, &LocalDataPurge::idle);
}

QCoro::Task<void> LocalDataPurge::waitForUploads()
{
    if (m_inFlight)
        co_await m_inFlight->sendsFinished();
}

QCoro::Task<void> LocalDataPurge::purgeKeepingUnsyncedSales()
{
    co_await takeTurn();
    // Declared outside the try block so the pause lasts until the coroutine ends. It is taken
    // before the wait; otherwise new uploads could start while the running ones finish.
    std::optional<SalesInFlight::Pause> pause;
    if (m_inFlight)
        pause.emplace(m_inFlight->pause());
    try {
        co_await waitForUploads();
        clearBusinessData();
    } catch (...) {
        // Without this a failed purge would leave m_busy set, and later operations would wait for
        // ever.
        endTurn();
        throw;
    }
    endTurn();
}

QCoro::Task<void> LocalDataPurge::businessConfirmed(std::optional<qint64> businessId)
{
    if (!businessId)
        co_return;
    co_await takeTurn();
    std::optional<SalesInFlight::Pause> pause;
    if (m_inFlight)
        pause.emplace(m_inFlight->pause());
    try {
        // Read only after the turn is taken, since the operation before may have changed the
        // owner.
        const std::optional<qint64> owner = salesBusinessId();
        // With an unknown owner nothing is purged: the data present is kept and goes to this
        // business by the put below.
        if (owner && *owner != *businessId) {
            co_await waitForUploads();
            clearBusinessData();
        }
        // The owner changes only once sales_box holds none of the previous owner's sales, and
        // before this business's sales come back: a crash in between never misattributes a sale.
        if (owner != businessId)
            heldBox().put(kOwnerKey, Value(*businessId));
        // Runs even when the owner is unchanged, which also finishes a restore that was
        // interrupted earlier.
        restore(*businessId);
        ++m_confirmations;
    } catch (...) {
        endTurn();
        throw;
    }
    endTurn();
}

void LocalDataPurge::clearBusinessData()
{
    // Counted before the first box is cleared, so a purge that fails halfway still shows in
    // purgeCount.
    ++m_purges;
    m_store.box(BoxNames::products).clear();
    // The stored owner is still the previous business here, because businessConfirmed replaces it
    // only after this returns.
    setAside(salesBusinessId());
    m_store.box(BoxNames::customers).clear();
    m_store.box(BoxNames::paymentAccounts).clear();
    m_store.box(BoxNames::referenceData).clear();
    m_store.box(BoxNames::taxes).clear();
    m_store.box(BoxNames::cataloguePages).clear();
}

bool LocalDataPurge::holdsCatalogue() const
{
    return !m_store.box(BoxNames::products).isEmpty();
}

std::optional<SalesInFlight::Pause> LocalDataPurge::holdUploads()
{
    if (!m_inFlight)
        return std::nullopt;
    return m_inFlight->pause();
}

void LocalDataPurge::discardAllSales()
{
    StoreSetup(m_store).clearAllBoxes();
    QList<BoxKey> held = heldBox().keys();
    // The owner entry shares the box with the held sales and must survive the reset.
    held.removeAll(BoxKey(kOwnerKey));
    if (!held.isEmpty())
        heldBox().deleteAll(held);
    if (m_inFlight) {
        // Nothing is left to mark.
        QStringList accepted;
        for (const SyncMark &m : m_inFlight->acceptedMarks())
            accepted.append(m.localId);
        m_inFlight->forget(accepted);
    }
}

// Sorts each sale into one of four cases. Accepted but not yet marked, or already synced: dropped.
// Unsynced with a known owner: copied to the held box, then dropped. Unsynced without an owner:
// left in place, as there is no key to hold it under.
void LocalDataPurge::setAside(std::optional<qint64> owner)
{
    Box &sales = salesBox();
    QList<BoxKey> drop;
    QStringList accepted; // uploaded, their marks not yet written: dropped like uploaded ones
    std::vector<std::pair<BoxKey, Value>> aside;
    // The walk only collects; the boxes are changed after it ends.
    sales.forEach([&](const BoxKey &key, const Value &value) {
        const Sale *sale = value.recordAs<Sale>();
        if (!sale)
            return;
        if (m_inFlight && !sale->isSynced && m_inFlight->isAccepted(sale->localId)) {
            accepted.append(sale->localId);
            drop.append(key);
        } else if (sale->isSynced) {
            drop.append(key);
        } else if (owner) {
            aside.emplace_back(heldKey(*owner, key.toString()), Value::record(*sale));
            drop.append(key);
        }
    });
    // Copy first, then delete: a crash in between leaves a duplicate, never a loss.
    if (!aside.empty())
        heldBox().putAll(std::move(aside));
    if (!drop.isEmpty())
        sales.deleteAll(drop);
    // Holds entries only when m_inFlight is set, so the pointer needs no check here.
    if (!accepted.isEmpty())
        m_inFlight->forget(accepted);
}

void LocalDataPurge::restore(qint64 businessId)
{
    Box &held = heldBox();
    Box &sales = salesBox();
    QList<BoxKey> restored;
    std::vector<std::pair<BoxKey, Value>> back;
    // The colon belongs to the prefix, so business 1 does not pick up "12:abc".
    const QString prefix = QString::number(businessId) + u':';
    held.forEach([&](const BoxKey &key, const Value &value) {
        const Sale *sale = value.recordAs<Sale>();
        if (!sale || key.isInt() || !key.toText().startsWith(prefix))
            return;
        const QString localId = key.toText().mid(prefix.size());
        if (!sales.containsKey(localId)) // a copy left by an interrupted move wins
            back.emplace_back(localId, Value::record(*sale));
        // Listed even when sales_box already has the sale, so the leftover duplicate goes from the
        // held box too.
        restored.append(key);
    });
    if (!back.empty())
        sales.putAll(std::move(back));
    if (!restored.isEmpty())
        held.deleteAll(restored);
}

// Returns copies. The owner entry is no Sale and drops out.
QList<std::pair<qint64, Sale>> LocalDataPurge::heldSales() const
{
    QList<std::pair<qint64, Sale>> out;
    heldBox().forEach([&](const BoxKey &key, const Value &value) {
        const Sale *sale = value.recordAs<Sale>();
        const std::optional<qint64> business = businessOfKey(key);
        if (sale && business)
            out.append({*business, *sale});
    });
    return out;
}

// Counts by the same rules as heldSales, so entries without a readable business id are left out.
int LocalDataPurge::heldSalesCount() const
{
    return int(heldSales().size());
}
