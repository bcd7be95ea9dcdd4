/*
 * Renders receipts, quotations, invoices and return receipts to PDF and reads the result back to
 * check text, order, fonts, page size and colours. The usual path is a fixture record that is
 * adjusted, turned into a ReceiptTemplate, rendered by the thermal or A4 layout and handed to the
 * PDF probe, whose text is compared with expected strings. Data rows run the same checks on both
 * layouts, with render() picking between them. Colours cannot be read as text, so they are counted
 * in a rasterised page. The test class keeps no state between tests.
 */
#include "receipts/a4invoicelayout.h"
#include "receipts/receiptfonts.h"
#include "receipts/returnreceiptlayout.h"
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
    // sale() brings the line of 750. The total and the payment are set by hand, so a changed
    // amount here means changing both, along with the rows that expect ₦ 900.00.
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
    // Both calls give PDF bytes from the same template, so a test can loop over the layout or be
    // fed it as a bool.
    return thermal ? ThermalReceiptLayout::render(t) : A4InvoiceLayout::render(t);
}

// Lines of the layout text that start with the label, e.g. the totals rows.
QStringList rowsStartingWith(const QString &text, const QString &label)
{
    QStringList rows;
    for (const QString &line : text.split(u'\n')) {
        // The space after the label makes the match a whole word, and case counts: Tax finds the
        // row "Tax ₦ 7.50" but not the heading TAX INVOICE. A line starting with "Tax ID:" would
        // match as well, so the callers pass no business. simplified() folds the column gap to one
        // space, which lets the tests compare whole rows.
        if (line.trimmed().startsWith(label + u' '))
            rows.append(line.simplified());
    }
    return rows;
}

// Rasterises the first page only. At scale 2 an A4 page of 595 x 842 points becomes 1190 x 1684
// pixels.
QImage renderPage(const QByteArray &pdf, double scale)
{
    QByteArray copy = pdf;
    // The document reads from the buffer, and the buffer from the copy, so they are declared in
    // that order and destroyed in reverse.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    const QSizeF points = doc.pagePointSize(0);
    return doc.render(0, (points * scale).toSize());
}

