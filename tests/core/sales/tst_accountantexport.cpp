// The accountant's files for one day with a sale of every kind, read back as a spreadsheet
// would: exact rows, quoting, plain decimals, ISO dates, and ids that join the files.
#include "customers/contact.h"
#include "export/accountantexport.h"
#include "records/storedrecords.h"
#include "support/storefixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Passed as both first and last day of the period, so the export has to treat both ends as
// included.
const QDate kDay(2024, 5, 1);

// Builds a line without discount or tax, so its total is plain price times quantity.
SaleItem item(qint64 productId, const QString &name, qint64 quantity, double unitPrice)
{
    SaleItem i;
    i.productId = productId;
    i.productName = name;
    i.quantity = quantity;
    i.unitPrice = unitPrice;
    i.lineTotal = unitPrice * double(quantity);
    return i;
}

// The total and the payment status are taken as given and not derived from the items or payments.
// Each caller must keep them in step with what the expected rows say.
Sale sale(const QString &id, QTime at, QList<SaleItem> items, double total, qint64 contact, QList<SalePayment> payments,
          QString paymentStatus = QStringLiteral("paid"), QDate day = kDay)
{
    Sale s;
    s.localId = id;
    s.transactionDate = QDateTime(day, at);
    s.products = std::move(items);
    s.finalTotal = total;
    s.contactId = contact;
    s.payments = std::move(payments);
    s.paymentStatus = std::move(paymentStatus);
    return s;
}

SalePayment pay(const QString &method, double amount)
{
    return SalePayment{method, amount, {}, {}, {}};
}

// Opened without text mode, so the \r\n line ends reach the comparison unchanged. A file that
// can't be opened reads as empty and fails against the expected rows.
QString read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The data is stored and exported once, in initTestCase. Most tests then only read the written
// files, while the rounding test uses a store of its own.
class TestAccountantExport : public QObject
{
    Q_OBJECT

    StoreFixture m_store;
    QTemporaryDir m_out;
    QStringList m_written;

    QString file(const QString &name) const { return m_out.filePath(QStringLiteral("books/") + name); }

private slots:
    // Qt Test runs this once before the other slots. All records must be in the boxes before the
    // export at the end.
    void initTestCase()
    {
        // Contacts 7 and 8 are stored but contact 1 is not, and its sale is expected under
        // "Walk-in Customer". The quotes in the first name must come out doubled inside a quoted
        // field.
        Box &customers = m_store.box(BoxNames::customers);
        customers.putRecord(7, Contact{7, QStringLiteral("Ade \"Big\" Stores"), QStringLiteral("CO7"), QStringLiteral("customer"), {}, {}, {}});
        customers.putRecord(8, Contact{8, QStringLiteral("Bisi"), QStringLiteral("CO8"), QStringLiteral("customer"), {}, {}, {}});

        QList<Sale> sales;
        sales << sale(QStringLiteral("s-cash"), QTime(9, 0), {item(10, QStringLiteral("Bread"), 2, 1250)}, 2500, 1,
                      {pay(QStringLiteral("cash"), 2500)});
        // The comma in the product name forces quoting, and the large amount must be written in
        // full as 1234567.50, without an exponent or thousands separators. This is the only sale
        // marked synced, with a server id and an invoice number.
        Sale card = sale(QStringLiteral("s-card"), QTime(10, 0), {item(11, QStringLiteral("Milk, 1L"), 1, 1234567.5)},
                         1234567.5, 7, {pay(QStringLiteral("card"), 1234567.5)});
        card.isSynced = true;
        card.serverId = 501;
        card.invoiceNo = QStringLiteral("INV-0042");
        sales << card;
        // The figures agree with each other: 3 x 1000 = 3000, less 10% is 2700, plus 135 tax and
        // 200 shipping is 3035, paid as 1000 + 2035.
        Sale multi = sale(QStringLiteral("s-multi"), QTime(11, 0), {item(12, QStringLiteral("Rice"), 3, 1000)}, 3035, 7,
                          {pay(QStringLiteral("cash"), 1000), pay(QStringLiteral("card"), 2035)});
        multi.payments[1].transactionNo = QStringLiteral("T-9");
        multi.discountType = QStringLiteral("percentage");
        multi.discountAmount = 10;
        multi.taxRateId = 3;
        multi.taxAmount = 135;
        multi.shippingCharges = 200;
        // A line break inside a field must stay within quotes, or a reader would see two rows.
        multi.shippingDetails = QStringLiteral("Door\nstep");
        sales << multi;
        // With no payments, the whole 500 is due and the sale gets no row in payments.csv.
        sales << sale(QStringLiteral("s-credit"), QTime(12, 0), {item(10, QStringLiteral("Bread"), 1, 500)}, 500, 8, {},
                      QStringLiteral("due"));
        // A fixed discount: 2 x 500 = 1000, less 50 is 950. With 400 paid, 550 remains due.
        Sale partial = sale(QStringLiteral("s-partial"), QTime(13, 0), {item(10, QStringLiteral("Bread"), 2, 500)}, 950, 8,
                            {pay(QStringLiteral("cash"), 400)}, QStringLiteral("partial"));
        partial.discountType = QStringLiteral("fixed");
        partial.discountAmount = 50;
        sales << partial;
        // Outside the day by a second on either side.
        sales << sale(QStringLiteral("s-before"), QTime(23, 59, 59), {}, 1, 1, {}, QStringLiteral("due"), kDay.addDays(-1));
        sales << sale(QStringLiteral("s-after"), QTime(0, 0), {}, 1, 1, {}, QStringLiteral("due"), kDay.addDays(1));
        // Stored out of time order: the files are in time order.
        Box &box = m_store.box(BoxNames::sales);
        for (qsizetype i = sales.size() - 1; i >= 0; --i)
            box.putRecord(sales[i].localId, sales[i]);

        Expense fuel;
        fuel.offlineId = QStringLiteral("e-1");
        fuel.locationId = 1;
        fuel.categoryId = 2;
        fuel.finalTotal = 1500;
        fuel.additionalNotes = QStringLiteral("Fuel, generator");
        fuel.transactionDate = QDateTime(kDay, QTime(15, 0));
        fuel.payments = {pay(QStringLiteral("cash"), 1500)};
        // Copied from fuel and moved to the month before, so its date is what keeps it out of the
        // file.
        Expense old = fuel;
        old.offlineId = QStringLiteral("e-old");
        old.transactionDate = QDateTime(QDate(2024, 4, 1), QTime(8, 0));
        m_store.box(BoxNames::expenses).putRecord(fuel.offlineId, fuel);
        m_store.box(BoxNames::expenses).putRecord(old.offlineId, old);

        // Returns the paths of the files written, which the next test compares.
        m_written = AccountantExport::write(m_store.store(), kDay, kDay, m_out.filePath(QStringLiteral("books")));
    }

