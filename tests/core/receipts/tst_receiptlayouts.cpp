#include "receipts/a4invoicelayout.h"
#include "receipts/receiptfonts.h"
#include "receipts/thermalreceiptlayout.h"
#include "pdfprobe.h"
#include "receiptfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPdfDocument>
#include <QTest>

using namespace fixtures;

namespace {

// A card sale of one line of 3 at 250, with discount 50, tax 100 and shipping 100.
Sale adjustedSale()
{
    Sale s = sale();
    s.discountType = QStringLiteral("fixed");
    s.discountAmount = 50;
    s.taxAmount = 100;
    s.shippingCharges = 100;
    s.finalTotal = 1150 - 250; // 750 of lines - 50 + 100 + 100
    s.payments = {SalePayment{QStringLiteral("card"), 900, {}, {}, {}}};
    return s;
}

QByteArray render(bool thermal, const ReceiptTemplate &t)
{
    return thermal ? ThermalReceiptLayout::render(t) : A4InvoiceLayout::render(t);
}

// Lines of the layout text that start with the label, e.g. the totals rows.
QStringList rowsStartingWith(const QString &text, const QString &label)
{
    QStringList rows;
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().startsWith(label + u' '))
            rows.append(line.simplified());
    }
    return rows;
}

QImage renderPage(const QByteArray &pdf, double scale)
{
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    const QSizeF points = doc.pagePointSize(0);
    return doc.render(0, (points * scale).toSize());
}

