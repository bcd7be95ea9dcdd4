#pragma once

#include <QString>

// How every screen writes an amount: the business's currency symbol, a blank, the amount
// grouped in thousands with the business's separator and two decimals after its decimal
// separator ("₦ 2,500.00"); a negative amount is signed in front ("-₦ 150.00"). Rounding is
// half away from zero at the second decimal; an amount that shows as zero is never signed.
// Only writes: typed amounts are read by readTypedAmount (common/money.h) with the same marks.
class MoneyFormat
{
public:
    // "₦", "," and ".", the terminal's defaults while no business details are held.
    MoneyFormat();
    MoneyFormat(QString symbol, QString thousandSeparator, QString decimalSeparator);

    QString symbol() const { return m_symbol; }
    QString thousandSeparator() const { return m_thousands; }
    QString decimalSeparator() const { return m_decimal; }
    // "₦ 2,500.00".
    QString text(double amount) const;
    QString operator()(double amount) const { return text(amount); }
    // The number alone, "2,500.00", for columns whose heading names the currency.
    QString number(double amount) const;
    // What an amount field shows before the typed number: "₦ ".
    QString prefix() const { return m_symbol + u' '; }

    bool operator==(const MoneyFormat &) const = default;

private:
    QString m_symbol;
    QString m_thousands;
    QString m_decimal;
};
