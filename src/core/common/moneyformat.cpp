/*
 * Turns an amount into grouped text with two decimals. The constructor settles the marks, number()
 * rounds and groups on the decimal digits of the amount instead of on the double, and text() puts
 * the symbol into what number() returns.
 */
#include "common/moneyformat.h"

#include "common/formatting.h"

#include <QLocale>
#include <cmath>

MoneyFormat::MoneyFormat() : MoneyFormat(Format::defaultCurrencySymbol(), QStringLiteral(","), QStringLiteral(".")) {}

MoneyFormat::MoneyFormat(QString symbol, QString thousandSeparator, QString decimalSeparator)
    : m_symbol(symbol.isEmpty() ? Format::defaultCurrencySymbol() : std::move(symbol)),
      m_thousands(std::move(thousandSeparator)), m_decimal(std::move(decimalSeparator))
{
    // A business that gives the same mark for both would make 1.250.00 unreadable.
    if (m_decimal.isEmpty())
        m_decimal = QStringLiteral(".");
    // Checked after an empty decimal mark is filled in, so "." with no decimal mark becomes ","
    // and ".". An empty thousand separator stays empty and leaves the digits ungrouped.
    if (m_thousands == m_decimal)
        m_thousands = m_decimal == u"," ? QStringLiteral(".") : QStringLiteral(",");
}

QString MoneyFormat::number(double amount) const
{
    if (!std::isfinite(amount))
        return QStringLiteral("0.00");
    // Rounded on the shortest decimal text of the amount, so 2.675 rounds as it reads (2.68),
    // half away from zero.
    const QString plain = QString::number(std::fabs(amount), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = plain.indexOf(u'.');
    const QString wholeText = dot < 0 ? plain : plain.left(dot);
    const QString fraction = dot < 0 ? QString() : plain.mid(dot + 1);
    QString whole;
    int cents = (fraction.leftJustified(2, u'0').left(2)).toInt();
    if (fraction.size() > 2 && fraction.at(2) >= u'5')
        ++cents;
    // Under 16 digits the whole part fits a qint64, so a carry can be added: 1.999 gives 99 cents,
    // rounds up to 100 and becomes 2.00.
    if (wholeText.size() < 16) {
        qint64 units = wholeText.toLongLong();
        if (cents == 100) {
            cents = 0;
            ++units;
        }
        whole = QString::number(units);
    } else {
        // Far beyond any till's amounts: the digits as they are.
        whole = wholeText;
        cents = qMin(cents, 99);
    }
    // Decided after rounding: -0.004 has no cents left and prints 0.00, while -0.005 prints -0.01.
    const bool negative = amount < 0 && (cents > 0 || whole != u"0");
    QString out;
    out.reserve(whole.size() + whole.size() / 3 + 4);
    if (negative)
        out.append(u'-');
    // For 1234567 a separator goes in before index 1 and index 4, where 6 and 3 digits remain.
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out.append(m_thousands);
        out.append(whole.at(i));
    }
    out.append(m_decimal);
    out.append(QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0')));
    return out;
}

QString MoneyFormat::text(double amount) const
{
    const QString digits = number(amount);
    if (digits.startsWith(u'-'))
        return u'-' + m_symbol + u' ' + digits.mid(1);
    return m_symbol + u' ' + digits;
}
