/*
 * Checks how a command line is read for the word multi_window, followed by a window id and a JSON
 * text. There are three outcomes: a plain start without the word, a request that is incomplete and
 * so not valid, and a valid one with its id and launch map. Text that is present but is not a JSON
 * object throws instead.
 */
#include "common/apperror.h"
#include "display/displayarguments.h"

#include <QtTest>

class TestDisplayArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("windowId");
        QTest::addColumn<QString>("launchMap");

        QTest::newRow("main mode") << QStringList{} << false << false << "" << "{}";
        QTest::newRow("word alone") << QStringList{"multi_window"} << true << false << "" << "{}";
        // The id is dropped as well when the text is missing: an incomplete request leaves both
        // members at their defaults.
        QTest::newRow("no argument text") << QStringList{"multi_window", "1"} << true << false << "" << "{}";
        // An empty text is still an argument, so the request is valid and the map is an empty
        // object.
        QTest::newRow("empty argument text") << QStringList{"multi_window", "1", ""} << true << true << "1" << "{}";
        QTest::newRow("launch map") << QStringList{"multi_window", "3", R"({"business_name":"Ada","currency":"$"})"}
                                    << true << true << "3" << R"({"business_name":"Ada","currency":"$"})";
        // The id and text are taken from right after the first multi_window, wherever it stands;
        // the second one is ignored.
        QTest::newRow("after other arguments, first word counts")
            << QStringList{"--x", "multi_window", "4", "{}", "multi_window"} << true << true << "4" << "{}";
    }

    void parse()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, requested);
        QFETCH(bool, valid);
        QFETCH(QString, windowId);
        QFETCH(QString, launchMap);

        QCOMPARE(DisplayArguments::requested(args), requested);
        const DisplayArguments parsed = DisplayArguments::parse(args);
        QCOMPARE(parsed.valid, valid);
        QCOMPARE(parsed.windowId, windowId);
        QCOMPARE(QString::fromStdString(parsed.launchMap.dump()), launchMap);
    }

    void textThatIsNotAnObjectFails_data()
    {
        // The first two rows are valid JSON of the wrong kind, the last does not parse; callers
        // get an AppError for both.
        QTest::addColumn<QString>("text");
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("string") << R"("shop")";
        QTest::newRow("broken") << "{bad";
    }

    void textThatIsNotAnObjectFails()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(AppError, DisplayArguments::parse({"multi_window", "1", text}));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestDisplayArguments)
#include "tst_displayarguments.moc"
