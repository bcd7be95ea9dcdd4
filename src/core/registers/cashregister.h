#pragma once

#include "store/recordfields.h"

#include <QDateTime>
#include <QString>
#include <optional>

// One cashier shift of the cash drawer.
struct CashRegister
{
    QString id;
    QDateTime openedAt;
    double openingAmount = 0;
    QString status; // "open" or "closed"
    std::optional<QDateTime> closedAt;
    std::optional<double> closingAmount;
    std::optional<double> expectedAmount;
    std::optional<QString> closingNote;
    bool isSynced = false;
    // The cashier who closed it: the closed shift goes up only under their login.
    std::optional<qint64> closedBy;
    // Given at closing: the terminal's Z report number and the report itself (ShiftReport's
    // stored form), so a reprint shows what was printed then.
    std::optional<qint64> zNumber;
    std::optional<QString> zReport;

    // A copy with isSynced replaced; each optional given replaces the current value, a
    // missing one keeps it (so a field cannot be cleared this way).
    CashRegister copyWith(bool isSynced,
                          std::optional<QString> status = std::nullopt,
                          std::optional<QDateTime> closedAt = std::nullopt,
                          std::optional<double> closingAmount = std::nullopt,
                          std::optional<double> expectedAmount = std::nullopt,
                          std::optional<QString> closingNote = std::nullopt) const
    {
        CashRegister copy = *this;
        copy.isSynced = isSynced;
        if (status)
            copy.status = *status;
        if (closedAt)
            copy.closedAt = closedAt;
        if (closingAmount)
            copy.closingAmount = closingAmount;
        if (expectedAmount)
            copy.expectedAmount = expectedAmount;
        if (closingNote)
            copy.closingNote = closingNote;
        return copy;
    }

    bool operator==(const CashRegister &) const = default;
};

template <>
struct StoredRecord<CashRegister>
{
    static constexpr quint8 typeId = 4;
    static constexpr const char *name = "CashRegister";
    static constexpr auto fields = std::tuple{
        field(0, &CashRegister::id, FieldFlag::Required),
        field(1, &CashRegister::openedAt, FieldFlag::Required),
        field(2, &CashRegister::openingAmount, FieldFlag::Required),
        field(3, &CashRegister::status, FieldFlag::Required),
        field(4, &CashRegister::closedAt),
        field(5, &CashRegister::closingAmount),
        field(6, &CashRegister::expectedAmount),
        field(7, &CashRegister::closingNote),
        field(8, &CashRegister::isSynced),
        // Written only when known, so shifts kept from before keep their bytes.
        field(9, &CashRegister::closedBy, FieldFlag::WhenChanged),
        field(10, &CashRegister::zNumber, FieldFlag::WhenChanged),
        field(11, &CashRegister::zReport, FieldFlag::WhenChanged),
    };
};
