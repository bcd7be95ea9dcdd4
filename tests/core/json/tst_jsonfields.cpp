/*
 * Pins down the helpers that read single JSON members, convert dates and variants, and limit
 * nesting. One table sends the same value through four lenient readers, which answer with nothing
 * or 0 when they cannot use it, while the required and optional typed readers throw AppError on a
 * wrong type. The date tests cover both reading and writing. The last table runs one text through
 * decoding, printing and conversion, to show that they agree on the same depth limit.
 */
#include "common/apperror.h"
#include "net/jsonfields.h"

#include <QTest>

using namespace JsonRead;

// The shared reading rules: text form, parsed numbers, cleaning, dates and type errors.
class TestJsonFields : public QObject
{
    Q_OBJECT
private slots:
    void readers_data()
    {
        QTest::addColumn<QByteArray>("value"); // the member "v", or absent when empty
        QTest::addColumn<QString>("textForm");  // "<none>" for none
        QTest::addColumn<QString>("parsedInt");
        QTest::addColumn<double>("cleaned");
        QTest::addColumn<double>("signedClean");

        QTest::newRow("integer") << QByteArray("12") << "12" << "12" << 12.0 << 12.0;
        // JSON 12.0 is a real, so parsedInt refuses it even though its fraction is zero, and the
        // text form keeps the ".0".
        QTest::newRow("real with zero fraction") << QByteArray("12.0") << "12.0" << "<none>" << 12.0 << 12.0;
        QTest::newRow("integer text") << QByteArray("\"12\"") << "12" << "12" << 12.0 << 12.0;
        // Cleaning removes the currency sign, the space and the comma, giving 1250.5. The text
        // form stays as sent, and parsedInt does no cleaning, so it finds no integer.
        QTest::newRow("grouped naira") << QByteArray("\"\u20a6 1,250.50\"") << "\u20a6 1,250.50" << "<none>" << 1250.5 << 1250.5;
        // Two points make the value unreadable as a number, so the result is 0 and not a partial
        // 1.2.
        QTest::newRow("two points") << QByteArray("\"1.2.3\"") << "1.2.3" << "<none>" << 0.0 << 0.0;
        QTest::newRow("letters") << QByteArray("\"N/A\"") << "N/A" << "<none>" << 0.0 << 0.0;
        // cleanNum drops the minus and gives 4, while cleanSignedNum keeps it. The next row shows
        // the same for a real JSON number, so a caller that must see negative amounts needs the
        // signed form.
        QTest::newRow("negative text") << QByteArray("\"-4\"") << "-4" << "-4" << 4.0 << -4.0;
        QTest::newRow("negative number") << QByteArray("-4.5") << "-4.5" << "<none>" << 4.5 << -4.5;
        QTest::newRow("null") << QByteArray("null") << "<none>" << "<none>" << 0.0 << 0.0;
        QTest::newRow("absent") << QByteArray() << "<none>" << "<none>" << 0.0 << 0.0;
        // A boolean has a text form but counts as 0, not as 1.
        QTest::newRow("boolean") << QByteArray("true") << "true" << "<none>" << 0.0 << 0.0;
    }
    void readers()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, textForm);
        QFETCH(QString, parsedInt);
        QFETCH(double, cleaned);
        QFETCH(double, signedClean);
        // An empty column value stands for a missing member, which cannot clash with a real row
        // because empty text is not valid JSON.
        const Json object = value.isEmpty() ? Json::object() : Json::parse("{\"v\":" + value.toStdString() + "}");
        const Json *v = member(object, "v");
        // The qualifier is needed here and for parsedInt below: the fetched local variables have
        // the same names and hide the functions.
        QCOMPARE(JsonRead::textForm(v).value_or(QStringLiteral("<none>")), textForm);
        const auto parsed = JsonRead::parsedInt(v);
        QCOMPARE(parsed ? QString::number(*parsed) : QStringLiteral("<none>"), parsedInt);
        QCOMPARE(cleanNum(v), cleaned);
        QCOMPARE(cleanSignedNum(v), signedClean);
    }

    void typeErrorsNameTheMember_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("real for integer") << QByteArray(R"({"quantity": 1.5})")
                                          << R"(Expected an integer for "quantity", found a real)";
        QTest::newRow("text for integer") << QByteArray(R"({"quantity": "1"})")
                                          << R"(Expected an integer for "quantity", found a text)";
        // A missing member and a null one are both refused, but the message tells them apart as
        // "nothing" and "null".
        QTest::newRow("missing") << QByteArray(R"({})") << R"(Expected an integer for "quantity", found nothing)";
        QTest::newRow("null required") << QByteArray(R"({"quantity": null})")
                                       << R"(Expected an integer for "quantity", found null)";
    }
    void typeErrorsNameTheMember()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        // The error is caught by hand because its text is checked, which QVERIFY_THROWS_EXCEPTION
        // does not do.
        try {
            requiredInt(Json::parse(json.toStdString()), "quantity");
            // Reached only when requiredInt returns normally. Without this line a missing error
            // would pass the test.
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void optionalMembers()
    {
        const Json j = Json::parse(R"({"a": null, "b": "x", "c": 3})");
        // Null and missing both mean no value. Optional covers absence only: the last two checks
        // show that a present member of the wrong type still throws, with no conversion of 3 to
        // text.
        QVERIFY(!optionalText(j, "a"));
        QVERIFY(!optionalText(j, "missing"));
        QCOMPARE(*optionalText(j, "b"), QStringLiteral("x"));
        QCOMPARE(*optionalNumber(j, "c"), 3.0);
        QVERIFY_THROWS_EXCEPTION(AppError, optionalText(j, "c"));
        QVERIFY_THROWS_EXCEPTION(AppError, optionalInt(j, "b"));
    }

    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        // Carries 120 milliseconds. Rows whose text has no fraction subtract them again to expect
        // 14:03:09.000.
        const QDateTime t(QDate(2024, 5, 1), QTime(14, 3, 9, 120));
        QTest::newRow("own form") << "2024-05-01T14:03:09.120" << t;
        // Six digits are a fraction of a second, so 120000 has to be read as 120 milliseconds.
        QTest::newRow("microseconds") << "2024-05-01T14:03:09.120000" << t;
        QTest::newRow("no fraction") << "2024-05-01T14:03:09" << t.addMSecs(-120);
        QTest::newRow("space separator") << "2024-05-01 14:03:09" << t.addMSecs(-120);
        QTest::newRow("date only") << "2024-05-01" << QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        // The expected value is converted from UTC on the machine that runs the test, so the row
        // holds in any time zone.
        QTest::newRow("utc") << "2024-05-01T14:03:09.120Z"
                             << QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9, 120), Qt::UTC).toLocalTime();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = parseDate(text, "transaction_date");
        QCOMPARE(parsed, expected);
        // Comparing two QDateTime values compares moments, so a result left in UTC would pass the
        // line above. This check makes sure it was converted to local time.
        QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
    }

    void dateTexts()
    {
        const QDateTime t(QDate(2024, 5, 1), QTime(14, 3, 9, 120));
        QCOMPARE(isoDate(t), QStringLiteral("2024-05-01T14:03:09.120"));
        // The three millisecond digits are written even when they are zero, so the stored form has
        // a fixed length.
        QCOMPARE(isoDate(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), QStringLiteral("2024-01-02T03:04:05.000"));
        // The upload form has a space instead of the T and drops the fraction, so it cannot
        // restore the 120 milliseconds. Only isoDate is checked for a full round trip.
        QCOMPARE(uploadDateText(t), QStringLiteral("2024-05-01 14:03:09"));
        QCOMPARE(parseDate(isoDate(t), "d"), t);
        QVERIFY_THROWS_EXCEPTION(AppError, parseDate(QStringLiteral("yesterday"), "d"));
    }

    void variantsKeepNumberKinds()
    {
        const Json j = Json::parse(R"({"n": 2, "r": 2.5, "t": "x", "l": [1, null], "o": {"b": true}})");
        const Json back = fromVariant(toVariant(j));
        // An integer must not come back as 2.0, because the strict integer readers refuse reals.
        QVERIFY(back["n"].is_number_integer());
        QVERIFY(back["r"].is_number_float());
        // Members were given as n, r, t, l, o and come back sorted by key. The trip keeps kinds
        // and values but not member order.
        QCOMPARE(back.dump(), std::string(R"({"l":[1,null],"n":2,"o":{"b":true},"r":2.5,"t":"x"})"));
    }

    // Deep nesting is refused where JSON is decoded, copied, printed or converted: each of those
    // (but decoding and freeing, which the library does without recursing) recurses per level.
    void nestingIsBounded_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        auto nested = [](int depth, char open, const QByteArray &inner, char close) {
            return QByteArray(depth, open) + inner + QByteArray(depth, close);
        };
        // Each object level needs a key before its value, so the helper above, which repeats a
        // single character, cannot build this text.
        QByteArray objects;
        for (int i = 0; i < kMaxDepth + 1; ++i)
            objects += "{\"a\":";
        objects += "1" + QByteArray(kMaxDepth + 1, '}');
        QTest::newRow("arrays at the limit") << nested(kMaxDepth, '[', "1", ']') << true;
        QTest::newRow("arrays one past it") << nested(kMaxDepth + 1, '[', "1", ']') << false;
        QTest::newRow("objects one past it") << objects << false;
        // The 5000 brackets lie inside one string, and the escaped quote after them does not end
        // it. A depth count must follow quotes and backslashes to see just the one outer array.
        QTest::newRow("brackets inside a text do not count") << "[\"" + QByteArray(5000, '[') + "\\\"]\"]" << true;
        QTest::newRow("a few hundred kilobytes deep") << nested(300000, '[', "", ']') << false;
    }
    void nestingIsBounded()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        // Decoding text.
        if (accepted) {
            const Json json = parseBytes(text);
            checkDepth(json, "answer");
            // Printing has to give back the same bytes, so the accepted rows must be written
            // compactly, with no spaces between tokens.
            QCOMPARE(toText(json).toUtf8(), text);
            QVERIFY(toVariant(json).isValid());
        } else {
            QVERIFY_THROWS_EXCEPTION(AppError, parseBytes(text));
        }
        // An answer decoded with no limit (as the library does it) is refused by every use that
        // would recurse, and the answer form keeps it only as text.
        const Json unlimited = Json::parse(text.constBegin(), text.constEnd());
        // decodeAnswer does not throw on a text that is too deep but returns it as a JSON string.
        // The accepted rows hold arrays at the top, so is_string tells the two outcomes apart.
        QCOMPARE(decodeAnswer(text).is_string(), !accepted);
        if (!accepted) {
            try {
                checkDepth(unlimited, "answer");
                QFAIL("accepted");
            } catch (const AppError &e) {
                // The word "answer" is the name passed to checkDepth. The limit is spelled out
                // here, so a change of kMaxDepth must change this text as well.
                QCOMPARE(e.message(), QStringLiteral("The answer nests arrays and objects more than 64 levels deep"));
            }
            QVERIFY_THROWS_EXCEPTION(AppError, toText(unlimited));
            QVERIFY_THROWS_EXCEPTION(AppError, toVariant(unlimited));
        }
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestJsonFields)
#include "tst_jsonfields.moc"
