/*
 * Checks how a sale or quotation, with optional business details, turns into the values a receipt
 * prints, without printing or writing a file. Each test changes a fixture, builds a template
 * through forSale or forQuotation and reads its fields or computed values. The helper's job name
 * and time stamp functions are covered here too, since they are static and need no printer.
 */
#include "receipts/printerhelper.h"
#include "receipts/receipttemplate.h"
#include "receiptfixtures.h"

#include <QTest>

using namespace fixtures;

class TestReceiptTemplate : public QObject
{
    Q_OBJECT
private slots:
    void letterhead()
    {
        const ReceiptTemplate none = ReceiptTemplate::forSale(sale(), std::nullopt);
        QCOMPARE(none.businessName, QStringLiteral("BRIMTEL"));
        QCOMPARE(none.currencySymbol, QStringLiteral("₦"));
        QVERIFY(!none.businessAddress && !none.businessPhone && !none.taxNumber);

        BusinessDetails b = business();
        b.currencySymbol = QStringLiteral("$");
        b.mobile = QStringLiteral("  "); // a blank field prints no "Tel:" line
        const ReceiptTemplate held = ReceiptTemplate::forQuotation(quotation(), b);
        // The template keeps the name as it was entered. The capitals seen in the printed text are
        // not part of this value.
        QCOMPARE(held.businessName, QStringLiteral("corner shop"));
        QCOMPARE(held.currencySymbol, QStringLiteral("$"));
        QCOMPARE(held.businessAddress, QStringLiteral("12 Market Road, Ikeja"));
        QCOMPARE(held.taxNumber, QStringLiteral("TIN-0099"));
        // The blank number becomes an absent value rather than a string of spaces, so code that
        // prints it only has to ask whether it is there.
        QVERIFY(!held.businessPhone);
    }

