#pragma once

#include "auth/recordowners.h"
#include "common/clock.h"
#include "registers/cashregister.h"

#include <QList>
#include <functional>
#include <QObject>
#include <QPointer>
#include <optional>

class Box;
class RecordStore;

// Cashier shifts in cash_registers_box. Observable. At most one register is open at a time.
class LocalCashRegisterService : public QObject
{
    Q_OBJECT
public:
    LocalCashRegisterService(RecordStore &store, Clock clock = systemClock(),
                             UuidGenerator newId = systemUuidGenerator(), QObject *parent = nullptr);

    // Takes cash_registers_box (opening it when needed). Throws when it cannot be opened.
    void init();
    bool isInitialized() const { return m_box != nullptr; }

    // The first open register in key order; none before init or when reading fails.
    std::optional<CashRegister> activeRegister() const;
    // Throws "Register service not initialized." or "A register is already open.".
    CashRegister openRegister(double openingAmount);
    // Throws "Register service not initialized." or "No open register found.". `complete` sees
    // the closed shift before it is written (the Z report goes in with it, in the same write).
    void closeRegister(std::optional<QString> closingNote, double closingAmount, double expectedAmount,
                       const std::function<void(CashRegister &closed)> &complete = {});
    // Every register kept, closed ones with their Z reports included.
    QList<CashRegister> allRegisters() const;
    // Every register not yet accepted by the server (the open one included).
    QList<CashRegister> getUnsyncedRegisters() const;
    // Marks the register as accepted; an unknown id does nothing.
    void markAsSynced(const QString &id);
    // Who closes the shifts from now on (recorded on each closed shift).
    void setOwners(RecordOwners owners) { m_owners = std::move(owners); }

signals:
    void changed();

private:
    RecordStore &m_store;
    Clock m_clock;
    UuidGenerator m_newId;
    QPointer<Box> m_box;
    RecordOwners m_owners;
};
