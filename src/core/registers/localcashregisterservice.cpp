/*
 * Keeps cashier shifts as records in one store box, with their open or closed status and whether
 * they are synced. No shift is cached: the open one is found by scanning the box on each call. A
 * change is written back as a whole record before changed() is emitted, so listeners that read
 * again see it. init() must run first; without a box, reads come back empty and opening or closing
 * throws.
 */
#include "registers/localcashregisterservice.h"

#include "common/apperror.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

namespace {
const QString kOpen = QStringLiteral("open");
const QString kClosed = QStringLiteral("closed");
}

LocalCashRegisterService::LocalCashRegisterService(RecordStore &store, Clock clock, UuidGenerator newId, QObject *parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)), m_newId(std::move(newId))
{
}

void LocalCashRegisterService::init()
{
    // A box the store already has open is reused. m_box is a QPointer, so it turns null if the box
    // is destroyed.
    m_box = m_store.isBoxOpen(BoxNames::cashRegisters)
                ? &m_store.box(BoxNames::cashRegisters)
                : &m_store.openBox(BoxNames::cashRegisters, RecordTypeId<CashRegister>::value);
}

std::optional<CashRegister> LocalCashRegisterService::activeRegister() const
{
    if (!m_box)
        return std::nullopt;
    try {
        for (const CashRegister &r : m_box->values<CashRegister>()) {
            if (r.status == kOpen)
                return r;
        }
    } catch (...) {
    }
    return std::nullopt;
}

CashRegister LocalCashRegisterService::openRegister(double openingAmount)
{
    if (!m_box)
        throw AppError(QStringLiteral("Register service not initialized."));
    if (activeRegister())
        throw AppError(QStringLiteral("A register is already open."));
    CashRegister r;
    r.id = m_newId();
    r.openedAt = m_clock();
    r.status = kOpen;
    r.openingAmount = openingAmount;
    m_box->putRecord(r.id, r);
    emit changed();
    return r;
}

void LocalCashRegisterService::closeRegister(std::optional<QString> closingNote, double closingAmount, double expectedAmount,
                                             const std::function<void(CashRegister &closed)> &complete)
{
    if (!m_box)
        throw AppError(QStringLiteral("Register service not initialized."));
    const auto active = activeRegister();
    if (!active)
        throw AppError(QStringLiteral("No open register found."));
    // The leading false marks the closed shift as unsynced, so getUnsyncedRegisters() lists it
    // even if it was marked while open.
    CashRegister closed =
        active->copyWith(false, kClosed, m_clock(), closingAmount, expectedAmount, std::move(closingNote));
    closed.closedBy = m_owners.currentUser();
    // If this throws, nothing is written and the shift stays open. It must leave the id alone, as
    // that is the key of the write.
    if (complete)
        complete(closed);
    m_box->putRecord(closed.id, closed);
    emit changed();
}

QList<CashRegister> LocalCashRegisterService::allRegisters() const
{
    return m_box ? m_box->values<CashRegister>() : QList<CashRegister>();
}

QList<CashRegister> LocalCashRegisterService::getUnsyncedRegisters() const
{
    QList<CashRegister> out;
    if (!m_box)
        return out;
    for (const CashRegister &r : m_box->values<CashRegister>()) {
        if (!r.isSynced)
            out.append(r);
    }
    return out;
}

void LocalCashRegisterService::markAsSynced(const QString &id)
{
    if (!m_box)
        return;
    const auto r = m_box->get<CashRegister>(id);
    if (!r)
        return;
    m_box->putRecord(id, r->copyWith(true));
    emit changed();
}
