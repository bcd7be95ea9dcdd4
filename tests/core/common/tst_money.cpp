/*
 * Checks the path an amount takes: a real or a typed text becomes a whole count of minor units, is
 * added, subtracted, compared or shared out there, and goes back to a real at the end. Most of it
 * is table driven, a _data function supplying the rows for the test of the same name. The typed
 * rows also fix which texts are refused, and with which message, under two choices of thousands
 * separator and decimal mark.
 */
#include "common/money.h"
#include "common/moneyformat.h"

#include <QtTest>
#include <cmath>
#include <limits>

// Amounts in the minor unit: rounding, exact sums and comparisons, and the one reader of typed
// amounts.
class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void rounding_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("minor");

        QTest::newRow("whole") << 420.0 << 2 << qint64(42000);
        // In minor units this is 922968.875, so the nearest whole one is 922969.
        QTest::newRow("a sub-kobo total up") << 9229.68875 << 2 << qint64(922969);
        QTest::newRow("half a kobo away from zero") << 0.005 << 2 << qint64(1);
        // The double nearest to 2.675 lies slightly below it, so rounding its exact value would
        // give 267. Rounding the decimal digits it prints with gives 268.
        QTest::newRow("as it reads, not as stored") << 2.675 << 2 << qint64(268);
        QTest::newRow("a drift above") << 3.3000000000000003 << 2 << qint64(330);
        QTest::newRow("a drift below") << 3.2999999999999998 << 2 << qint64(330);
        QTest::newRow("negative half away from zero") << -0.005 << 2 << qint64(-1);
        // -40875.4 minor units goes to the nearest whole one, -40875; only a half moves away from
        // zero.
        QTest::newRow("negative down") << -408.754 << 2 << qint64(-40875);
        // The third decimal is the minor unit here: 1.0005 is 1000.5 of them, and the half goes up
        // to 1001.
        QTest::newRow("three decimals") << 1.0005 << 3 << qint64(1001);
        QTest::newRow("no decimals") << 2.5 << 0 << qint64(3);
        // Neither NaN nor infinity has a whole number of minor units; both must come out as 0.
        QTest::newRow("NaN is nothing") << std::nan("") << 2 << qint64(0);
        QTest::newRow("infinity is nothing") << std::numeric_limits<double>::infinity() << 2 << qint64(0);
    }
    void rounding()
    {
        QFETCH(double, amount);
        QFETCH(int, decimals);
        QFETCH(qint64, minor);
        QCOMPARE(Money::fromReal(amount, decimals).minor(), minor);
    }

    void backToAReal()
    {
        // The real written to records and the wire is the shortest one: 9229.69, not 9229.6887...
        QCOMPARE(QString::number(Money::round(9229.68875), 'g', 17).toDouble(), 9229.69);
        QCOMPARE(Money::fromMinor(922969).toReal(), 9229.69);
        QCOMPARE(Money::fromMinor(-40875).toReal(), -408.75);
        QCOMPARE(Money::fromMinor(5).toReal(), 0.05);
    }

    void exactSums()
    {
        // 1.1 + 2.2 is 3.3000000000000003 as reals; in kobo it is what the cashier pays.
        const Money total = Money::fromReal(1.1) + Money::fromReal(2.2);
        // 110 + 220 is exactly 330, so equality and "greater than" can be used without a
        // tolerance.
        QVERIFY(total == Money::fromReal(3.30));
        QVERIFY(!(total > Money::fromReal(3.3)));
        // 1000000 - 922969 = 77031, the change on a payment of 10000.
        QCOMPARE((Money::fromReal(10000) - Money::fromReal(9229.69)).minor(), qint64(77031));
        QVERIFY(Money::fromReal(0.01) > Money());
        QVERIFY((Money::fromReal(5) - Money::fromReal(5)).isZero());
    }

    void shares_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("minor");

        // 33.33 percent of 828000 is 275972.4, rounded to 275972; the share is itself a whole
        // number of minor units.
        QTest::newRow("a third off") << 8280.0 << 33.33 << qint64(275972);
        // 7.5 percent of 552028 is 41402.1, rounded to 41402.
        QTest::newRow("VAT") << 5520.28 << 7.5 << qint64(41402);
        QTest::newRow("all of it") << 591.25 << 100.0 << qint64(59125);
        QTest::newRow("nothing") << 591.25 << 0.0 << qint64(0);
    }
    void shares()
    {
        QFETCH(double, amount);
        QFETCH(double, rate);
        QFETCH(qint64, minor);
        QCOMPARE(Money::fromReal(amount).percent(rate).minor(), minor);
    }

    void typed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("thousands");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("minor");
        QTest::addColumn<QString>("error");

        const QString notAn = QStringLiteral("\"%1\" is not an amount.");
        QTest::newRow("exact money") << "3.30" << "," << "." << true << qint64(330) << "";
        QTest::newRow("thousands") << "1,500" << "," << "." << true << qint64(150000) << "";
        QTest::newRow("two thousand") << "2,000" << "," << "." << true << qint64(200000) << "";
        QTest::newRow("grouped with decimals") << "12,500.50" << "," << "." << true << qint64(1250050) << "";
        QTest::newRow("millions") << "1,234,567" << "," << "." << true << qint64(123456700) << "";
        QTest::newRow("ungrouped") << "12500" << "," << "." << true << qint64(1250000) << "";
        QTest::newRow("blanks around") << "  7.5 " << "," << "." << true << qint64(750) << "";
        QTest::newRow("no whole part") << ".50" << "," << "." << true << qint64(50) << "";
        QTest::newRow("empty is zero") << "" << "," << "." << true << qint64(0) << "";
        QTest::newRow("comma decimals") << "1.500,25" << "." << "," << true << qint64(150025) << "";
        // The point is the thousands separator here and "30" is no group of three, so the text is
        // refused instead of being read as 330 or as 3.30.
        QTest::newRow("comma decimals, point typed") << "3.30" << "." << "," << false << qint64(0)
                                                     << notAn.arg("3.30");
        QTest::newRow("letters") << "12a" << "," << "." << false << qint64(0) << notAn.arg("12a");
        QTest::newRow("a word") << "cash" << "," << "." << false << qint64(0) << notAn.arg("cash");
        QTest::newRow("negative") << "-5" << "," << "." << false << qint64(0) << notAn.arg("-5");
        QTest::newRow("two decimal marks") << "1.2.3" << "," << "." << false << qint64(0) << notAn.arg("1.2.3");
        // A group after a separator needs exactly three digits; otherwise "1,50", meant as one and
        // a half, could pass for 150.
        QTest::newRow("a short group") << "1,50" << "," << "." << false << qint64(0) << notAn.arg("1,50");
        // The first group may have at most three digits once separators are used, though "12500"
        // without any is accepted.
        QTest::newRow("a long first group") << "1500,000" << "," << "." << false << qint64(0)
                                            << notAn.arg("1500,000");
        QTest::newRow("a separator after the mark") << "1.500,00" << "," << "." << false << qint64(0)
                                                    << notAn.arg("1.500,00");
        // The one refused row with its own message: the text is a well-formed number, but its
        // third decimal would have to be rounded away.
        QTest::newRow("sub-kobo") << "3.305" << "," << "." << false << qint64(0) << "Enter at most 2 decimals.";
        QTest::newRow("a mark alone") << "." << "," << "." << false << qint64(0) << notAn.arg(".");
        QTest::newRow("exponent") << "1e3" << "," << "." << false << qint64(0) << notAn.arg("1e3");
        // These are digits to Unicode, and QChar::isDigit() accepts them, but an amount takes only
        // 0 to 9.
        QTest::newRow("foreign digits") << "١٢" << "," << "." << false << qint64(0) << notAn.arg("١٢");
    }
    void typed()
    {
        QFETCH(QString, text);
        QFETCH(QString, thousands);
        QFETCH(QString, decimal);
        QFETCH(bool, ok);
        const TypedAmount read = readTypedAmount(text, MoneyFormat(QStringLiteral("₦"), thousands, decimal));
        QCOMPARE(read.ok(), ok);
        // QTEST compares with the named column of the current row. The minor value of a refused
        // row and the error of an accepted one are therefore placeholders that nothing checks.
        if (ok)
            QTEST(read.amount->minor(), "minor");
        else
            QTEST(read.error, "error");
    }

    // The last argument set to false turns the "empty is zero" rule off. A single blank is used as
    // the text, so blanks alone count as empty too.
    void anEmptyFieldCanBeRequired()
    {
        const TypedAmount read = readTypedAmount(QStringLiteral(" "), MoneyFormat(), false);
        QVERIFY(!read.ok());
        QCOMPARE(read.error, QStringLiteral("Enter an amount."));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestMoney)
#include "tst_money.moc"
