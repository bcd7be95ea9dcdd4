/*
 * Checks how record types are laid out in box files: a written record must read back equal, stored
 * files must be read and rewritten to the same bytes, and hand-built records with missing,
 * repeated or mistyped fields must open or fail as expected. Small builder functions supply the
 * records, and the field lists beside them describe the same data without going through the store.
 * Boxes are opened with one registry, which initTestCase() fills before a test opens a box. A
 * value changed in a builder has to change in the matching field list and fixture file too.
 */
#include "core/store/framefixture.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordadapter.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

// How every stored record type is laid out in a box file and read back.

using Check = std::function<void(const Box &)>;
// Lets the function type be a column of test data, so each row of storedFields_data() can carry
// its own check.
Q_DECLARE_METATYPE(Check)
using Golden = std::function<void(const QString &dir, RecordRegistry *registry)>;
// Needed by storedBytesUnchanged_data() for the same reason. Because std::function hides the
// record type, rows for Product, Sale and Tax fit in one column.
Q_DECLARE_METATYPE(Golden)

namespace {

// Fixed instants (local times), so the stored bytes are the same in every time zone.
const QDateTime kWhen = QDateTime::fromMSecsSinceEpoch(1709288130123);
// The 999 ms here and the 123 ms in kWhen would expose a layout that kept whole seconds only.
const QDateTime kLater = QDateTime::fromMSecsSinceEpoch(1711908000999);

// The figures need not agree with each other: 3 times 350.25 is 1050.75, yet the line total is
// 1000.75. Storage returns each field as given and computes nothing. itemFields() must list the
// same values.
SaleItem fullItem()
{
    SaleItem i;
    i.productId = 12;
    i.quantity = 3;
    i.unitPrice = 350.25;
    i.lineTotal = 1000.75;
    i.productName = QStringLiteral("Peak Milk 400g");
    i.taxAmount = 50;
    i.taxId = 2;
    i.discountType = QStringLiteral("percentage");
    i.discountAmount = 5;
    i.variationId = 120;
    i.transactionSellLineId = 9001;
    i.unitShortName = QStringLiteral("Pcs");
    return i;
}

// Leaves the tax, discount, variation and unit members unset, to show how unset values are stored.
// 0.1 has no exact binary form, so the full double must be written for the bytes to match
// givenItemFields().
SaleItem givenItem()
{
    SaleItem i;
    i.productId = 4;
    i.quantity = 1;
    i.unitPrice = 0.1;
    i.lineTotal = 0.1;
    i.productName = QStringLiteral("Gum");
    return i;
}

// Filled by position. "front desk" and "CHQ-77" are both text, so swapping those two members of
// SalePayment would still compile; the comparison with saleFields() would then fail.
SalePayment fullPayment()
{
    return SalePayment{QStringLiteral("cheque"), 500.5, QStringLiteral("front desk"), QStringLiteral("CHQ-77"), 3};
}

// Holds one full and one sparse line, and one full and one sparse payment, so nested records are
// checked with optionals both set and unset. userId stays unset, which saleIsStoredFieldByField()
// relies on when it counts 22 fields. commissionAgentId is set although it is not stored, so tests
// that compare a sale read back clear it in the expected record.
Sale fullSale()
{
    Sale s;
    s.localId = QStringLiteral("3f2b8c1e-4d5a-4b6c-8d7e-9f0a1b2c3d4e");
    s.products = {fullItem(), givenItem()};
    s.finalTotal = 1075.5;
    s.transactionDate = kWhen;
    s.isSynced = true;
    s.serverId = 881;
    s.taxRateId = 3;
    s.taxAmount = 75.5;
    s.discountType = QStringLiteral("fixed");
    s.discountAmount = 10;
    s.shippingCharges = 10;
    s.shippingDetails = QStringLiteral("Door delivery");
    s.contactId = 1;
    s.sellingPriceGroupId = 2;
    s.payments = {fullPayment(), SalePayment{QStringLiteral("cash"), 575, {}, {}, {}}};
    s.typesOfServiceId = 4;
    s.resWaiterId = 5;
    s.isKitchenOrder = true;
    s.status = QStringLiteral("draft");
    s.paymentStatus = QStringLiteral("partial");
    s.invoiceNo = QStringLiteral("INV-0009");
    s.cashierName = QStringLiteral("Tunde Ade");
    s.commissionAgentId = 7;
    return s;
}

// Sets just the id, one line, the total and the time. The other members keep their defaults, and
// those must survive the trip as well.
Sale givenSale()
{
    Sale s;
    s.localId = QStringLiteral("0b7e2a5c-0000-4000-8000-000000000001");
    s.products = {givenItem()};
    s.finalTotal = 0.1;
    s.transactionDate = kWhen;
    return s;
}

// The status is "accepted" because a record without field 14 reads as "open"; a lost status would
// therefore show. The two dates differ so that mixing them up would show too.
Quotation fullQuotation()
{
    Quotation q;
    q.localId = QStringLiteral("9a8b7c6d-1111-4222-8333-444455556666");
    q.items = {fullItem()};
    q.finalTotal = 1000.75;
    q.transactionDate = kWhen;
    q.taxRateId = 1;
    q.taxAmount = 7.5;
    q.discountType = QStringLiteral("fixed");
    q.discountAmount = 1;
    q.shippingCharges = 2;
    q.shippingDetails = QStringLiteral("Pickup");
    q.contactId = 44;
    q.sellingPriceGroupId = 6;
    q.quotationNote = QStringLiteral("Valid for 30 days");
    q.expiryDate = kLater;
    q.status = QStringLiteral("accepted");
    return q;
}

// Prices are text, so "4,500.00" must come back with its comma. Group 2 has the price 0.0, which
// must stay distinct from having no entry at all. The currency is USD, not the NGN that a missing
// field reads as, so losing it would be noticed.
Product fullProduct()
{
    Product p;
    p.id = 77;
    p.name = QStringLiteral("Shirt - Large");
    p.sku = QStringLiteral("SH-L");
    p.type = QStringLiteral("variable");
    p.image = QStringLiteral("https://example.invalid/shirt.png");
    p.sellPrice = QStringLiteral("4,500.00");
    p.currentStock = 12.5;
    p.currency = QStringLiteral("USD");
    p.groupPrices = {{2, 0.0}, {5, 4200.0}};
    p.variationPrice = QStringLiteral("4800");
    p.variationId = 770;
    p.categoryId = 8;
    p.categoryName = QStringLiteral("Clothing");
    p.brandId = 9;
    p.brandName = QStringLiteral("Ankara");
    p.unitShortName = QStringLiteral("Pc");
    return p;
}

// Leaves prices, category, brand and unit unset. storedBytesUnchanged_data() also uses a copy of
// it with stockTracked turned off.
Product givenProduct()
{
    Product p;
    p.id = 1;
    p.name = QStringLiteral("Bread");
    p.sku = QStringLiteral("B1");
    p.type = QStringLiteral("single");
    return p;
}

// closedBy is left unset because the fixture file is compared with this record as it stands;
// everyTypeRoundTrips() sets it on a copy.
CashRegister fullRegister()
{
    CashRegister r;
    r.id = QStringLiteral("5e5e5e5e-aaaa-4bbb-8ccc-dddddddddddd");
    r.openedAt = kWhen;
    r.openingAmount = 5000;
    r.status = QStringLiteral("closed");
    r.closedAt = kLater;
    r.closingAmount = 12500.5;
    r.expectedAmount = 12600;
    r.closingNote = QStringLiteral("100 short");
    r.isSynced = true;
    return r;
}

// userId is left unset, as the fixture file expects; a sparse expense in everyTypeRoundTrips()
// covers it.
Expense fullExpense()
{
    Expense e;
    e.offlineId = QStringLiteral("e1e1e1e1-0000-4000-8000-000000000002");
    e.serverId = 31;
    e.locationId = 2;
    e.categoryId = 4;
    e.subCategoryId = 5;
    e.expenseFor = 6;
    e.finalTotal = 2150;
    e.additionalNotes = QStringLiteral("Diesel");
    e.transactionDate = kWhen;
    e.taxId = 1;
    e.taxAmount = 150;
    e.payments = {fullPayment()};
    e.isSynced = true;
    e.paymentMethod = QStringLiteral("cash");
    return e;
}

// The stored fields of fullItem() and fullSale(), written independently of the store.
fx::Fields itemFields()
{
    // The member's type decides between whole and real, not its value: the tax amount 50 is a
    // real, while the tax id 2 is a whole number.
    return {{0, fx::whole(12)}, {1, fx::whole(3)}, {2, fx::real(350.25)}, {3, fx::real(1000.75)},
            {4, fx::text(QStringLiteral("Peak Milk 400g"))}, {5, fx::real(50)}, {6, fx::whole(2)},
            {7, fx::text(QStringLiteral("percentage"))}, {8, fx::real(5)}, {9, fx::whole(120)},
            {10, fx::whole(9001)}, {11, fx::text(QStringLiteral("Pcs"))}};
}

fx::Fields givenItemFields()
{
    // An unset optional is still written, as none, so the record keeps its twelve fields 0 to 11.
    // The unset amounts in fields 5 and 8 are stored as the real 0 instead.
    return {{0, fx::whole(4)}, {1, fx::whole(1)}, {2, fx::real(0.1)}, {3, fx::real(0.1)},
            {4, fx::text(QStringLiteral("Gum"))}, {5, fx::real(0)}, {6, fx::none()}, {7, fx::none()},
            {8, fx::real(0)}, {9, fx::none()}, {10, fx::none()}, {11, fx::none()}};
}

fx::Fields saleFields()
{
    const QByteArray payment1 = fx::record(5, {{0, fx::text(QStringLiteral("cheque"))}, {1, fx::real(500.5)},
                                               {2, fx::text(QStringLiteral("front desk"))},
                                               {3, fx::text(QStringLiteral("CHQ-77"))}, {4, fx::whole(3)}});
    // The three unset members are written as none, not left out, so both payments have five
    // fields.
    const QByteArray payment2 = fx::record(5, {{0, fx::text(QStringLiteral("cash"))}, {1, fx::real(575)},
                                               {2, fx::none()}, {3, fx::none()}, {4, fx::none()}});
    // There is no field 21 because fullSale() has no user, and an unset user is left out of a sale
    // instead of being stored as none. commissionAgentId has no field at all.
    return {{0, fx::text(QStringLiteral("3f2b8c1e-4d5a-4b6c-8d7e-9f0a1b2c3d4e"))},
            {1, fx::list({fx::record(1, itemFields()), fx::record(1, givenItemFields())})},
            {2, fx::real(1075.5)},
            {3, fx::dateTime(kWhen.toMSecsSinceEpoch())},
            {4, fx::boolean(true)},
            {5, fx::whole(881)},
            {6, fx::whole(3)},
            {7, fx::real(75.5)},
            {8, fx::text(QStringLiteral("fixed"))},
            {9, fx::real(10)},
            {10, fx::real(10)},
            {11, fx::text(QStringLiteral("Door delivery"))},
            {12, fx::whole(1)},
            {13, fx::whole(2)},
            {14, fx::list({payment1, payment2})},
            {15, fx::whole(4)},
            {16, fx::whole(5)},
            {17, fx::boolean(true)},
            {18, fx::text(QStringLiteral("draft"))},
            {19, fx::text(QStringLiteral("partial"))},
            {20, fx::text(QStringLiteral("INV-0009"))},
            {22, fx::text(QStringLiteral("Tunde Ade"))}};
}

// Gives a small valid record by type id: 0 is a product, 4 a cash register, 6 a quotation and 21
// an expense. Numbers skipped here, such as 4 to 7 of the register, may be missing from a stored
// record. The currency GHS and the status "expired" differ from the defaults NGN and "open", so a
// stored value can be told from a filled-in one. An id without a case gives no fields.
fx::Fields givenFields(int typeId)
{
    switch (typeId) {
    case 0:
        return {{0, fx::whole(1)}, {1, fx::text(QStringLiteral("Bread"))}, {2, fx::text(QStringLiteral("B1"))},
                {3, fx::text(QStringLiteral("single"))}, {4, fx::none()}, {5, fx::text(QStringLiteral("300"))},
                {6, fx::real(4)}, {7, fx::text(QStringLiteral("GHS"))}, {8, fx::map({{fx::whole(2), fx::real(250)}})}};
    case 4:
        return {{0, fx::text(QStringLiteral("r1"))}, {1, fx::dateTime(0)}, {2, fx::real(100)},
                {3, fx::text(QStringLiteral("open"))}, {8, fx::boolean(true)}};
    case 6:
        return {{0, fx::text(QStringLiteral("q1"))}, {1, fx::list({})}, {2, fx::real(9)}, {3, fx::dateTime(0)},
                {14, fx::text(QStringLiteral("expired"))}};
    case 21:
        return {{0, fx::text(QStringLiteral("x1"))}, {2, fx::whole(1)}, {6, fx::real(20)}, {8, fx::dateTime(0)},
                {10, fx::real(2)}, {11, fx::list({})}, {12, fx::boolean(true)}};
    }
    return {};
}

// Contact is compared with sameFields() in place of ==. Since if constexpr discards the branch
// that does not apply, the other types need no sameFields() for this to compile.
template <class T>
bool sameRecord(const T &a, const T &b)
{
    if constexpr (std::is_same_v<T, Contact>)
        return a.sameFields(b);
    else
        return a == b;
}

// Box files written by an earlier build, one a record type, its records under keys 0, 1, ...
// They must read back as these records, and writing these records again must give the same bytes.

QByteArray fixtureBytes(const QString &file)
{
    // The source directory is compiled in, so the fixtures are read from the source tree at run
    // time and must still be there.
    return fx::readFile(QStringLiteral(BRIMTEL_SOURCE_DIR "/tests/core/records/fixtures/") + file);
}

// Builds the check for one record type, to be run later by storedBytesUnchanged(). The file name
// and records are captured by value because the check outlives this call. Records are matched to
// keys by position, the first with key 0, so their order in the list matters. A failing QVERIFY or
// QCOMPARE returns from the lambda only.
template <class T>
Golden golden(const QString &file, QList<T> records)
{
    return [file, records](const QString &dir, RecordRegistry *registry) {
        const QByteArray stored = fixtureBytes(file);
        // Stops here with the file's name, since an empty fixture would otherwise fail further
        // down with a less telling message.
        QVERIFY2(!stored.isEmpty(), qPrintable(file));
        // The box is opened on a copy, so that nothing done by opening it can alter the fixture.
        QVERIFY(fx::writeFile(dir + QStringLiteral("/read.box"), stored));
        {
            auto box = Box::open(dir, QStringLiteral("read"), registry);
            // Catches records in the file beyond the listed ones, which the loop would not look
            // at.
            QCOMPARE(box->length(), int(records.size()));
            for (int i = 0; i < records.size(); ++i) {
                const std::optional<T> back = box->template get<T>(i);
                // The optional is tested first, because sameRecord() dereferences it.
                QVERIFY2(back && sameRecord(*back, records.at(i)), qPrintable(QStringLiteral("%1 #%2").arg(file).arg(i)));
            }
        }
        {
            // The surrounding block destroys this box before its file is read below, so the
            // comparison sees a finished file.
            auto box = Box::open(dir, QStringLiteral("write"), registry);
            for (int i = 0; i < records.size(); ++i)
                box->putRecord(i, records.at(i));
        }
        // Whole files are compared, so keys and record order count as much as the fields. Hex
        // keeps a mismatch readable in the test output.
        QCOMPARE(fx::readFile(dir + QStringLiteral("/write.box")).toHex(), stored.toHex());
    };
}

} // namespace

