/*
 * Checks which closing amount goes into the request body of a closed shift: the counted cash if
 * there is a count, else the expected amount, else the opening amount.
 */
#include "support/jsoncompare.h"
#include "sync/registerupload.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<double>)

// What a closed shift tells the back office about the cash in the drawer.
class TestRegisterUpload : public QObject
{
    Q_OBJECT
private slots:
    void closingAmount_data()
    {
        QTest::addColumn<std::optional<double>>("counted");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::addColumn<double>("sent");
        // A shortage of 100 must reach the back office as counted.
        QTest::newRow("counted short") << std::optional<double>(1300) << std::optional<double>(1400) << 1300.0;
        // Zero is a count like any other: an empty drawer is sent as 0.0 and does not fall back to
        // 1400.
        QTest::newRow("counted zero") << std::optional<double>(0) << std::optional<double>(1400) << 0.0;
        QTest::newRow("no count, expected") << std::optional<double>() << std::optional<double>(1400) << 1400.0;
        // The 1000 is the opening amount that closingAmount() gives the shift.
        QTest::newRow("neither, the float") << std::optional<double>() << std::optional<double>() << 1000.0;
    }

    void closingAmount()
    {
        QFETCH(std::optional<double>, counted);
        QFETCH(std::optional<double>, expected);
        QFETCH(double, sent);
        CashRegister shift;
        shift.id = QStringLiteral("r1");
        shift.openedAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
        shift.openingAmount = 1000;
        shift.status = QStringLiteral("closed");
        shift.closedAt = QDateTime(QDate(2024, 5, 1), QTime(17, 0));
        shift.closingAmount = counted;
        shift.expectedAmount = expected;
        const Json body = RegisterUpload::body(shift, {}, 4);
        QCOMPARE(body["closing_amount"].get<double>(), sent);
        // Reading a double would also accept a whole number, so the JSON type is checked on its
        // own: 1300 must go out as 1300.0.
        QVERIFY(body["closing_amount"].is_number_float());
        // The other members keep their meaning.
        QCOMPARE(body["initial_amount"].get<double>(), 1000.0);
        QCOMPARE(body["location_id"].get<qint64>(), qint64(4));
        // A space parts date and time, with no fraction or zone.
        QCOMPARE(body["closed_at"].get<std::string>(), std::string("2024-05-01 17:00:00"));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestRegisterUpload)
#include "tst_registerupload.moc"
