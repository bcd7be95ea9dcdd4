/*
 * Pins the exact texts that the Format functions and MoneyFormat produce for amounts, plain
 * numbers and dates. A slot ending in _data() fills a table, and the slot of the same name then
 * runs once per row with a fresh fetch of its columns. QTEST compares a result with the column it
 * names, so those names must match the ones added in the table. The slots share no state and can
 * run in any order.
 */
#include "common/formatting.h"
#include "common/moneyformat.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Every amount, number and date text the terminal shows or prints, in one table per kind.
class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void money_data()
    {
        QTest::addColumn<double>("amount");
        // This form keeps the minus behind the symbol, while the other four put it in front: -150
        // reads "₦ -150.00" here but "-₦150.00" when joined.
        QTest::addColumn<QString>("spaced");   // most screens, receipts
        QTest::addColumn<QString>("joined");   // history, inventory, expenses
        QTest::addColumn<QString>("grouped");  // dashboard
        QTest::addColumn<QString>("groupedSpaced"); // register closing
        QTest::addColumn<QString>("signedRow"); // totals rows

        QTest::newRow("plain") << 420.0 << "₦ 420.00" << "₦420.00" << "₦420.00" << "₦ 420.00" << "₦ 420.00";
        // From a thousand on, the two grouped columns gain commas; signedRow differs from spaced
        // only in where the minus stands.
        QTest::newRow("thousands") << 12450.0 << "₦ 12450.00" << "₦12450.00" << "₦12,450.00" << "₦ 12,450.00"
                                   << "₦ 12450.00";
        QTest::newRow("millions, rounded") << 1234567.891 << "₦ 1234567.89" << "₦1234567.89" << "₦1,234,567.89"
                                           << "₦ 1,234,567.89" << "₦ 1234567.89";
        // The double nearest to 0.005 lies slightly above it, so rounding to two decimals gives
        // 0.01.
        QTest::newRow("half a kobo up") << 0.005 << "₦ 0.01" << "₦0.01" << "₦0.01" << "₦ 0.01" << "₦ 0.01";
        QTest::newRow("zero") << 0.0 << "₦ 0.00" << "₦0.00" << "₦0.00" << "₦ 0.00" << "₦ 0.00";
        QTest::newRow("negative zero") << -0.0 << "₦ 0.00" << "₦0.00" << "₦0.00" << "₦ 0.00" << "₦ 0.00";
        QTest::newRow("a drift below zero") << -1e-9 << "₦ 0.00" << "₦0.00" << "₦0.00" << "₦ 0.00" << "₦ 0.00";
        // The sign has to be judged after rounding: -0.004 becomes 0.00, and a sign taken from the
        // raw amount would print "-₦0.00".
        QTest::newRow("rounds to zero") << -0.004 << "₦ 0.00" << "₦0.00" << "₦0.00" << "₦ 0.00" << "₦ 0.00";
        QTest::newRow("discount") << -150.0 << "₦ -150.00" << "-₦150.00" << "-₦150.00" << "-₦ 150.00"
                                  << "-₦ 150.00";
        QTest::newRow("negative thousands") << -2500.5 << "₦ -2500.50" << "-₦2500.50" << "-₦2,500.50"
                                            << "-₦ 2,500.50" << "-₦ 2500.50";
        QTest::newRow("hundred thousand") << 100000.0 << "₦ 100000.00" << "₦100000.00" << "₦100,000.00"
                                          << "₦ 100,000.00" << "₦ 100000.00";
    }
    void money()
    {
        QFETCH(double, amount);
        const QString naira = Format::defaultCurrencySymbol();
        QTEST(Format::money(naira, amount), "spaced");
        QTEST(Format::moneyJoined(naira, amount), "joined");
        QTEST(Format::moneyGrouped(naira, amount), "grouped");
        QTEST(Format::moneyGroupedSpaced(naira, amount), "groupedSpaced");
        QTEST(Format::moneySigned(naira, amount), "signedRow");
    }

    void theFallbackIsTheNaira()
    {
        QCOMPARE(Format::defaultCurrencySymbol(), QStringLiteral("₦"));
        // A symbol passed in is used as it is, and 99.9 is padded to two decimals.
        QCOMPARE(Format::moneyGrouped(QStringLiteral("$"), 99.9), QStringLiteral("$99.90"));
    }

    void realAndShortest_data()
    {
        QTest::addColumn<double>("value");
        // A whole number keeps its ".0" here and an exponent has at least two digits, so 1e-7
        // gives "1e-07"; shortest drops both.
        QTest::addColumn<QString>("real");     // the default text form of a real
        QTest::addColumn<QString>("shortest"); // reads back as the same double

        QTest::newRow("whole") << 5.0 << "5.0" << "5";
        QTest::newRow("negative whole") << -12.0 << "-12.0" << "-12";
        QTest::newRow("half") << 3.5 << "3.5" << "3.5";
        // The sum is not the double nearest to 0.3, so both forms need all 17 digits to tell the
        // two apart.
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.30000000000000004" << "0.30000000000000004";
        QTest::newRow("negative zero") << -0.0 << "0.0" << "0";
        QTest::newRow("tiny") << 1e-7 << "1e-07" << "1e-7";
        // Both forms still write 1e20 out in full, while 1e300 switches to an exponent.
        QTest::newRow("large whole") << 1e20 << "100000000000000000000.0" << "100000000000000000000";
        QTest::newRow("huge") << 1e300 << "1e+300" << "1e+300";
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << "1.7976931348623157e+308"
                                        << "1.7976931348623157e+308";
    }
    void realAndShortest()
    {
        QFETCH(double, value);
        QTEST(Format::real(value), "real");
        QTEST(Format::shortest(value), "shortest");
        bool ok = false;
        QCOMPARE(Format::shortest(value).toDouble(&ok), value);
        QVERIFY(ok);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");

        // The two times cover both halves of the day: 14:30 must become 02:30 PM in 12-hour
        // patterns and stay 14:30 in the others. The single-digit days, months and morning hour
        // show the leading zeros.
        const QDateTime afternoon(QDate(2024, 1, 5), QTime(14, 30));
        const QDateTime morning(QDate(2024, 3, 9), QTime(9, 5));
        // Day 9 and month 3 differ, so the text proves that the day comes first.
        QTest::newRow("clock") << Format::DatePattern::clock << morning << "09/03/2024 09:05";
        QTest::newRow("dashboard day") << Format::DatePattern::day << afternoon << "Jan 05, 2024";
        QTest::newRow("history") << Format::DatePattern::dayAndTime << afternoon << "Jan 05, 2024 02:30 PM";
        QTest::newRow("history, morning") << Format::DatePattern::dayAndTime << morning << "Mar 09, 2024 09:05 AM";
        QTest::newRow("suspended sale") << Format::DatePattern::shortDayAndTime << afternoon << "05 Jan, 14:30";
        QTest::newRow("register closing") << Format::DatePattern::monthDayTime << afternoon << "Jan 05, 02:30 PM";
        QTest::newRow("register dialog") << Format::DatePattern::dayMonthYearTime << afternoon
                                         << "05 Jan, 2024 14:30";
    }
    void dates()
    {
        QFETCH(QString, pattern);
        QFETCH(QDateTime, when);
        // The table holds patterns as QString but the function is given plain characters; the
        // temporary bytes live until the end of the statement, long enough for the call.
        QTEST(Format::dateTime(when, pattern.toLatin1().constData()), "text");
        // The day alone reads the same where the pattern has no time.
        if (pattern == QLatin1String(Format::DatePattern::day))
            QTEST(Format::date(when.date(), Format::DatePattern::day), "text");
    }

    // The one way screens write an amount, with the business's marks.
    void moneyFormat_data()
    {
        QTest::addColumn<QString>("thousands");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << "," << "." << 2500.0 << "₦ 2,500.00";
        QTest::newRow("server's four decimals") << "," << "." << 591.25 << "₦ 591.25";
        QTest::newRow("seven digits") << "," << "." << 2705878.41 << "₦ 2,705,878.41";
        QTest::newRow("below a thousand") << "," << "." << 420.0 << "₦ 420.00";
        QTest::newRow("zero") << "," << "." << 0.0 << "₦ 0.00";
        QTest::newRow("negative") << "," << "." << -150.0 << "-₦ 150.00";
        QTest::newRow("rounds to zero unsigned") << "," << "." << -0.004 << "₦ 0.00";
        // The double for 2.675 is slightly below it, so rounding the binary value would give 2.67.
        // The expected 2.68 follows the decimal as written, and the next row wants the same
        // distance from zero for a negative.
        QTest::newRow("half away from zero") << "," << "." << 2.675 << "₦ 2.68";
        QTest::newRow("half of a negative") << "," << "." << -2.675 << "-₦ 2.68";
        // Grouping must come after rounding: 999.995 has three digits before the point, but rounds
        // to 1000.00 and then needs a comma.
        QTest::newRow("carry into the units") << "," << "." << 999.995 << "₦ 1,000.00";
        // The marks swap roles here, so neither may be fixed in the code: 1234567.5 gives
        // "1.234.567,50".
        QTest::newRow("business marks") << "." << "," << 1234567.5 << "₦ 1.234.567,50";
        QTest::newRow("no grouping") << "" << "." << 1234567.5 << "₦ 1234567.50";
        // One mark in both roles would give "1.234.50", where the decimals cannot be told from a
        // group, so the comma and point are expected instead.
        QTest::newRow("same mark twice") << "." << "." << 1234.5 << "₦ 1,234.50";
        // A value that is not a number prints as zero, so no "nan" reaches a screen.
        QTest::newRow("not a number") << "," << "." << std::nan("") << "₦ 0.00";
    }
    void moneyFormat()
    {
        QFETCH(QString, thousands);
        QFETCH(QString, decimal);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(MoneyFormat(QStringLiteral("₦"), thousands, decimal).text(amount), text);
    }

    void moneyFormatDefaults()
    {
        // A default MoneyFormat gives the same text for 12450 as moneyGroupedSpaced does in the
        // first table.
        QCOMPARE(MoneyFormat().text(12450), QStringLiteral("₦ 12,450.00"));
        QCOMPARE(MoneyFormat(QString(), QStringLiteral(","), QStringLiteral(".")).symbol(), QStringLiteral("₦"));
        // number() groups and rounds like text() but leaves the symbol out, so the "$" given here
        // does not appear.
        QCOMPARE(MoneyFormat(QStringLiteral("$"), QStringLiteral(","), QStringLiteral(".")).number(1500), QStringLiteral("1,500.00"));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestFormatting)
#include "tst_formatting.moc"
