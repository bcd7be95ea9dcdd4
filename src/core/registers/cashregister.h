#pragma once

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