    void writesTheFourFiles()
    {
        // The list is compared in order, not just by content.
        QCOMPARE(m_written, (QStringList{file("sales.csv"), file("sale_lines.csv"), file("payments.csv"), file("expenses.csv")}));
    }

    // Each row holds a complete file, header included, so a change to any column, its position or
    // the line ends fails here.
    void filesHoldTheDay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The discount column keeps the figure as entered and discount_amount holds its value in
        // money: 10.00 percent of 3000.00 is 300.00 for s-multi, while the fixed 50.00 is the same
        // in both. A sale without a server id or tax rate leaves those fields empty, not zero.
        QTest::newRow("sales") << "sales.csv"
                               << "sale_id,invoice_no,server_id,date,status,payment_status,customer_id,customer_name,subtotal,"
                                  "discount_type,discount,discount_amount,tax_rate_id,tax,shipping,shipping_details,total,paid,"
                                  "due,line_count,synced\r\n"
                                  "s-cash,,,2024-05-01T09:00:00,final,paid,1,Walk-in Customer,2500.00,,0.00,0.00,,0.00,0.00,,"
                                  "2500.00,2500.00,0.00,1,false\r\n"
                                  "s-card,INV-0042,501,2024-05-01T10:00:00,final,paid,7,\"Ade \"\"Big\"\" Stores\",1234567.50,,"
                                  "0.00,0.00,,0.00,0.00,,1234567.50,1234567.50,0.00,1,true\r\n"
                                  "s-multi,,,2024-05-01T11:00:00,final,paid,7,\"Ade \"\"Big\"\" Stores\",3000.00,percentage,"
                                  "10.00,300.00,3,135.00,200.00,\"Door\nstep\",3035.00,3035.00,0.00,1,false\r\n"
                                  "s-credit,,,2024-05-01T12:00:00,final,due,8,Bisi,500.00,,0.00,0.00,,0.00,0.00,,500.00,0.00,"
                                  "500.00,1,false\r\n"
                                  "s-partial,,,2024-05-01T13:00:00,final,partial,8,Bisi,1000.00,fixed,50.00,50.00,,0.00,0.00,,"
                                  "950.00,400.00,550.00,1,false\r\n";
        // sale_id joins each line to its sale, and line_no starts at 1 within each sale.
        QTest::newRow("lines") << "sale_lines.csv"
                               << "sale_id,line_no,product_id,variation_id,product_name,quantity,unit,unit_price,"
                                  "line_discount_type,line_discount,line_tax,tax_id,line_total\r\n"
                                  "s-cash,1,10,,Bread,2,,1250.00,,0.00,0.00,,2500.00\r\n"
                                  "s-card,1,11,,\"Milk, 1L\",1,,1234567.50,,0.00,0.00,,1234567.50\r\n"
                                  "s-multi,1,12,,Rice,3,,1000.00,,0.00,0.00,,3000.00\r\n"
                                  "s-credit,1,10,,Bread,1,,500.00,,0.00,0.00,,500.00\r\n"
                                  "s-partial,1,10,,Bread,2,,500.00,,0.00,0.00,,1000.00\r\n";
        // Payments are numbered within their sale, so the split sale has rows 1 and 2. Each row
        // carries the date of its sale.
        QTest::newRow("payments") << "payments.csv"
                                  << "sale_id,payment_no,date,method,amount,account_id,transaction_no,note\r\n"
                                     "s-cash,1,2024-05-01T09:00:00,cash,2500.00,,,\r\n"
                                     "s-card,1,2024-05-01T10:00:00,card,1234567.50,,,\r\n"
                                     "s-multi,1,2024-05-01T11:00:00,cash,1000.00,,,\r\n"
                                     "s-multi,2,2024-05-01T11:00:00,card,2035.00,,T-9,\r\n"
                                     "s-partial,1,2024-05-01T13:00:00,cash,400.00,,,\r\n";
        QTest::newRow("expenses") << "expenses.csv"
                                  << "expense_id,server_id,date,location_id,category_id,sub_category_id,expense_for,tax_id,"
                                     "tax,total,payment_method,paid,note,synced\r\n"
                                     "e-1,,2024-05-01T15:00:00,1,2,,,,0.00,1500.00,cash,1500.00,\"Fuel, generator\",false\r\n";
    }
    void filesHoldTheDay()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(read(file(name)), expected);
    }

    // Amounts round as the terminal's money does: half away from zero on the decimal text.
    void amountsRoundLikeTheTerminal_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QByteArray>("written");
        // The nearest double to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. Rounding the decimal text gives 2.68.
        QTest::newRow("2.675") << 2.675 << QByteArray(",2.68,");
        QTest::newRow("noise") << 3.3000000000000003 << QByteArray(",3.30,");
        // An exact tie, since -0.125 has a precise binary form. Away from zero gives -0.13, where
        // rounding half to even would give -0.12.
        QTest::newRow("negative") << -0.125 << QByteArray(",-0.13,");
        QTest::newRow("whole") << 1e9 << QByteArray(",1000000000.00,");
    }
    void amountsRoundLikeTheTerminal()
    {
        QFETCH(double, price);
        // A fresh store keeps this sale apart from the exported day and leaves a single data row
        // to look at.
        StoreFixture store;
        Sale s = sale(QStringLiteral("r"), QTime(8, 0), {item(1, QStringLiteral("x"), 1, price)}, price, 1, {});
        store.box(BoxNames::sales).putRecord(s.localId, s);
        const AccountantExport::Files f =
            AccountantExport::build(store.box(BoxNames::sales), nullptr, store.box(BoxNames::expenses), kDay, kDay);
        QFETCH(QByteArray, written);
        // Element 0 is the header and element 1 the sale's line. value() gives an empty array if
        // the row is missing, so the check fails without reading out of range. The commas in the
        // expected text make it match a whole field, not part of a longer number.
        QVERIFY2(f.saleLines.split('\n').value(1).contains(written), f.saleLines.constData());
    }

    void refusesABackwardPeriod()
    {
        // The period ends a day before it starts. The refusal has to come before anything is
        // created, so the target path must not exist afterwards.
        QVERIFY_THROWS_EXCEPTION(AppError, AccountantExport::write(m_store.store(), kDay, kDay.addDays(-1), m_out.filePath("x")));
        QVERIFY(!QFile::exists(m_out.filePath("x")));
    }
};

#include "tst_accountantexport.moc"
BRIMTEL_REGISTER_TEST(TestAccountantExport)