    void paymentMethod_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<bool>("isQuotation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no payment") << QStringList{} << false << QStringLiteral("CASH");
        // With several payments only the first one is named, spelled as stored. "CASH" is the
        // fallback for a sale without payments.
        QTest::newRow("first of two") << QStringList{QStringLiteral("card"), QStringLiteral("cash")} << false
                                      << QStringLiteral("card");
        QTest::newRow("quotation") << QStringList{} << true << QStringLiteral("QUOTATION");
    }
    void paymentMethod()
    {
        QFETCH(QStringList, methods);
        QFETCH(bool, isQuotation);
        QFETCH(QString, expected);
        Sale s = sale();
        for (const QString &m : methods)
            s.payments.append(SalePayment{m, 10, {}, {}, {}});
        const ReceiptTemplate t = isQuotation ? ReceiptTemplate::forQuotation(quotation(), std::nullopt)
                                              : ReceiptTemplate::forSale(s, std::nullopt);
        QCOMPARE(t.paymentMethod, expected);
        QCOMPARE(t.isQuotation, isQuotation);
        // A quotation takes its lines from items and a sale from products, and both must arrive
        // complete and in order.
        QCOMPARE(t.items, isQuotation ? quotation().items : s.products);
    }

    void subtotal_data()
    {
        QTest::addColumn<double>("finalTotal");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("discountType");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("shipping");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<double>("discountValue");
        // The subtotal is worked back from the final total: 1150 - 100 tax - 100 shipping + 50
        // discount = 1000. The lines are worth only 200 in this test, so the result cannot have
        // been their sum.
        QTest::newRow("worked back") << 1150.0 << 100.0 << QStringLiteral("fixed") << 50.0 << 100.0 << 1000.0 << 50.0;
        QTest::newRow("no adjustments") << 750.0 << 0.0 << QString() << 0.0 << 0.0 << 750.0 << 0.0;
        // 200 of lines, 10 % off, tax 15, shipping 5: the cart's total is 200.
        QTest::newRow("percentage") << 200.0 << 15.0 << QStringLiteral("percentage") << 10.0 << 5.0 << 200.0 << 20.0;
    }
    // For the percentage row, 200 - 15 tax - 5 shipping leaves 180. That is what remains after 10
    // % off 200, so the subtotal is 200 and the discount value 20, not the stored 10.
    void subtotal()
    {
        QFETCH(double, finalTotal);
        QFETCH(double, tax);
        QFETCH(QString, discountType);
        QFETCH(double, discount);
        QFETCH(double, shipping);
        Sale s = sale({line(QStringLiteral("Tea"), 2, 100)}); // lines worth 200
        s.finalTotal = finalTotal;
        s.taxAmount = tax;
        // A row without a type leaves the field as the fixture set it, instead of storing an empty
        // string.
        if (!discountType.isEmpty())
            s.discountType = discountType;
        s.discountAmount = discount;
        s.shippingCharges = shipping;
        const ReceiptTemplate t = ReceiptTemplate::forSale(s, std::nullopt);
        // QTEST compares with the column of that name in the current row, and doubles are compared
        // with a small tolerance.
        QTEST(t.subtotal(), "subtotal");
        QTEST(t.discountValue(), "discountValue");
    }

    void dateAndIds_data()
    {
        QTest::addColumn<QString>("localId");
        QTest::addColumn<bool>("isQuotation");
        QTest::addColumn<QString>("jobName");
        QTest::addColumn<QString>("shortId");
        // Only the first eight characters of the id are used, and their case must survive.
        QTest::newRow("sale, case kept") << QStringLiteral("3F2c9a1B-5d4e-4c1a-9b7e-0a1b2c3d4e5f") << false
                                         << QStringLiteral("Receipt_3F2c9a1B") << QStringLiteral("3F2c9a1B");
        QTest::newRow("quotation") << QStringLiteral("9e8d7c6b-1111-4222-8333-444455556666") << true
                                   << QStringLiteral("Quotation_9e8d7c6b") << QStringLiteral("9e8d7c6b");
        QTest::newRow("short id kept whole") << QStringLiteral("ab12") << false << QStringLiteral("Receipt_ab12")
                                             << QStringLiteral("ab12");
        // The job name needs some word in place of the id, so it says "Unknown", while the short
        // id itself stays empty.
        QTest::newRow("no id") << QString() << false << QStringLiteral("Receipt_Unknown") << QString();
    }
    void dateAndIds()
    {
        QFETCH(QString, localId);
        QFETCH(bool, isQuotation);
        QFETCH(QString, shortId);
        Sale s = sale();
        s.localId = localId;
        Quotation q = quotation();
        q.localId = localId;
        // Gives both kinds of document the same moment, so one expected date serves every row.
        q.transactionDate = s.transactionDate;
        const ReceiptTemplate t = isQuotation ? ReceiptTemplate::forQuotation(q, std::nullopt)
                                              : ReceiptTemplate::forSale(s, std::nullopt);
        QTEST(PrinterHelper::jobName(t), "jobName");
        QCOMPARE(t.shortId().value_or(QString()), shortId);
        // 14:03:22.517 on 1 May 2024: the fraction of a second is cut, no zone is written.
        QCOMPARE(t.formattedDate(), QStringLiteral("2024-05-01 14:03:22"));
    }

    void fileTimeStamp()
    {
        const QDateTime local(QDate(2024, 5, 1), QTime(14, 3, 22));
        const auto when = std::chrono::system_clock::time_point(
            std::chrono::microseconds(local.toSecsSinceEpoch() * 1'000'000 + 517'204));
        QCOMPARE(PrinterHelper::fileTimeStamp(when), QStringLiteral("2024-05-01T14-03-22.517204"));
        // A whole second still gets six zeros, so the stamp has the same length at any moment. The
        // hyphens in the time replace the colons.
        const auto whole = std::chrono::system_clock::time_point(std::chrono::seconds(local.toSecsSinceEpoch()));
        QCOMPARE(PrinterHelper::fileTimeStamp(whole), QStringLiteral("2024-05-01T14-03-22.000000"));
    }
};

BRIMTEL_REGISTER_TEST(TestReceiptTemplate)
#include "tst_receipttemplate.moc"