// The tests share one directory and one registry but no box: each opens its own under a name not
// used before.
class TestRecordStorage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Boxes receive a pointer to this registry, so it has to outlive them. They are locals or
    // temporaries inside the tests, which keeps that order.
    RecordRegistry m_registry;
    // Goes into the file names, as in trip0 and trip1, so a case does not find records of an
    // earlier one in the shared directory.
    int m_boxes = 0;

    std::unique_ptr<Box> open(const QString &name)
    {
        return Box::open(m_dir.path(), name, &m_registry);
    }

    // Stores the record, reopens the box and returns what was read back.
    template <class T>
    T storedAndRead(const T &record)
    {
        const QString name = QStringLiteral("trip%1").arg(m_boxes++);
        // The box is a temporary that is destroyed at the end of this statement. The next line
        // therefore reads the record from the file, not from this box's memory.
        open(name)->putRecord(QStringLiteral("k"), record);
        return *open(name)->template get<T>(QStringLiteral("k"));
    }

    // Takes the expected record separately because some members are not stored. A failing QVERIFY2
    // returns from this helper only, so the caller goes on with its remaining cases; the label
    // tells which one failed.
    template <class T>
    void checkRoundTrip(const char *what, const T &record, T expected)
    {
        const T back = storedAndRead(record);
        QVERIFY2(sameRecord(back, expected), what);
    }

