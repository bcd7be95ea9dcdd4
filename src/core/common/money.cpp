/*
 * Keeps amounts as whole counts of minor units and converts them from and to reals and typed text.
 * Reals enter through fromReal, which rounds halves away from zero; round, times, percent and
 * atMy, when it drops decimals, rely on it, so they round alike. readTypedAmount builds the minor
 * units from the digits without passing through a real, and yields either an amount or a message.
 */
#include "common/money.h"

#include "common/moneyformat.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Minor units in one main unit: 100 for two decimals, 1 for none.
qint64 scaleOf(int decimals)
{
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return scale;
}

// Amounts beyond this are no till's: they are clamped rather than overflowing.
constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 1000;

} // namespace

Money Money::fromMinor(qint64 minor, int decimals)
{
    return Money(minor, decimals);
}

Money Money::fromReal(double amount, int decimals)
{
    // NaN and the infinities have no digits to read, so they become zero.
    if (!std::isfinite(amount))
        return Money(0, decimals);
    const qint64 scale = scaleOf(decimals);
    // Tested before the digits are gathered, so that minor cannot overflow below. With two
    // decimals the clamp starts at about 92 trillion.
    if (std::fabs(amount) * double(scale) >= double(kLimit))
        return Money(amount < 0 ? -kLimit : kLimit, decimals);
    // The shortest text that reads back as the same real is what the amount "is" to the
    // cashier; rounding it as a decimal avoids 2.675 * 100 = 267.49999999999997. Written
    // without a QString: the export rounds millions of amounts.
    char text[64];
    const char *end = std::to_chars(text, text + sizeof text, std::fabs(amount), std::chars_format::fixed).ptr;
    const char *dot = std::find(static_cast<const char *>(text), end, '.');
    qint64 minor = 0;
    for (const char *c = text; c < dot; ++c)
        minor = minor * 10 + (*c - '0');
    // Missing digits count as zero: at two decimals 4.5 gives 450.
    const char *fraction = dot == end ? end : dot + 1;
    for (int i = 0; i < decimals; ++i)
        minor = minor * 10 + (fraction + i < end ? fraction[i] - '0' : 0);
    // The first dropped digit decides alone. For 2.675 the loops gather 267, and the 5 lifts it to
    // 268; the sign returns only afterwards, so -2.675 gives -268.
    if (fraction + decimals < end && fraction[decimals] >= '5')
        ++minor;
    return Money(amount < 0 ? -minor : minor, decimals);
}

double Money::round(double amount, int decimals)
{
    return fromReal(amount, decimals).toReal();
}

double Money::toReal() const
{
    // Through the decimal text, so 922969 kobo is the real nearest to 9229.69.
    const qint64 scale = scaleOf(m_decimals);
    // The sign is set aside because quotient and remainder would each carry it into the text.
    const qint64 magnitude = m_minor < 0 ? -m_minor : m_minor;
    QString text = QString::number(magnitude / scale);
    // The remainder is padded to full width: 905 at two decimals must read "9.05", not "9.5".
    if (m_decimals > 0)
        text += u'.' + QStringLiteral("%1").arg(magnitude % scale, m_decimals, 10, QLatin1Char('0'));
    const double value = text.toDouble();
    return m_minor < 0 ? -value : value;
}

Money Money::percent(double rate) const
{
    return times(rate / 100);
}

Money Money::times(double factor) const
{
    // The product is worked on the main unit and rounded once.
    return fromReal(toReal() * factor, m_decimals);
}

// Going to more decimals is exact, 12.50 at three being 12500; going to fewer rounds, so 12.50 at
// none is 13.
qint64 Money::atMy(int decimals) const
{
    if (decimals == m_decimals)
        return m_minor;
    if (decimals > m_decimals)
        return m_minor * scaleOf(decimals - m_decimals);
    return fromReal(toReal(), decimals).m_minor;
}

// Signs are not accepted: a "-" fails the digit test like any other character.
TypedAmount readTypedAmount(const QString &text, const MoneyFormat &format, bool emptyIsZero, int decimals)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        if (emptyIsZero)
            return {Money::fromMinor(0, decimals), {}};
        return {std::nullopt, QStringLiteral("Enter an amount.")};
    }
    const QString thousands = format.thousandSeparator();
    const QString mark = format.decimalSeparator();
    const TypedAmount notAnAmount{std::nullopt, QStringLiteral("\"%1\" is not an amount.").arg(typed)};

    QString wholePart = typed;
    QString fraction;
    const qsizetype at = typed.indexOf(mark);
    if (at >= 0) {
        wholePart = typed.left(at);
        fraction = typed.mid(at + mark.size());
        // The first mark splits the text, so "1.2.3" and "1.234,5" end here when "." is the mark
        // and "," the separator.
        if (fraction.contains(mark) || fraction.contains(thousands))
            return notAnAmount;
    }
    // isDigit also accepts the digits of other scripts; the bound of 127 leaves only 0 to 9.
    for (QChar c : fraction)
        if (!c.isDigit() || c.unicode() > 127)
            return notAnAmount;
    // Surplus decimals are refused rather than rounded, so the amount taken is the one typed.
    if (fraction.size() > decimals)
        return {std::nullopt, decimals == 0 ? QStringLiteral("Enter a whole amount.")
                                            : QStringLiteral("Enter at most %1 decimals.").arg(decimals)};

    // Thousand separators, when used, split the whole part into groups of three after the first.
    const QStringList groups = thousands.isEmpty() ? QStringList{wholePart} : wholePart.split(thousands);
    QString digits;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QString &group = groups.at(i);
        // An empty whole part passes only with a fraction and no separators: ".50" is read, "."
        // and ",500" are not.
        if (group.isEmpty() ? (groups.size() > 1 || fraction.isEmpty()) : false)
            return notAnAmount;
        if (i > 0 && group.size() != 3)
            return notAnAmount;
        // "1,500" and a plain "1500" pass, "1500,000" does not.
        if (i == 0 && groups.size() > 1 && group.size() > 3)
            return notAnAmount;
        for (QChar c : group)
            if (!c.isDigit() || c.unicode() > 127)
                return notAnAmount;
        digits += group;
    }
    // Bounds the scaling below: at two decimals fifteen digits become seventeen, which qint64
    // holds.
    if (digits.size() > 15)
        return {std::nullopt, QStringLiteral("The amount is too large.")};
    qint64 minor = digits.toLongLong();
    for (int i = 0; i < decimals; ++i)
        minor *= 10;
    // Padding on the right gives the digits their place: in "1,200.5" the "5" becomes 50, and
    // 120000 + 50 makes 120050.
    minor += fraction.leftJustified(decimals, u'0').toLongLong();
    return {Money::fromMinor(minor, decimals), {}};
}
