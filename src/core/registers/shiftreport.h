#pragma once

#include "common/money.h"
#include "registers/cashregister.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct Expense;
struct Sale;
struct Tax;

// A sale voided or goods returned during the shift, as the report counts them. Voided sales are
// deleted from the store, and accepted returns are not yet kept on the terminal, so the caller
// hands these in from wherever they are recorded.
struct ShiftAdjustment
{
    enum class Kind { Void, Return };
    Kind kind = Kind::Return;
    QDateTime when;
    Money amount;   // the sale's total for a void, the refund for a return
    QString method; // how a refund was paid out ("cash", "card" ...); empty for a void
};

// Everything a shift report is worked out from, as plain values.
struct ShiftReportInput
{
    CashRegister shift;
    QList<Sale> sales;       // all stored sales; those of the shift are picked by date
    QList<Expense> expenses; // all stored expenses; likewise
    QList<ShiftAdjustment> adjustments;
    QList<Tax> taxes; // names for the sales' tax ids
    QString businessName;
    QString locationName;
    QString terminal;
    QString cashier;
    QString currencySymbol;
    QDateTime printedAt;
    bool closing = false;              // a Z report
    std::optional<qint64> zNumber;     // with a Z report
    std::optional<Money> countedCash;  // the count at closing
    int pendingUploads = 0;            // records not yet accepted by the server
};

// One shift's figures, X (during the shift) or Z (at its close), ready to print or store.
struct ShiftReport
{
    struct TaxLine
    {
        QString name;
        Money amount;
        bool operator==(const TaxLine &) const = default;
    };
    struct MethodLine
    {
        QString method;
        Money expected;
        bool operator==(const MethodLine &) const = default;
    };

    bool closing = false;
    std::optional<qint64> zNumber;
    QString shiftId;
    QString businessName;
    QString locationName;
    QString terminal;
    QString cashier;
    QString currencySymbol;
    QDateTime openedAt;
    std::optional<QDateTime> closedAt;
    QDateTime printedAt;
    QString firstReceipt;
    QString lastReceipt;
    int salesCount = 0;
    Money grossSales;  // line amounts before order discounts, taxes and shipping
    Money discounts;
    QList<TaxLine> taxes;
    Money taxTotal;
    Money shipping;
    Money netSales;    // what the customers paid or owe: the sales' totals less returns
    // Taken by payment method less what was refunded that way (cash net of change), "credit"
    // for the unpaid part of sales; the drawer's own figure is expectedCash.
    QList<MethodLine> methods;
    Money openingFloat;
    Money cashSales;
    Money cashRefunds;
    Money cashExpenses;
    Money expectedCash;
    std::optional<Money> countedCash;
    std::optional<Money> difference; // counted less expected
    int voidCount = 0;
    Money voidAmount;
    int returnCount = 0;
    Money returnAmount;
    int pendingUploads = 0;

    bool operator==(const ShiftReport &) const = default;

    // "Z REPORT #3" or "X REPORT".
    QString title() const;

    // The stored form of a Z report (kept with its shift) and back; none when unreadable.
    QString toJson() const;
    static std::optional<ShiftReport> fromJson(const QString &json);
};

// Works the report out. Pure: the shift's sales are those dated strictly after its opening
// (and not after its closing), as on the close screen.
ShiftReport buildShiftReport(const ShiftReportInput &input);