private slots:
    // Qt Test calls this once, before the other slots. The adapters have to be registered first,
    // as both writing a record and opening a box that holds one depend on them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerRecordAdapters(m_registry);
    }

    void everyTypeRoundTrips()
    {
        Sale sale = fullSale();
        Sale saleBack = sale;
        saleBack.commissionAgentId.reset(); // held in memory only
        checkRoundTrip("full sale", sale, saleBack);
        checkRoundTrip("given sale", givenSale(), givenSale());
        Sale cashiers = givenSale();
        // fullSale() has no user, so the round trip of that member depends on this case.
        cashiers.userId = 2;
        checkRoundTrip("sale with its cashier", cashiers, cashiers);
        checkRoundTrip("full item", fullItem(), fullItem());
        checkRoundTrip("given item", givenItem(), givenItem());
        checkRoundTrip("full payment", fullPayment(), fullPayment());
        const SalePayment bare{QStringLiteral("card"), 1, {}, {}, {}};
        checkRoundTrip("bare payment", bare, bare);
        checkRoundTrip("full quotation", fullQuotation(), fullQuotation());
        Quotation q;
        q.localId = QStringLiteral("q");
        q.transactionDate = kWhen;
        checkRoundTrip("given quotation", q, q);
        checkRoundTrip("full product", fullProduct(), fullProduct());
        checkRoundTrip("given product", givenProduct(), givenProduct());
        const Contact vip{9, QStringLiteral("Chidi"), QStringLiteral("CO0009"), QStringLiteral("both"), 2, 50000.0, 1200.5};
        checkRoundTrip("full contact", vip, vip);
        checkRoundTrip("walk-in contact", Contact::walkIn(), Contact::walkIn());
        checkRoundTrip("full register", fullRegister(), fullRegister());
        CashRegister closedBy = fullRegister();
        closedBy.closedBy = 2;
        checkRoundTrip("register with its closing cashier", closedBy, closedBy);
        // This local hides the member function open() for the rest of the function. The calls
        // still work because storedAndRead() uses the member from its own scope.
        CashRegister open;
        open.id = QStringLiteral("r");
        open.openedAt = kWhen;
        open.status = QStringLiteral("open");
        checkRoundTrip("open register", open, open);
        // Number and balance are text: the leading zero and the thousands comma must come back
        // unchanged.
        const PaymentAccount account{3, QStringLiteral("GTBank"), QStringLiteral("0123456789"), QStringLiteral("current"), QStringLiteral("1,000.00")};
        checkRoundTrip("full account", account, account);
        const PaymentAccount bareAccount{4, QStringLiteral("Till"), {}, {}, {}};
        checkRoundTrip("bare account", bareAccount, bareAccount);
        checkRoundTrip("full category", ExpenseCategory{5, QStringLiteral("Fuel"), 1, 2}, ExpenseCategory{5, QStringLiteral("Fuel"), 1, 2});
        checkRoundTrip("top category", ExpenseCategory{6, QStringLiteral("Rent"), 1, {}}, ExpenseCategory{6, QStringLiteral("Rent"), 1, {}});
        checkRoundTrip("full expense", fullExpense(), fullExpense());
        Expense given;
        given.offlineId = QStringLiteral("x");
        given.transactionDate = kWhen;
        checkRoundTrip("given expense", given, given);
        // Continues with the record just checked, so the two cases differ in the user alone.
        given.userId = 2;
        checkRoundTrip("expense with its cashier", given, given);
        // SaleReturn and VoidedSale have no row in storedBytesUnchanged_data(), so the cases from
        // here on show that their values survive but do not pin their bytes.
        SaleReturn back;
        back.localId = QStringLiteral("ret-1");
        back.saleLocalId = QStringLiteral("sale-1");
        back.saleServerId = 500;
        back.saleInvoiceNo = QStringLiteral("7F3A9C21");
        back.serverId = 1042;
        back.invoiceNo = QStringLiteral("CN1042");
        back.lines = {fullItem()};
        back.refundAmount = 24456.25;
        back.refundMethod = QStringLiteral("card");
        back.transactionDate = kWhen;
        back.registerId = QStringLiteral("reg-1");
        back.userId = 7;
        back.contactId = 42;
        checkRoundTrip("full return", back, back);
        SaleReturn bareReturn;
        bareReturn.localId = QStringLiteral("ret-2");
        bareReturn.transactionDate = kWhen;
        checkRoundTrip("bare return", bareReturn, bareReturn);
        const VoidedSale voided{QStringLiteral("sale-2"), QStringLiteral("INV-7"), 591.25, kWhen, QStringLiteral("reg-1"), 3};
        checkRoundTrip("full void", voided, voided);
        const VoidedSale bareVoid{QStringLiteral("sale-3"), {}, 0, kWhen, {}, {}};
        checkRoundTrip("bare void", bareVoid, bareVoid);
    }

    // Pairs each fixture file with the records it must hold, listed in key order. The sale is
    // trimmed first to what its file contains: a member the file lacks would make the read
    // comparison fail, and a cashier name would also add a field on rewriting.
    void storedBytesUnchanged_data()
    {
        QTest::addColumn<Golden>("check");
        Sale sale = fullSale();
        sale.commissionAgentId.reset(); // held in memory only
        sale.cashierName.reset();       // the files were written before sales kept it
        Product untracked = givenProduct();
        untracked.stockTracked = false;
        Quotation quotation;
        quotation.localId = QStringLiteral("q");
        quotation.transactionDate = kWhen;
        CashRegister open;
        open.id = QStringLiteral("r");
        open.openedAt = kWhen;
        open.status = QStringLiteral("open");
        Expense expense;
        expense.offlineId = QStringLiteral("x");
        expense.transactionDate = kWhen;
        QTest::newRow("product") << golden<Product>(QStringLiteral("product.box"), {fullProduct(), givenProduct(), untracked});
        QTest::newRow("sale item") << golden<SaleItem>(QStringLiteral("saleitem.box"), {fullItem(), givenItem()});
        QTest::newRow("sale") << golden<Sale>(QStringLiteral("sale.box"), {sale, givenSale()});
        QTest::newRow("contact") << golden<Contact>(QStringLiteral("contact.box"),
            {Contact{9, QStringLiteral("Chidi"), QStringLiteral("CO0009"), QStringLiteral("both"), 2, 50000.0, 1200.5}, Contact::walkIn()});
        QTest::newRow("cash register") << golden<CashRegister>(QStringLiteral("cashregister.box"), {fullRegister(), open});
        QTest::newRow("sale payment") << golden<SalePayment>(QStringLiteral("salepayment.box"),
            {fullPayment(), SalePayment{QStringLiteral("card"), 1, {}, {}, {}}});
        QTest::newRow("quotation") << golden<Quotation>(QStringLiteral("quotation.box"), {fullQuotation(), quotation});
        QTest::newRow("payment account") << golden<PaymentAccount>(QStringLiteral("paymentaccount.box"),
            {PaymentAccount{3, QStringLiteral("GTBank"), QStringLiteral("0123456789"), QStringLiteral("current"), QStringLiteral("1,000.00")},
             PaymentAccount{4, QStringLiteral("Till"), {}, {}, {}}});
        // Tax has no case in everyTypeRoundTrips(), so its reading and writing are checked by this
        // row.
        QTest::newRow("tax") << golden<Tax>(QStringLiteral("tax.box"), {Tax{2, QStringLiteral("VAT"), 7.5}, Tax{3, QStringLiteral("None"), 0}});
        QTest::newRow("expense category") << golden<ExpenseCategory>(QStringLiteral("expensecategory.box"),
            {ExpenseCategory{5, QStringLiteral("Fuel"), 1, 2}, ExpenseCategory{6, QStringLiteral("Rent"), 1, {}}});
        QTest::newRow("expense") << golden<Expense>(QStringLiteral("expense.box"), {fullExpense(), expense});
    }
    void storedBytesUnchanged()
    {
        QFETCH(Golden, check);
        // A directory for each row, because each golden check uses the same two names, read.box
        // and write.box.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        check(dir.path(), &m_registry);
    }

    // Compares the file with a frame built by hand from saleFields(). A round trip alone would
    // miss a change made to writer and reader alike; this does not.
    void saleIsStoredFieldByField()
    {
        open(QStringLiteral("layout"))->putRecord(QStringLiteral("s"), fullSale());
        const QByteArray expected = fx::frame(QStringLiteral("s"), fx::record(2, saleFields()));
        QCOMPARE(fx::readFile(m_dir.filePath(QStringLiteral("layout.box"))).toHex(), expected.toHex());
        // Count byte 22, then the fields 0 to 20 and 22 (no user) in ascending order.
        QCOMPARE(quint8(expected.at(4 + 3)), quint8(32 + 2));
        // The type byte sits at offset 7, after four leading bytes and three for the key "s". It
        // is 34, which is 32 plus the sale's type id 2, and the field count follows at offset 8.
        QCOMPARE(quint8(expected.at(4 + 3 + 1)), quint8(22));
    }

    // A row with an empty error must open and then pass its check. A row with an error must fail
    // on opening, so its empty Check is not called. Checks read the record under key 1, where
    // storedFields() puts it.
    void storedFields_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("error");
        QTest::addColumn<Check>("check");

        // A sale stored before the cashier was kept has no field 21.
        QTest::newRow("sale without 14, 17, 18, 19, 21, 22")
            << fx::record(2, fx::without(saleFields(), {14, 17, 18, 19, 21, 22})) << QString() << Check([](const Box &b) {
                   const Sale s = *b.get<Sale>(1);
                   QVERIFY(!s.cashierName);
                   QVERIFY(s.payments.isEmpty());
                   QVERIFY(!s.isKitchenOrder);
                   // fullSale() has "draft" and "partial", so "final" and "paid" can only be the
                   // defaults for the missing fields.
                   QCOMPARE(s.status, QStringLiteral("final"));
                   QCOMPARE(s.paymentStatus, QStringLiteral("paid"));
                   // Field 20 is still found although its neighbours are gone: fields are read by
                   // number, not by position.
                   QCOMPARE(s.invoiceNo, std::optional<QString>(QStringLiteral("INV-0009")));
                   QVERIFY(!s.userId); // written before sales carried their cashier
               });
        // saleFields() has no field 21, so without() removes nothing here, and the new one lands
        // after 22. The user is still found, so fields may be stored out of order.
        QTest::newRow("sale with its cashier")
            << fx::record(2, fx::without(saleFields(), {21}) + fx::Fields{{21, fx::whole(2)}}) << QString()
            << Check([](const Box &b) { QCOMPARE(b.get<Sale>(1)->userId, std::optional<qint64>(2)); });
        // A field stored as none gets the same default as a missing one, here 0 and "final".
        QTest::newRow("sale with absent defaulted fields")
            << fx::record(2, fx::without(saleFields(), {7, 18}) + fx::Fields{{7, fx::none()}, {18, fx::none()}})
            << QString() << Check([](const Box &b) {
                   QCOMPARE(b.get<Sale>(1)->taxAmount, 0.0);
                   QCOMPARE(b.get<Sale>(1)->status, QStringLiteral("final"));
               });
        QTest::newRow("sale without its sync flag") << fx::record(2, fx::without(saleFields(), {4}))
                                                    << "Sale record: required field 4 is missing." << Check();
        // Numbers 12 and 200 lie outside the item's 0 to 11. They are skipped whatever they hold,
        // so a file with extra fields still opens.
        QTest::newRow("sale item with an unknown field")
            << fx::record(1, itemFields() + fx::Fields{{12, fx::text(QStringLiteral("?"))}, {200, fx::list({fx::none()})}})
            << QString() << Check([](const Box &b) { QVERIFY(*b.get<SaleItem>(1) == fullItem()); });
        // Field 1 appears twice, first as 3 and then as 8, and the later value wins.
        QTest::newRow("sale item with a later duplicate") << fx::record(1, itemFields() + fx::Fields{{1, fx::whole(8)}})
                                                          << QString() << Check([](const Box &b) { QCOMPARE(b.get<SaleItem>(1)->quantity, 8); });
        QTest::newRow("quotation without 14") << fx::record(6, fx::without(givenFields(6), {14})) << QString()
                                              << Check([](const Box &b) { QCOMPARE(b.get<Quotation>(1)->status, QStringLiteral("open")); });
        // Field 5 is kept, which shows that defaults are filled in for the missing fields alone.
        QTest::newRow("product without 6, 7, 8") << fx::record(0, fx::without(givenFields(0), {6, 7, 8})) << QString()
                                                 << Check([](const Box &b) {
                                                        const Product p = *b.get<Product>(1);
                                                        QCOMPARE(p.currentStock, 0.0);
                                                        QCOMPARE(p.currency, QStringLiteral("NGN"));
                                                        QVERIFY(p.groupPrices.isEmpty());
                                                        QCOMPARE(p.sellPrice, std::optional<QString>(QStringLiteral("300")));
                                                    });
        QTest::newRow("product with its group prices") << fx::record(0, givenFields(0)) << QString()
                                                       << Check([](const Box &b) {
                                                              QCOMPARE(b.get<Product>(1)->groupPrices.value(2), 250.0);
                                                              QCOMPARE(b.get<Product>(1)->currency, QStringLiteral("GHS"));
                                                          });
        QTest::newRow("product without 1") << fx::record(0, fx::without(givenFields(0), {1}))
                                           << "Product record: required field 1 is missing." << Check();
        QTest::newRow("register without 8") << fx::record(4, fx::without(givenFields(4), {8})) << QString()
                                            << Check([](const Box &b) { QVERIFY(!b.get<CashRegister>(1)->isSynced); });
        QTest::newRow("register without 3") << fx::record(4, fx::without(givenFields(4), {3}))
                                            << "CashRegister record: required field 3 is missing." << Check();
        // The record holds tax 2 and a set sync flag until they are removed, so 0 and false are
        // defaults here.
        QTest::newRow("expense without 10, 11, 12") << fx::record(21, fx::without(givenFields(21), {10, 11, 12})) << QString()
                                                    << Check([](const Box &b) {
                                                           const Expense e = *b.get<Expense>(1);
                                                           QCOMPARE(e.taxAmount, 0.0);
                                                           QVERIFY(e.payments.isEmpty());
                                                           QVERIFY(!e.isSynced);
                                                       });
        // Text is not converted: "2" is refused as an id even though it reads as a number.
        QTest::newRow("contact id as text") << fx::record(3, {{0, fx::text(QStringLiteral("2"))}, {1, fx::text(QStringLiteral("A"))},
                                                              {2, fx::text(QStringLiteral("C"))}, {3, fx::text(QStringLiteral("customer"))}})
                                            << "Contact record: field 0 is not a whole number." << Check();
        // The list holds a record of type 5, a payment, where items of type 1 are expected.
        QTest::newRow("sale lines that are payments")
            << fx::record(2, fx::without(saleFields(), {1}) + fx::Fields{{1, fx::list({fx::record(5, {{0, fx::text(QStringLiteral("cash"))}, {1, fx::real(1)}})})}})
            << "Sale record: field 1 holds an element of another type." << Check();
        // The check at opening follows what each builder asks, field by field and in its order.
        QTest::newRow("sale with its sync flag absent") << fx::record(2, fx::without(saleFields(), {4}) + fx::Fields{{4, fx::none()}})
                                                        << "Sale record: field 4 is not true/false." << Check();
        // Field 2 is missing and field 5 has the wrong type. Field 2 is asked for first, so it
        // alone is reported.
        QTest::newRow("sale with two faults") << fx::record(2, fx::without(saleFields(), {5, 2}) + fx::Fields{{5, fx::text(QStringLiteral("7"))}})
                                              << "Sale record: required field 2 is missing." << Check();
        // A fault in a nested record is reported under the inner type, SaleItem, not under Sale.
        QTest::newRow("sale line without its product")
            << fx::record(2, fx::without(saleFields(), {1}) + fx::Fields{{1, fx::list({fx::record(1, fx::without(itemFields(), {0}))})}})
            << "SaleItem record: required field 0 is missing." << Check();
        QTest::newRow("product group prices keyed by text")
            << fx::record(0, fx::without(givenFields(0), {8}) + fx::Fields{{8, fx::map({{fx::text(QStringLiteral("2")), fx::real(250)}})}})
            << "Product record: field 8 is not a map of whole numbers to reals." << Check();
        // Even an empty list is refused where a map is expected.
        QTest::newRow("product group prices as a list") << fx::record(0, fx::without(givenFields(0), {8}) + fx::Fields{{8, fx::list({})}})
                                                        << "Product record: field 8 is not a map." << Check();
    }
    // Writes the frame straight to disk, so records the adapters would not write can be tested,
    // and then opens it as a normal box.
    void storedFields()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, error);
        QFETCH(Check, check);
        const QString name = QStringLiteral("fields%1").arg(m_boxes++);
        QVERIFY(fx::writeFile(m_dir.filePath(name + QStringLiteral(".box")), fx::frame(1, record)));
        try {
            auto box = open(name);
            // Ends a row that expected an error but opened, before its empty check could be
            // called.
            QVERIFY2(error.isEmpty(), "the box opened");
            check(*box);
        } catch (const AppError &e) {
            // If a row that should open throws instead, its expected text is empty, so the
            // comparison fails and prints the message.
            QCOMPARE(e.message(), error);
        }
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestRecordStorage)
#include "tst_recordstorage.moc"
