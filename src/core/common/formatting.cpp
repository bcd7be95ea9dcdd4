/*
 * Turns amounts, numbers and dates into display text. The money styles share fixed2, which rounds
 * to two decimals, and the grouped ones add commas to that finished text, so the styles agree on
 * the digits and differ in grouping, spacing and the place of the sign. Dates pass through a
 * pattern translation and a fixed US English locale, whatever the system's language.
 */
#include "common/formatting.h"

#include <QLocale>
#include <cmath>

namespace {

const QLocale &usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// "-1234567.50" -> "-1,234,567.50". Grouping the fixed text keeps one rounding for every style.
QString groupThousands(const QString &fixed)
{
    const bool negative = fixed.startsWith(u'-');
    // The text needs a point, as fixed2 gives for finite values, for it marks where the whole part
    // ends.
    const qsizetype point = fixed.indexOf(u'.');
    const QString whole = fixed.mid(negative ? 1 : 0, point - (negative ? 1 : 0));
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3 + 4);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes where the number of digits still to come is a multiple of three: 1234567
        // has seven digits, so commas fall before indexes 1 and 4.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(u',');
        grouped.append(whole.at(i));
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + fixed.mid(point);
}

// Unicode "a" (AM or PM) is Qt's "AP"; everything else the patterns use is the same letter.
QString qtPattern(const char *pattern)
{
    const QString unicode = QString::fromLatin1(pattern);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < unicode.size(); ++i) {
        const QChar c = unicode.at(i);
        if (c == u'\'')
            quoted = !quoted;
        // Outside quotes a run of a's becomes one AP, so "hh:mm a" turns into "hh:mm AP"; Qt
        // counts hh to 12 only when AP is present.
        if (!quoted && c == u'a') {
            while (i + 1 < unicode.size() && unicode.at(i + 1) == u'a')
                ++i;
            out.append(QStringLiteral("AP"));
            continue;
        }
        out.append(c);
    }
    return out;
}

} // namespace

namespace Format {

QString defaultCurrencySymbol()
{
    return QStringLiteral("₦");
}

QString fixed2(double value)
{
    QString text = QString::number(value, 'f', 2);
    // -0.004 rounds to "-0.00", and a zero must not carry a sign.
    if (text == QStringLiteral("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString grouped2(double value)
{
    return groupThousands(fixed2(value));
}

QString real(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Whole values below 1e21 are written in full, so 1200 gives "1200.0"; larger ones keep an
    // exponent and get no ".0".
    if (value == std::floor(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0) + QStringLiteral(".0");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString shortest(double value)
{
    if (value == 0)
        return QStringLiteral("0"); // also -0
    // Whole numbers are written out in full up to where they stop being plain to read.
    if (value == std::floor(value) && std::fabs(value) < 1e21)
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // "1e-07" -> "1e-7": the exponent's padding is not part of the shortest form.
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        // Starts after the e and its sign and stops before the last digit, so one digit remains;
        // 1e+300 is left alone because its exponent starts with 3.
        qsizetype digits = e + 2;
        while (digits < text.size() - 1 && text.at(digits) == u'0')
            text.remove(digits, 1);
    }
    return text;
}

QString money(const QString &symbol, double amount)
{
    return symbol + u' ' + fixed2(amount);
}

QString moneyJoined(const QString &symbol, double amount)
{
    const QString digits = fixed2(amount);
    // The sign moves in front of the symbol: with ₦, -5 is "-5.00" here and becomes "-₦5.00".
    if (digits.startsWith(u'-'))
        return u'-' + symbol + digits.mid(1);
    return symbol + digits;
}

QString moneyGrouped(const QString &symbol, double amount)
{
    const QString digits = grouped2(amount);
    if (digits.startsWith(u'-'))
        return u'-' + symbol + digits.mid(1);
    return symbol + digits;
}

QString moneyGroupedSpaced(const QString &symbol, double amount)
{
    const QString digits = grouped2(amount);
    if (digits.startsWith(u'-'))
        return u'-' + symbol + u' ' + digits.mid(1);
    return symbol + u' ' + digits;
}

QString moneySigned(const QString &symbol, double amount)
{
    const QString digits = fixed2(std::fabs(amount));
    // Tested on the rounded text too, so -0.004 shows as 0.00 without a sign while -150 gets one.
    const bool negative = amount < 0 && digits != QStringLiteral("0.00");
    return (negative ? QStringLiteral("-") : QString()) + symbol + u' ' + digits;
}

QString dateTime(const QDateTime &when, const char *pattern)
{
    return usEnglish().toString(when, qtPattern(pattern));
}

QString date(QDate day, const char *pattern)
{
    return usEnglish().toString(day, qtPattern(pattern));
}

} // namespace Format