int pixelsNear(const QImage &image, QColor colour)
{
    int count = 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (std::abs(qRed(row[x]) - colour.red()) < 12 && std::abs(qGreen(row[x]) - colour.green()) < 12
                && std::abs(qBlue(row[x]) - colour.blue()) < 12)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestReceiptLayouts : public QObject
{
    Q_OBJECT
private slots:
    void a4PageAndFonts()
    {
        // The faces come from the program's own resources, not from fonts the machine happens to have.
        const ReceiptFonts &shipped = ReceiptFonts::shipped();
        QVERIFY(QFile::exists(QStringLiteral(":/brimtel/fonts/NotoSans-Regular.ttf")));
        QVERIFY(shipped.hasFace(false, false) && shipped.hasFace(true, false) && shipped.hasFace(false, true));
        QCOMPARE(shipped.family(false, true), QStringLiteral("Noto Sans"));
        probe::PdfFile pdf(A4InvoiceLayout::render(ReceiptTemplate::forSale(adjustedSale(), business())));
        QCOMPARE(pdf.pages(), 1);
        QCOMPARE(pdf.pageSize(), QSizeF(595, 842)); // A4 portrait, whole points
        const QString fonts = pdf.fonts();
        for (const QString &face : {QStringLiteral("NotoSans-Regular"), QStringLiteral("NotoSans-Bold"),
                                    QStringLiteral("NotoSans-Italic")}) {
            const QRegularExpression embedded(face + QStringLiteral("\\s+CID TrueType\\s+\\S+\\s+yes"));
            QVERIFY2(embedded.match(fonts).hasMatch(), qPrintable(fonts));
        }
    }

    void thermalPageGrowsWithLines()
    {
        QList<SaleItem> fifty;
        for (int i = 1; i <= 50; ++i)
            fifty.append(line(QStringLiteral("Item number %1").arg(i), i, 10));
        probe::PdfFile one(ThermalReceiptLayout::render(ReceiptTemplate::forSale(sale(), business())));
        probe::PdfFile many(ThermalReceiptLayout::render(ReceiptTemplate::forSale(sale(fifty), business())));

        QCOMPARE(one.pageSize().width(), 204.0); // 72 mm
        QCOMPARE(many.pageSize().width(), 204.0);
        QCOMPARE(many.pages(), 1);
        // Each line block is a name and a row of 8 pt text, so 49 more lines add well over 49 x 20 pt.
        QVERIFY2(many.pageSize().height() > one.pageSize().height() + 49 * 20,
                 qPrintable(QStringLiteral("%1 vs %2").arg(many.pageSize().height()).arg(one.pageSize().height())));
        // Nothing cut: the last line and the footer are there, and all text ends above the bottom margin.
        const QString text = many.text();
        QVERIFY(probe::inOrder(text, {QStringLiteral("Item number 50"), QStringLiteral("50"),
                                      QStringLiteral("₦ 500.00"), QStringLiteral("Powered by Brimtel ERP")}));
        QVERIFY(many.lowestTextBottom() <= many.pageSize().height() - ThermalReceiptLayout::kMargin + 1);
        QVERIFY(many.lowestTextBottom() >= many.pageSize().height() - ThermalReceiptLayout::kMargin - 12);

        // Only the bold italic thank-you line leaves the shipped faces.
        const QString fonts = one.fonts();
        QVERIFY2(fonts.contains(QStringLiteral("NotoSans-Regular")) && fonts.contains(QStringLiteral("NotoSans-Bold")),
                 qPrintable(fonts));
        QVERIFY(!fonts.contains(QStringLiteral("NotoSans-Italic")));
        QVERIFY(!fonts.contains(QStringLiteral("NotoSans-BoldItalic")));
        if (ReceiptFonts::standardFamily() == QStringLiteral("Liberation Sans"))
            QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-BoldItalic")), qPrintable(fonts));
    }

    void textsInOrder_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<bool>("isQuotation");
        QTest::addColumn<QStringList>("flow");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("thermal sale")
            << true << false
            << QStringList{"CORNER SHOP", "12 Market Road, Ikeja", "TEL: 08012345678", "TAX INVOICE",
                           "INV #: 3F2C9A1B", "DATE: 2024-05-01 14:03:22", "CUST: 1", "ITEM", "QTY", "TOTAL",
                           "Bread", "3", "₦ 750.00", "Subtotal", "₦ 750.00", "Discount", "-₦ 50.00", "Tax",
                           "₦ 100.00", "Shipping", "₦ 100.00", "TOTAL", "₦ 900.00", "PAYMENT: CARD",
                           "THANK YOU FOR YOUR PATRONAGE!", "Powered by Brimtel ERP"}
            << QStringList{"QUOTATION", "TIN-0099"};
        QTest::newRow("thermal quotation")
            << true << true
            << QStringList{"CORNER SHOP", "QUOTATION", "INV #: 9E8D7C6B", "DATE: 2024-06-02 09:05:00", "CUST: 7",
                           "Rice 50kg", "2", "₦ 2000.00", "Subtotal", "₦ 2000.00", "TOTAL", "₦ 2000.00",
                           "PAYMENT: QUOTATION"}
            << QStringList{"TAX INVOICE", "Discount"};
        QTest::newRow("a4 sale")
            << false << false
            << QStringList{"RECEIPT", "TAX INVOICE", "CORNER SHOP", "12 Market Road, Ikeja", "Invoice #: 3F2C9A1B",
                           "Tel: 08012345678", "Date: 2024-05-01 14:03:22", "Tax ID: TIN-0099", "BILL TO:",
                           "Customer ID: 1", "DESCRIPTION", "QTY", "UNIT PRICE", "TOTAL", "Bread", "3",
                           "₦ 250.00", "₦ 750.00", "Subtotal", "₦ 750.00", "Discount", "-₦ 50.00", "Tax",
                           "₦ 100.00", "Shipping", "₦ 100.00", "TOTAL", "₦ 900.00", "Payment Method: CARD",
                           "Thank you for your business!", "Powered by Brimtel ERP"}
            << QStringList{"QUOTATION"};
        QTest::newRow("a4 quotation")
            << false << true
            << QStringList{"QUOTATION", "TAX INVOICE", "CORNER SHOP", "Invoice #: 9E8D7C6B", "Customer ID: 7",
                           "Rice 50kg", "2", "₦ 1000.00", "₦ 2000.00", "Subtotal", "TOTAL", "₦ 2000.00",
                           "Payment Method: QUOTATION"}
            << QStringList{"RECEIPT", "Discount"};
    }
    void textsInOrder()
    {
        QFETCH(bool, thermal);
        QFETCH(bool, isQuotation);
        QFETCH(QStringList, flow);
        QFETCH(QStringList, absent);
        const ReceiptTemplate t = isQuotation ? ReceiptTemplate::forQuotation(quotation(), business())
                                              : ReceiptTemplate::forSale(adjustedSale(), business());
        const QString text = probe::PdfFile(render(thermal, t)).text();
        QString missing;
        QVERIFY2(probe::inOrder(text, flow, &missing), qPrintable(missing + QStringLiteral(" not in order in:\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    void totalsRows_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("shipping");
        QTest::addColumn<QStringList>("rows");
        for (bool thermal : {true, false}) {
            const char *kind = thermal ? "thermal" : "a4";
            QTest::addRow("%s, none", kind) << thermal << 0.0 << 0.0 << 0.0 << QStringList{"Subtotal ₦ 750.00"};
            QTest::addRow("%s, discount only", kind)
                << thermal << 50.0 << 0.0 << 0.0 << QStringList{"Subtotal ₦ 750.00", "Discount -₦ 50.00"};
            QTest::addRow("%s, tax and shipping", kind) << thermal << 0.0 << 7.5 << 20.0
                                                        << QStringList{"Subtotal ₦ 750.00", "Tax ₦ 7.50",
                                                                       "Shipping ₦ 20.00"};
            // A negative adjustment is not above 0 and prints no row.
            QTest::addRow("%s, negative shipping", kind)
                << thermal << 0.0 << 0.0 << -5.0 << QStringList{"Subtotal ₦ 750.00"};
        }
    }
    void totalsRows()
    {
        QFETCH(bool, thermal);
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(double, shipping);
        QFETCH(QStringList, rows);
        Sale s = sale();
        s.discountAmount = discount;
        s.taxAmount = tax;
        s.shippingCharges = shipping;
        s.finalTotal = 750 - discount + tax + shipping;
        const QString text = probe::PdfFile(render(thermal, ReceiptTemplate::forSale(s, std::nullopt))).text();
        QStringList found;
        for (const QString &label : {QStringLiteral("Subtotal"), QStringLiteral("Discount"), QStringLiteral("Tax"),
                                     QStringLiteral("Shipping")})
            found += rowsStartingWith(text, label);
        QCOMPARE(found, rows);
        QVERIFY(!text.contains(QStringLiteral("-₦ 0.00")));
    }

    void zeroTotalIsNeverSigned()
    {
        Sale s = sale({line(QStringLiteral("Gift"), 1, 0)});
        s.finalTotal = -0.0;
        for (bool thermal : {true, false}) {
            const QString text = probe::PdfFile(render(thermal, ReceiptTemplate::forSale(s, std::nullopt))).text();
            QCOMPARE(rowsStartingWith(text, QStringLiteral("Subtotal")), QStringList{"Subtotal ₦ 0.00"});
            QVERIFY(!text.contains(QStringLiteral("-₦")));
        }
    }

    void bareLetterheadAndWalkIn_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<QStringList>("flow");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("thermal") << true << QStringList{"BRIMTEL", "TAX INVOICE", "CUST: Walking Customer"}
                                 << QStringList{"TEL:", "Ikeja"};
        QTest::newRow("a4") << false << QStringList{"RECEIPT", "BRIMTEL", "Customer ID: Walk-in Customer"}
                            << QStringList{"Tel:", "Tax ID:", "Ikeja"};
    }
    void bareLetterheadAndWalkIn()
    {
        QFETCH(bool, thermal);
        QFETCH(QStringList, flow);
        QFETCH(QStringList, absent);
        Sale s = sale();
        s.contactId.reset();
        const QString text = probe::PdfFile(render(thermal, ReceiptTemplate::forSale(s, std::nullopt))).text();
        QVERIFY2(probe::inOrder(text, flow), qPrintable(text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    void a4Colours()
    {
        // The discount reads in red and the table head is dark; without a discount there is no red.
        const QColor red(211, 47, 47);
        const QColor head(55, 71, 79);
        const QImage with = renderPage(A4InvoiceLayout::render(ReceiptTemplate::forSale(adjustedSale(), business())), 2);
        QVERIFY(pixelsNear(with, red) > 50);
        QVERIFY(pixelsNear(with, head) > 5000);
        const QImage without = renderPage(A4InvoiceLayout::render(ReceiptTemplate::forSale(sale(), business())), 2);
        QCOMPARE(pixelsNear(without, red), 0);
    }

    void longInvoiceStaysOnOnePage()
    {
        QList<SaleItem> many;
        for (int i = 1; i <= 60; ++i)
            many.append(line(QStringLiteral("Line %1").arg(i), 1, 5));
        probe::PdfFile pdf(A4InvoiceLayout::render(ReceiptTemplate::forSale(sale(many), business())));
        QCOMPARE(pdf.pages(), 1);
        QVERIFY(probe::inOrder(pdf.text(), {QStringLiteral("Line 60"), QStringLiteral("TOTAL"), QStringLiteral("₦ 300.00"),
                                            QStringLiteral("Powered by Brimtel ERP")}));
        QVERIFY(pdf.lowestTextBottom() <= 842 - 32 + 1);
    }

    void missingFacesFallBackToTheStandardSans()
    {
        const QString nowhere = QStringLiteral("/nonexistent/NotoSans-%1.ttf");
        const ReceiptFonts fonts = ReceiptFonts::load(nowhere.arg(QStringLiteral("Regular")),
                                                      nowhere.arg(QStringLiteral("Bold")),
                                                      nowhere.arg(QStringLiteral("Italic")));
        QVERIFY(!fonts.hasFace(false, false) && !fonts.hasFace(true, false) && !fonts.hasFace(false, true));
        QCOMPARE(fonts.family(true, false), ReceiptFonts::standardFamily());

        const ReceiptTemplate t = ReceiptTemplate::forSale(adjustedSale(), business());
        probe::PdfFile pdf(A4InvoiceLayout::render(t, fonts));
        QVERIFY(!pdf.fonts().contains(QStringLiteral("Noto")));
        QVERIFY(probe::inOrder(pdf.text(), {QStringLiteral("CORNER SHOP"), QStringLiteral("TOTAL"),
                                            QStringLiteral("₦ 900.00"), QStringLiteral("Thank you for your business!")}));
    }
};

BRIMTEL_REGISTER_TEST(TestReceiptLayouts)
#include "tst_receiptlayouts.moc"
