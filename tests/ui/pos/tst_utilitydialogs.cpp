/*
 * Checks the logic behind two small dialogs without opening a window. The calculator is fed one
 * key at a time and judged by its display alone, and the text form of its results is also tested
 * directly. The clock reads the time from a function the test supplies, so the test decides when a
 * minute passes. Its tick is called by hand in one test and left to the real timer in the other.
 */
#include "pos/calculator.h"
#include "pos/posclock.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>

// The calculator's key algorithm as one table of key sequences, and the clock's text and its
// minute change under a fixed clock.
class TestUtilityDialogs : public QObject
{
    Q_OBJECT

private slots:
    void calculatorKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("display");
        // Keys are separated by single spaces, so "00" is one key and not two presses of 0.
        auto row = [](const char *name, const QString &keys, const char *display) {
            QTest::newRow(name) << keys.split(QLatin1Char(' ')) << QString::fromUtf8(display);
        };
        row("fresh display digit replaces 0", QStringLiteral("7"), "7");
        row("digits append", QStringLiteral("1 2 3"), "123");
        row("backspace", QStringLiteral("1 2 ⌫"), "1");
        row("backspace to 0", QStringLiteral("1 2 ⌫ ⌫"), "0");
        row("backspace on 0 stays 0", QStringLiteral("⌫"), "0");
        row("division by zero", QStringLiteral("5 ÷ 0 ="), "Error");
        // Backspace treats the display as plain text, even when it shows a message.
        row("Error loses its last letter", QStringLiteral("5 ÷ 0 = ⌫"), "Erro");
        row("digit after Error starts afresh", QStringLiteral("5 ÷ 0 = 4"), "4");
        row("equals without operator", QStringLiteral("9 ="), "9");
        row("second point ignored", QStringLiteral("1 . 5 ."), "1.5");
        row("sum", QStringLiteral("2 + 3 ="), "5");
        row("digit after result starts a new number", QStringLiteral("2 + 3 = 7"), "7");
        row("point on a fresh display", QStringLiteral("."), ".");
        row("00 on a fresh display", QStringLiteral("00"), "00");
        row("00 appends", QStringLiteral("5 00"), "500");
        row("leading point times", QStringLiteral(". 5 × 2 ="), "1");
        row("whole quotient", QStringLiteral("6 ÷ 3 ="), "2");
        row("half", QStringLiteral("7 ÷ 2 ="), "3.5");
        // The sum is shown with as many digits as are needed to read back the same double, so the
        // usual rounding error of 0.1 + 0.2 stays visible.
        row("shortest round trip", QStringLiteral(". 1 + . 2 ="), "0.30000000000000004");
        row("negative result", QStringLiteral("3 - 5 ="), "-2");
        row("operator keeps display", QStringLiteral("2 + 3 +"), "3");
        // The second + does not work out 2 + 3. It takes the displayed 3 as the new operand, so
        // the result is 3 + 4 = 7 and the 2 is dropped.
        row("pending operation not worked out first", QStringLiteral("2 + 3 + 4 ="), "7");
        // A lone point is not a number, so no operation is pending and = leaves the 2 as it is.
        row("operator on a lone point keeps no operand", QStringLiteral(". + 2 ="), "2");
        // -2 × 0 is negative zero in floating point, which must be shown without its sign.
        row("no negative zero", QStringLiteral("3 - 5 = × 0 ="), "0");
        row("clear", QStringLiteral("1 2 + 3 C"), "0");
        row("clear forgets the operator", QStringLiteral("1 + C 2 ="), "2");
        // 1e200 × 1e200 overflows to infinity: shown as "Error", and the next digit starts afresh.
        const QString big = QStringLiteral("1") + QStringLiteral(" 00").repeated(100);
        // The product would be 1e400, while a double ends near 1.8e308.
        row("overflow never fails", big + QStringLiteral(" × ") + big + QStringLiteral(" ="), "Error");
        row("after an overflow", big + QStringLiteral(" × ") + big + QStringLiteral(" = 3 + 4 ="), "7");
        // A 9 followed by 22 zeros, so 9e22. Its square is close to 8.1e45, and the double nearest
        // to the product prints as 8.099999999999999e+45.
        const QString large = QStringLiteral("9") + QStringLiteral(" 00").repeated(11);
        row("large whole result in exponent form", large + QStringLiteral(" × ") + large + QStringLiteral(" ="), "8.099999999999999e+45");
    }
    void calculatorKeys()
    {
        QFETCH(QStringList, keys);
        // A new calculator for each row, so no operand or operator is left over from the row
        // before.
        Calculator calc;
        for (const QString &key : keys)
            calc.press(key);
        QTEST(calc.display(), "display");
    }

    void resultTexts()
    {
        QCOMPARE(Calculator::resultText(std::numeric_limits<double>::infinity()), QStringLiteral("Error"));
        QCOMPARE(Calculator::resultText(std::nan("")), QStringLiteral("Error"));
        QCOMPARE(Calculator::resultText(-0.0), QStringLiteral("0"));
        // Large whole numbers are still written out at this size; the exponent form seen in the
        // key table comes with much larger ones.
        QCOMPARE(Calculator::resultText(1e20), QStringLiteral("100000000000000000000"));
        QCOMPARE(Calculator::resultText(-1.25), QStringLiteral("-1.25"));
    }

    void clockShowsMinutes()
    {
        QDateTime now(QDate(2024, 3, 9), QTime(14, 5, 58));
        PosClock clock;
        // The function captures `now` by reference, so assigning to `now` later moves the clock's
        // time. Setting it also brings the text up to date and leaves the clock ticking, as the
        // next two checks show.
        clock.setClock([&] { return now; });
        QCOMPARE(clock.text(), QStringLiteral("09/03/2024 14:05"));
        QVERIFY(clock.isTicking());
        QSignalSpy changed(&clock, &PosClock::textChanged);
        // 14:05:58 becomes 14:05:59, still the same minute. The next second reaches 14:06:00 and
        // must give exactly one change.
        now = now.addSecs(1);
        clock.tick();
        QCOMPARE(changed.size(), 0); // seconds never show
        now = now.addSecs(1);
        clock.tick();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(clock.text(), QStringLiteral("09/03/2024 14:06"));
    }

    // The real timer moves the text on within a second of the minute changing.
    void clockTimerTicks()
    {
        QDateTime now(QDate(2024, 12, 31), QTime(23, 59, 59));
        PosClock clock;
        clock.setClock([&] { return now; });
        // Changed without calling tick(), so the new text can come only from the clock's own
        // timer.
        now = QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0));
        QSignalSpy changed(&clock, &PosClock::textChanged);
        // wait() runs the event loop the timer needs. 1500 ms covers a tick once a second with
        // half a second to spare.
        QVERIFY(changed.wait(1500));
        QCOMPARE(clock.text(), QStringLiteral("01/01/2025 00:00"));
    }
};

// These tests need an event loop for the timer but no window, hence the registration without a
// GUI.
BRIMTEL_REGISTER_GUILESS_TEST(TestUtilityDialogs)
#include "tst_utilitydialogs.moc"
