/*
 * Pins down the small rules of the record types and number helpers: cleaning text into numbers,
 * choosing a price, comparing contacts, defaults, copying, token expiry and number text. The tests
 * work on values in memory and are independent of each other. Only priceResolution also reads the
 * log, because the log line tells which price was chosen.
 */
#include "auth/authtoken.h"
#include "customers/contact.h"
#include "products/product.h"
#include "registers/cashregister.h"
#include "sales/sale.h"
#include "common/formatting.h"
#include "common/numbers.h"
#include "support/logcapture.h"

#include <QTest>

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<double>("expected");
        QTest::newRow("naira with grouping") << QStringLiteral("₦1,200.50") << false << 1200.5;
        // The minus sign is dropped like any other character that is not part of the number, so a
        // negative amount comes out positive.
        QTest::newRow("sign removed") << QStringLiteral("-3") << false << 3.0;
        // Text that still is not a number after cleaning gives 0 rather than an error.
        QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("absent") << QString() << true << 0.0;
        QTest::newRow("letters only") << QStringLiteral("N/A") << false << 0.0;
    }
    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(bool, absent);
        QFETCH(double, expected);
        // An absent value and an empty string are passed as different arguments, and both must
        // give 0.
        QCOMPARE(cleanNumber(absent ? std::nullopt : std::optional<QString>(text)), expected);
    }

    // The order is group price, then variation price, then the default price. A group price of 0
    // counts as a real price, but a variation price of 0 is passed over.
    void priceResolution()
    {
        LogCapture log;
        Product p;
        p.id = 9;
        p.sellPrice = QStringLiteral("500");
        p.groupPrices.insert(2, 0.0);
        QCOMPARE(p.getPrice(2), 0.0);
        QVERIFY(log.contains(QStringLiteral("Price Resolution: Group Price 0.0 used (Group ID: 2) for product 9")));

        p.variationPrice = QStringLiteral("0.00");
        p.sellPrice = QStringLiteral("450");
        QCOMPARE(p.getPrice(std::nullopt), 450.0);
        QVERIFY(log.contains(QStringLiteral("Price Resolution: Default Price 450.0 used for product 9")));
        p.variationPrice = QStringLiteral("480");
        // Group 7 has no price of its own, only group 2 has, so the choice moves on to the
        // variation price.
        QCOMPARE(p.getPrice(7), 480.0);
        QVERIFY(log.contains(QStringLiteral("Price Resolution: Variation Price 480.0 used for product 9")));

        Product none;
        QVERIFY(!none.isSellable());
        QCOMPARE(none.getPrice(), 0.0);
    }

    void contactsCompareById()
    {
        Contact a{2, QStringLiteral("Ada"), QStringLiteral("C2"), QStringLiteral("customer"), {}, {}, {}};
        Contact b{2, QStringLiteral("Bola"), QStringLiteral("C9"), QStringLiteral("customer"), {}, {}, {}};
        QCOMPARE(a, b);
        // Equal contacts must have equal hashes, or lookups in a QHash or QSet would miss them.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(Contact::walkIn().name, QStringLiteral("Walk-in Customer"));
        QCOMPARE(Contact::walkIn().contactId, QStringLiteral("CO0001"));
    }

    void saleDefaults()
    {
        Sale s;
        QVERIFY(!s.isSynced);
        QVERIFY(!s.serverId);
        QCOMPARE(s.status, QStringLiteral("final"));
        QCOMPARE(s.paymentStatus, QStringLiteral("paid"));
        QVERIFY(s.payments.isEmpty());
    }

    void copyWithKeepsClosingValues()
    {
        CashRegister r;
        r.status = QStringLiteral("closed");
        r.closingAmount = 100;
        r.expectedAmount = 120;
        r.closingNote = QStringLiteral("short");
        // Only the synced flag is asked to change, so the closing values must come through from
        // the original.
        const CashRegister synced = r.copyWith(true);
        QVERIFY(synced.isSynced);
        QCOMPARE(synced.status, QStringLiteral("closed"));
        QCOMPARE(synced.closingAmount, std::optional<double>(100));
        QCOMPARE(synced.closingNote, std::optional<QString>(QStringLiteral("short")));
    }

    void tokenExpiry()
    {
        AuthToken t;
        t.expiresIn = 3600;
        t.obtainedAt = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0));
        // The token runs out at 11:00:00 but already counts as expired about 30 seconds earlier:
        // still valid at 10:59:29, expired at 10:59:31.
        QVERIFY(!t.isExpired(QDateTime(QDate(2024, 5, 1), QTime(10, 59, 29))));
        QVERIFY(t.isExpired(QDateTime(QDate(2024, 5, 1), QTime(10, 59, 31))));
        t.expiresIn = 30;
        // A lifetime of 30 seconds lies wholly within that margin, so the token is expired almost
        // as soon as it is obtained.
        QVERIFY(t.isExpired(t.obtainedAt.addMSecs(1)));
    }

    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A whole number keeps one decimal, the same form the price log lines show.
        QTest::newRow("whole") << 5.0 << QStringLiteral("5.0");
        QTest::newRow("fraction") << 0.95 << QStringLiteral("0.95");
        QTest::newRow("one") << 1.0 << QStringLiteral("1.0");
        QTest::newRow("large") << 1200.5 << QStringLiteral("1200.5");
    }
    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Format::real(value), text);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestRecords)
#include "tst_records.moc"
