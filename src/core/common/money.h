#pragma once

#include <QString>
#include <compare>
#include <optional>

class MoneyFormat;

// An amount of the business's currency, held in its minor unit (kobo for the naira), so sums,
// balances and comparisons are exact. Records keep their amounts as reals in the main unit;
// every decision and total is taken here and turned back into a real at the edge.
class Money
{
public:
    // Two decimals, the default while the business names no other precision.
    static constexpr int defaultDecimals = 2;

    constexpr Money() = default;
    static Money fromMinor(qint64 minor, int decimals = defaultDecimals);
    // The real rounded half away from zero to the currency's precision, on its shortest decimal
    // text: 2.675 reads as it is written and becomes 2.68; 3.3000000000000003 becomes 3.30.
    // A NaN or an infinity is zero: it would poison every total it entered.
    static Money fromReal(double amount, int decimals = defaultDecimals);
    // A real amount rounded to the precision and given back as a real (9229.68875 -> 9229.69).
    static double round(double amount, int decimals = defaultDecimals);

    qint64 minor() const { return m_minor; }
    int decimals() const { return m_decimals; }
    double toReal() const;

    bool isZero() const { return m_minor == 0; }
    bool isNegative() const { return m_minor < 0; }
    bool isPositive() const { return m_minor > 0; }

    // A share of the amount (a percentage discount or a tax rate), rounded to the precision.
    Money percent(double rate) const;
    Money times(double factor) const;

    Money operator+(Money other) const { return fromMinor(m_minor + other.atMy(m_decimals), m_decimals); }
    Money operator-(Money other) const { return fromMinor(m_minor - other.atMy(m_decimals), m_decimals); }
    Money operator-() const { return fromMinor(-m_minor, m_decimals); }
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    bool operator==(const Money &other) const { return m_minor == other.atMy(m_decimals); }
    std::strong_ordering operator<=>(const Money &other) const { return m_minor <=> other.atMy(m_decimals); }

    static Money max(Money a, Money b) { return a < b ? b : a; }
    static Money min(Money a, Money b) { return a < b ? a : b; }

private:
    constexpr Money(qint64 minor, int decimals) : m_minor(minor), m_decimals(decimals) {}
    qint64 atMy(int decimals) const;

    qint64 m_minor = 0;
    int m_decimals = defaultDecimals;
};

// What the cashier typed in an amount field: the amount, or why it was refused.
struct TypedAmount
{
    std::optional<Money> amount;
    QString error; // set when amount is none

    bool ok() const { return amount.has_value(); }
};

// The one reader of typed amounts. Takes the business's thousand and decimal separators from
// its money format ("1,500", "2,000.50"; "1.500,50" where the decimal mark is a comma), at most
// the currency's decimals, no sign. Letters, a second decimal mark or misplaced separators are
// refused with a message, never read as zero. An empty text is zero when `emptyIsZero`.
TypedAmount readTypedAmount(const QString &text, const MoneyFormat &format, bool emptyIsZero = true,
                            int decimals = Money::defaultDecimals);