// Each channel may be off by up to 11, which allows for small rendering differences: a red of 211
// accepts 200 to 222.
int pixelsNear(const QImage &image, QColor colour)
{
    int count = 0;
    // In RGB32 a scan line is a plain array of QRgb, which the cast below relies on.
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
            // Matches a row of font name, type, encoding and a yes for embedded. It is not
            // anchored at the front, since an embedded subset usually carries a prefix before its
            // name.
            const QRegularExpression embedded(face + QStringLiteral("\\s+CID TrueType\\s+\\S+\\s+yes"));
            QVERIFY2(embedded.match(fonts).hasMatch(), qPrintable(fonts));
        }
    }

    void thermalPageGrowsWithLines()
    {
        // Item i is sold i times at 10, so the last line reads 50 and ₦ 500.00, which the order
        // check below looks for.
        QList<SaleItem> fifty;
        for (int i = 1; i <= 50; ++i)
            fifty.append(line(QStringLiteral("Item number %1").arg(i), i, 10));
        probe::PdfFile one(ThermalReceiptLayout::render(ReceiptTemplate::forSale(sale(), business())));
        probe::PdfFile many(ThermalReceiptLayout::render(ReceiptTemplate::forSale(sale(fifty), business())));

        QCOMPARE(one.pageSize().width(), 204.0); // 72 mm
        QCOMPARE(many.pageSize().width(), 204.0);
        // A roll has no page breaks: the page gets longer and the count stays 1.
        QCOMPARE(many.pages(), 1);
        // Each line block is a name and a row of 8 pt text, so 49 more lines add well over 49 x 20 pt.
        QVERIFY2(many.pageSize().height() > one.pageSize().height() + 49 * 20,
                 qPrintable(QStringLiteral("%1 vs %2").arg(many.pageSize().height()).arg(one.pageSize().height())));
        // Nothing cut: the last line and the footer are there, and all text ends above the bottom margin.
        const QString text = many.text();
        QVERIFY(probe::inOrder(text, {QStringLiteral("Item number 50"), QStringLiteral("50"),
                                      QStringLiteral("₦ 500.00"), QStringLiteral("Powered by Brimtel ERP")}));
        // Together the two bounds pin the page height to its content: the lowest text ends at most
        // 1 point into the bottom margin and at most 12 points above it, so text is neither cut
        // nor followed by a stretch of blank paper.
        QVERIFY(many.lowestTextBottom() <= many.pageSize().height() - ThermalReceiptLayout::kMargin + 1);
        QVERIFY(many.lowestTextBottom() >= many.pageSize().height() - ThermalReceiptLayout::kMargin - 12);

        // Only the bold italic thank-you line leaves the shipped faces.
        const QString fonts = one.fonts();
        QVERIFY2(fonts.contains(QStringLiteral("NotoSans-Regular")) && fonts.contains(QStringLiteral("NotoSans-Bold")),
                 qPrintable(fonts));
        QVERIFY(!fonts.contains(QStringLiteral("NotoSans-Italic")));
        QVERIFY(!fonts.contains(QStringLiteral("NotoSans-BoldItalic")));
        // The face that replaces it depends on the machine, so its name is checked only where the
        // standard family is known.
        if (ReceiptFonts::standardFamily() == QStringLiteral("Liberation Sans"))
            QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-BoldItalic")), qPrintable(fonts));
    }

    void textsInOrder_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<bool>("isQuotation");
        QTest::addColumn<QStringList>("flow");
        QTest::addColumn<QStringList>("absent");
        // Repeated texts are separate places on the page: the first ₦ 750.00 is the line total and
        // the second the subtotal, as the first TOTAL is the column head and the second the sum.
        // The tax id must be absent on the roll, while the A4 sale below expects it.
        QTest::newRow("thermal sale")
            << true << false
            << QStringList{"CORNER SHOP", "12 Market Road, Ikeja", "TEL: 08012345678", "TAX INVOICE",
                           "INV #: 3F2C9A1B", "DATE: 2024-05-01 14:03:22", "CUST: 1", "ITEM", "QTY", "TOTAL",
                           "Bread", "3", "₦ 750.00", "Subtotal", "₦ 750.00", "Discount", "-₦ 50.00", "Tax",
                           "₦ 100.00", "Shipping", "₦ 100.00", "TOTAL", "₦ 900.00", "PAYMENT: CARD",
                           "THANK YOU FOR YOUR PATRONAGE!", "Powered by Brimtel ERP"}
            << QStringList{"QUOTATION", "TIN-0099"};
        // Subtotal and total are both ₦ 2,000.00, so no Discount row may appear, and the sale's
        // wording must not leak into a quotation.
        QTest::newRow("thermal quotation")
            << true << true
            << QStringList{"CORNER SHOP", "QUOTATION", "QUOTE #: 9E8D7C6B", "DATE: 2024-06-02 09:05:00", "CUST: 7",
                           "Rice 50kg", "2", "₦ 2,000.00", "Subtotal", "₦ 2,000.00", "TOTAL", "₦ 2,000.00",
                           "NOTE: Valid for a week, delivery included", "PAYMENT: QUOTATION"}
            << QStringList{"TAX INVOICE", "Discount", "INV #"};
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
            << QStringList{"CORNER SHOP", "QUOTATION", "Quotation #: 9E8D7C6B", "Customer ID: 7",
                           "Rice 50kg", "2", "₦ 1,000.00", "₦ 2,000.00", "Subtotal", "TOTAL", "₦ 2,000.00",
                           "Note: Valid for a week, delivery included", "Payment Method: QUOTATION"}
            << QStringList{"RECEIPT", "Discount", "TAX INVOICE", "Invoice #"};
    }
    void textsInOrder()
    {
        QFETCH(bool, thermal);
        QFETCH(bool, isQuotation);
        QFETCH(QStringList, flow);
        QFETCH(QStringList, absent);
        Quotation q = quotation();
        q.quotationNote = QStringLiteral("Valid for a week, delivery included");
        const ReceiptTemplate t = isQuotation ? ReceiptTemplate::forQuotation(q, business())
                                              : ReceiptTemplate::forSale(adjustedSale(), business());
        const QString text = probe::PdfFile(render(thermal, t)).text();
        QString missing;
        // The probe hands back the text it could not place through missing, and the message adds
        // the full page text so a failure can be read without opening the PDF.
        QVERIFY2(probe::inOrder(text, flow, &missing), qPrintable(missing + QStringLiteral(" not in order in:\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    // The return receipt: the credit note, the sale it returns, the lines, the refund and how.
    void returnReceipt_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::newRow("roll") << true;
        QTest::newRow("A4") << false;
    }
    void returnReceipt()
    {
        QFETCH(bool, thermal);
        SaleReturn r;
        r.localId = QStringLiteral("a1b2c3d4-0000");
        r.invoiceNo = QStringLiteral("CN1042");
        r.saleInvoiceNo = QStringLiteral("7F3A9C21");
        r.transactionDate = QDateTime(QDate(2027, 1, 2), QTime(11, 5, 9));
        // Designated initialisers have to follow the order in which SaleItem declares its fields.
        // 2 x 250 gives the 500 that is refunded below.
        r.lines = {SaleItem{.productId = 1, .quantity = 2, .unitPrice = 250, .lineTotal = 500, .productName = QStringLiteral("Bread")}};
        r.refundAmount = 500;
        r.refundMethod = QStringLiteral("bank_transfer");
        // The empty Sale only serves to build a template with the shop's details; the return's own
        // data comes from r.
        const QString text = probe::PdfFile(ReturnReceiptLayout::render(r, ReceiptTemplate::forSale(Sale{}, business()), thermal)).text();
        QString missing;
        // The method bank_transfer is expected in capitals with a space for the underscore, and
        // both layouts share these texts.
        const QStringList flow{"RETURN RECEIPT", "CREDIT NOTE #: CN1042", "SALE: 7F3A9C21", "DATE: 2027-01-02 11:05:09",
                               "Bread", "2", "500.00", "REFUND", "500.00", "REFUND METHOD: BANK TRANSFER"};
        QVERIFY2(probe::inOrder(text, flow, &missing), qPrintable(missing + QStringLiteral(" not in order in:\n") + text));
        // The job is named after the credit note number, not the local id.
        QCOMPARE(ReturnReceiptLayout::jobName(r), QStringLiteral("Return_CN1042"));
    }

    void totalsRows_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("shipping");
        QTest::addColumn<QStringList>("rows");
        for (bool thermal : {true, false}) {
            // Each case runs for both layouts with the same rows, so a difference between them
            // fails under its own row name.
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
        // Kept in step with the adjustments: 750 with tax 7.5 and shipping 20 gives 777.5.
        s.finalTotal = 750 - discount + tax + shipping;
        const QString text = probe::PdfFile(render(thermal, ReceiptTemplate::forSale(s, std::nullopt))).text();
        // Collected label by label, so found follows the list of labels and not the page; the
        // order on the page is tested by textsInOrder.
        QStringList found;
        for (const QString &label : {QStringLiteral("Subtotal"), QStringLiteral("Discount"), QStringLiteral("Tax"),
                                     QStringLiteral("Shipping")})
            found += rowsStartingWith(text, label);
        QCOMPARE(found, rows);
        // A discount of 0 printed through the negative format would show up like this.
        QVERIFY(!text.contains(QStringLiteral("-₦ 0.00")));
    }

    void zeroTotalIsNeverSigned()
    {
        Sale s = sale({line(QStringLiteral("Gift"), 1, 0)});
        // -0.0 equals 0 in comparisons but carries a sign that number formatting can print, so the
        // sign has to be gone before it becomes text.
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
        // The layouts word a sale without a customer differently, Walking Customer on the roll and
        // Walk-in Customer on A4, so each row has its own text.
        QTest::newRow("thermal") << true << QStringList{"BRIMTEL", "TAX INVOICE", "CUST: Walking Customer"}
                                 << QStringList{"TEL:", "Ikeja"};
        QTest::newRow("a4") << false << QStringList{"RECEIPT", "BRIMTEL", "Walk-in Customer"}
                            << QStringList{"Tel:", "Tax ID:", "Ikeja"};
    }
    void bareLetterheadAndWalkIn()
    {
        QFETCH(bool, thermal);
        QFETCH(QStringList, flow);
        QFETCH(QStringList, absent);
        Sale s = sale();
        // With no contact and no business, the layouts must fall back to the default name and
        // leave out the phone, the tax id and the address.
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
        // Only lower bounds, since the pixel count varies with font rendering: the page has about
        // two million pixels at this scale.
        QVERIFY(pixelsNear(with, red) > 50);
        QVERIFY(pixelsNear(with, head) > 5000);
        const QImage without = renderPage(A4InvoiceLayout::render(ReceiptTemplate::forSale(sale(), business())), 2);
        // Exactly zero, so no other part of the invoice may use a colour within the tolerance of
        // this red.
        QCOMPARE(pixelsNear(without, red), 0);
    }

    // Sixty lines continue over pages at the table's own size, the head above the lines of
    // every page, the totals and footer once at the end, and each page numbered.
    void longInvoiceContinuesOnFurtherPages()
    {
        QList<SaleItem> many;
        for (int i = 1; i <= 60; ++i)
            many.append(line(QStringLiteral("Line %1").arg(i), 1, 5));
        const probe::PdfFile pdf(A4InvoiceLayout::render(ReceiptTemplate::forSale(sale(many), business())));
        // 60 rows of 30 points are 1800, more than two full pages of 842 (1684) could hold even
        // without head or margins.
        const int pages = pdf.pages();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages))); // about 25 rows of 30 points to a page
        const QString text = pdf.text();
        // A form feed ends each page's text; skipping empty parts drops the one left after the
        // last page.
        const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pageTexts.size(), pages);
        for (int p = 0; p < pages; ++p) {
            // The last page can hold just the totals, and then needs no table head.
            if (pageTexts[p].contains(QStringLiteral("Line ")))
                QVERIFY2(pageTexts[p].contains(QStringLiteral("DESCRIPTION")), qPrintable(pageTexts[p]));
            QVERIFY(pageTexts[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages)));
        }
        QVERIFY(pageTexts.first().contains(QStringLiteral("CORNER SHOP")));
        QVERIFY(!pageTexts.last().contains(QStringLiteral("CORNER SHOP")));
        QCOMPARE(text.count(QStringLiteral("Powered by Brimtel ERP")), 1);
        // 60 lines of 1 at 5 come to 300.00.
        QVERIFY(probe::inOrder(text, {QStringLiteral("Line 60"), QStringLiteral("TOTAL"), QStringLiteral("₦ 300.00"),
                                      QStringLiteral("Powered by Brimtel ERP")}));
        QVERIFY(pageTexts.last().contains(QStringLiteral("Powered by Brimtel ERP")));
        QString missing;
        QStringList every;
        for (int i = 1; i <= 60; ++i)
            every.append(QStringLiteral("Line %1 ").arg(i));
        QVERIFY2(probe::inOrder(text + u' ', every, &missing), qPrintable(missing));
        // A short one stays on one page, unnumbered.
        const probe::PdfFile one(A4InvoiceLayout::render(ReceiptTemplate::forSale(sale(), business())));
        QCOMPARE(one.pages(), 1);
        QVERIFY(!one.text().contains(QStringLiteral("Page 1")));
    }

    // What the receipt tells the customer: every payment, the cash handed over and back, who
    // bought and who sold, what is still owed, amounts grouped in thousands.
    void tellsWhatHappened_data()
    {
        QTest::addColumn<bool>("thermal");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("flow");
        QTest::addColumn<QStringList>("absent");
        for (bool thermal : {true, false}) {
            const char *layout = thermal ? "thermal" : "a4";
            // 2,470,000 tendered less the total of 2,469,135 gives 865 change. The sale has a
            // contact id, but the name replaces the Customer ID line.
            QTest::addRow("%s, cash with change", layout)
                << thermal << "cash"
                << QStringList{thermal ? "CUST: Ade Stores" : "Ade Stores", "₦ 2,469,135.00", "Cash", "₦ 2,469,135.00",
                               "Tendered", "₦ 2,470,000.00", "Change", "₦ 865.00",
                               thermal ? "PAYMENT: CASH" : "Payment Method: CASH", thermal ? "CASHIER: Tunde" : "Served by: Tunde"}
                << QStringList{"Amount Due", "AMOUNT DUE", "Customer ID"};
            QTest::addRow("%s, several payments", layout)
                << thermal << "multiple"
                << QStringList{"Cash", "₦ 1,000.00", "Card", "₦ 469,135.00", "Bank Transfer", "₦ 1,000,000.00",
                               thermal ? "PAYMENT: MULTIPLE" : "Payment Method: MULTIPLE"}
                << QStringList{"Tendered", "Change"};
            QTest::addRow("%s, credit", layout)
                << thermal << "credit"
                << QStringList{"Paid", "₦ 0.00", thermal ? "AMOUNT DUE" : "Amount Due", "₦ 2,469,135.00",
                               thermal ? "PAYMENT: CREDIT" : "Payment Method: CREDIT"}
                << QStringList{"Tendered", "PAYMENT: CASH"};
            // 2,469,135 less the 469,135 paid leaves 2,000,000 due.
            QTest::addRow("%s, part paid", layout)
                << thermal << "partial"
                << QStringList{"Cash", "₦ 469,135.00", "Paid", "₦ 469,135.00", thermal ? "AMOUNT DUE" : "Amount Due",
                               "₦ 2,000,000.00"}
                << QStringList{"Change"};
        }
    }
    void tellsWhatHappened()
    {
        QFETCH(bool, thermal);
        QFETCH(QString, kind);
        QFETCH(QStringList, flow);
        QFETCH(QStringList, absent);
        Sale s = sale({line(QStringLiteral("Generator"), 1, 2469135)});
        s.contactId = 7;
        // The third field, the cash handed over, stays unset except in the cash case; without it
        // no Tendered or Change row is expected.
        ReceiptParty party{QStringLiteral("Ade Stores"), QStringLiteral("Tunde"), std::nullopt};
        const auto pay = [](const char *method, double amount) { return SalePayment{QLatin1String(method), amount, {}, {}, {}}; };
        if (kind == QLatin1String("cash")) {
            s.payments = {pay("cash", 2469135)};
            party.cashTendered = 2470000;
        } else if (kind == QLatin1String("multiple")) {
            s.payments = {pay("cash", 1000), pay("card", 469135), pay("bank_transfer", 1000000)};
        } else if (kind == QLatin1String("credit")) {
            s.paymentStatus = QStringLiteral("due");
        } else {
            // Any other kind lands here, so a new data row needs its own branch above.
            s.payments = {pay("cash", 469135)};
            s.paymentStatus = QStringLiteral("partial");
        }
        const QString text = probe::PdfFile(render(thermal, ReceiptTemplate::forSale(s, business(), party))).text();
        QString missing;
        QVERIFY2(probe::inOrder(text, flow, &missing), qPrintable(missing + QStringLiteral(" not in order in:\n") + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    void missingFacesFallBackToTheStandardSans()
    {
        // Paths that do not exist make all three loads fail, as if the font resources were absent.
        const QString nowhere = QStringLiteral("/nonexistent/NotoSans-%1.ttf");
        const ReceiptFonts fonts = ReceiptFonts::load(nowhere.arg(QStringLiteral("Regular")),
                                                      nowhere.arg(QStringLiteral("Bold")),
                                                      nowhere.arg(QStringLiteral("Italic")));
        QVERIFY(!fonts.hasFace(false, false) && !fonts.hasFace(true, false) && !fonts.hasFace(false, true));
        QCOMPARE(fonts.family(true, false), ReceiptFonts::standardFamily());

        const ReceiptTemplate t = ReceiptTemplate::forSale(adjustedSale(), business());
        // Passing the fonts replaces the shipped faces that the one-argument calls use, so Noto
        // must be absent although other tests expect it embedded.
        probe::PdfFile pdf(A4InvoiceLayout::render(t, fonts));
        QVERIFY(!pdf.fonts().contains(QStringLiteral("Noto")));
        // The ₦ sign has to survive the fallback as well.
        QVERIFY(probe::inOrder(pdf.text(), {QStringLiteral("CORNER SHOP"), QStringLiteral("TOTAL"),
                                            QStringLiteral("₦ 900.00"), QStringLiteral("Thank you for your business!")}));
    }
};

BRIMTEL_REGISTER_TEST(TestReceiptLayouts)
#include "tst_receiptlayouts.moc"
