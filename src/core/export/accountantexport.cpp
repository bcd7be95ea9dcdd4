/*
 * Turns the sales and expenses of a period into four CSV tables in memory and then saves them as
 * files. The write method checks the dates, picks the boxes and hands them to build, which copies
 * out the matching records, sorts them by date and appends each row cell by cell through the small
 * append helpers. One pass over the sorted sales fills three tables together, so the sale ids and
 * the running line and payment numbers agree between them. Nothing reaches the disk until all four
 * tables are complete. Sums are made with Money rather than double, so each addend is rounded to
 * the minor unit before it is added.
 */
#include "export/accountantexport.h"

#include "common/apperror.h"
#include "common/money.h"
#include "customers/contact.h"
#include "expenses/expense.h"
#include "sales/sale.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Formats without a locale, so no grouping sign can slip into a cell. to_chars writes no
// terminator, which is why the length comes from the returned pointer; 24 bytes hold the longest
// qint64, 20 characters with its sign.
void appendInt(QByteArray &row, qint64 value)
{
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    row.append(buf, end - buf);
}

// Splits the minor units by a power of ten. With two decimals, -75 writes the sign, then 75 / 100
// = 0, then the rest 75, giving "-0.75". The sign has to be written apart, because -75 / 100 is
// plain 0 and would lose it. A currency without decimals gets no point at all.
void appendAmount(QByteArray &row, Money money)
{
    qint64 minor = money.minor();
    if (minor < 0) {
        row.append('-');
        minor = -minor;
    }
    qint64 scale = 1;
    for (int i = 0; i < money.decimals(); ++i)
        scale *= 10;
    appendInt(row, minor / scale);
    if (money.decimals() > 0) {
        row.append('.');
        // Filled from the right so that leading zeros survive: 1205 with two decimals leaves a
        // rest of 5, which becomes "05" and not "5".
        char digits[20];
        qint64 rest = minor % scale;
        for (int i = money.decimals() - 1; i >= 0; --i) {
            digits[i] = char('0' + rest % 10);
            rest /= 10;
        }
        row.append(digits, money.decimals());
    }
}

// Rounded to the currency's minor unit as every figure of the terminal is; "1234.50", "-0.75".
void appendAmount(QByteArray &row, double amount)
{
    appendAmount(row, Money::fromReal(amount));
}

// Pads to two digits, so 5 becomes "05". Expects a value from 0 to 99; of a larger one only the
// last two digits are kept.
void append2(QByteArray &row, int v)
{
    row.append(char('0' + v / 10 % 10));
    row.append(char('0' + v % 10));
}

// ISO 8601 in the terminal's local time, as the sale was stamped: 2024-05-01T14:03:22.
void appendDateTime(QByteArray &row, const QDateTime &at)
{
    if (!at.isValid())
        return;
    // An invalid stamp has already returned with nothing appended. Its cell stays empty, and the
    // separator written by the caller keeps the columns in place.
    const QDate d = at.date();
    const QTime t = at.time();
    appendInt(row, d.year());
    row.append('-');
    append2(row, d.month());
    row.append('-');
    append2(row, d.day());
    row.append('T');
    append2(row, t.hour());
    row.append(':');
    append2(row, t.minute());
    row.append(':');
    append2(row, t.second());
}

// An absent value leaves an empty cell, which keeps it apart from a real 0.
void appendOptional(QByteArray &row, const std::optional<qint64> &value)
{
    if (value)
        appendInt(row, *value);
}

// Absent and empty text both end up as an empty cell, so the file does not tell them apart.
void appendText(QByteArray &row, const std::optional<QString> &text)
{
    if (text)
        AccountantExport::appendField(row, *text);
}

void appendBool(QByteArray &row, bool value)
{
    row.append(value ? "true" : "false");
}

void sep(QByteArray &row) { row.append(','); }
// CRLF is the row end that RFC 4180 describes for CSV.
void endRow(QByteArray &row) { row.append("\r\n"); }

// Compares calendar days, not moments, so a sale stamped 23:59 on the last day still counts. A
// record without a valid date belongs to no period and is left out.
bool inPeriod(const QDateTime &at, QDate from, QDate to)
{
    const QDate day = at.date();
    return day.isValid() && day >= from && day <= to;
}

// Column names are appended as they are, without the quoting of appendField, so a name must not
// contain a comma, a quote or a line break.
QByteArray header(const char *const *names, size_t count)
{
    QByteArray row;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            sep(row);
        row.append(names[i]);
    }
    endRow(row);
    return row;
}

// Takes the count from the array type, so adding a column name needs no second edit here.
template <size_t N>
QByteArray header(const char *const (&names)[N])
{
    return header(names, N);
}

// The order of names in these four lists must match the order of the cells appended in build.
// Nothing checks this: a name added here without its cell there shifts the columns after it.
const char *const kSaleColumns[] = {"sale_id", "invoice_no", "server_id", "date", "status", "payment_status",
                                    "customer_id", "customer_name", "subtotal", "discount_type", "discount",
                                    "discount_amount", "tax_rate_id", "tax", "shipping", "shipping_details", "total",
                                    "paid", "due", "line_count", "synced"};
const char *const kLineColumns[] = {"sale_id", "line_no", "product_id", "variation_id", "product_name", "quantity",
                                    "unit", "unit_price", "line_discount_type", "line_discount", "line_tax",
                                    "tax_id", "line_total"};
const char *const kPaymentColumns[] = {"sale_id", "payment_no", "date", "method", "amount", "account_id",
                                       "transaction_no", "note"};
const char *const kExpenseColumns[] = {"expense_id", "server_id", "date", "location_id", "category_id",
                                       "sub_category_id", "expense_for", "tax_id", "tax", "total", "payment_method",
                                       "paid", "note", "synced"};

// Gathers the names once, so each sale needs one hash lookup. The walk-in contact goes in first,
// and a stored contact with the same id replaces its name. Without a customers box the walk-in is
// the only name known.
QHash<qint64, QString> customerNames(const Box *customers)
{
    QHash<qint64, QString> names;
    names.insert(Contact::walkIn().id, Contact::walkIn().name);
    if (!customers)
        return names;
    customers->forEachRecord<Contact>([&](const BoxKey &, Contact &&c) { names.insert(c.id, c.name); });
    return names;
}

// QSaveFile collects the bytes in a temporary file, and commit renames it over the target. When
// opening or writing fails, commit is not reached and a file already at the path keeps its
// content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

// Searching the UTF-8 bytes works because each byte of a multi-byte character is 0x80 or higher
// and cannot be mistaken for a comma, quote or line break. The text 6" pipe, blue is written as
// "6"" pipe, blue".
void AccountantExport::appendField(QByteArray &row, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r')) {
        row.append(utf8);
        return;
    }
    row.append('"');
    for (char c : utf8) {
        if (c == '"')
            row.append('"');
        row.append(c);
    }
    row.append('"');
}

// Does not check the dates itself: when the first day lies after the last, nothing matches and the
// tables hold just their header rows.
AccountantExport::Files AccountantExport::build(const Box &salesBox, const Box *customers, const Box &expensesBox,
                                                QDate from, QDate to)
{
    Files f;
    const QHash<qint64, QString> names = customerNames(customers);

    std::vector<Sale> sales;
    salesBox.forEachRecord<Sale>([&](const BoxKey &, Sale &&sale) {
        if (inPeriod(sale.transactionDate, from, to))
            sales.push_back(std::move(sale));
    });
    // Stable, so sales with the same stamp keep the order in which the box gave them.
    std::stable_sort(sales.begin(), sales.end(),
                     [](const Sale &a, const Sale &b) { return a.transactionDate < b.transactionDate; });

    // The headers are assigned, not appended, so they must come before the reserve calls and the
    // first row; a later assignment would throw both away.
    f.sales = header(kSaleColumns);
    f.saleLines = header(kLineColumns);
    f.payments = header(kPaymentColumns);
    // Roughly what the rows take, so the buffers grow a few times instead of many.
    f.sales.reserve(qsizetype(sales.size()) * 200);
    f.saleLines.reserve(qsizetype(sales.size()) * 150);
    f.payments.reserve(qsizetype(sales.size()) * 90);
    for (const Sale &s : sales) {
        // Sum of unit price times quantity; line discounts, line taxes and stored line totals do
        // not enter it. It serves only as the base of a percentage discount: two items at 50.00
        // with 10 percent give 100.00 and a discount of 10.00. With another type, or none, the
        // discount is taken as an amount of money.
        Money gross;
        for (const SaleItem &item : s.products)
            gross += Money::fromReal(item.unitPrice).times(double(item.quantity));
        // The order discount in money, as the cart took it.
        const Money discount = s.discountType == QStringLiteral("percentage") ? gross.percent(s.discountAmount)
                                                                              : Money::fromReal(s.discountAmount);
        const Money total = Money::fromReal(s.finalTotal);
        Money paid;
        for (const SalePayment &p : s.payments)
            paid += Money::fromReal(p.amount);
        // Worked back from the stored total, so the row adds up: subtotal less discount plus tax
        // plus shipping is the total. A total of 118.00 with tax 15.00, discount 10.00 and
        // shipping 8.00 gives 105.00.
        const Money subtotal = total - Money::fromReal(s.taxAmount) + discount - Money::fromReal(s.shippingCharges);

        QByteArray &r = f.sales;
        appendField(r, s.localId); sep(r);
        appendText(r, s.invoiceNo); sep(r);
        appendOptional(r, s.serverId); sep(r);
        appendDateTime(r, s.transactionDate); sep(r);
        appendField(r, s.status); sep(r);
        appendField(r, s.paymentStatus); sep(r);
        appendOptional(r, s.contactId); sep(r);
        // A customer who is no longer in the box keeps the id in the cell before, while the name
        // stays empty.
        if (s.contactId) {
            const auto name = names.constFind(*s.contactId);
            if (name != names.constEnd())
                appendField(r, *name);
        }
        sep(r);
        appendAmount(r, subtotal); sep(r);
        appendText(r, s.discountType); sep(r);
        // The discount as stored, through the money format: 10 percent reads "10.00" in a currency
        // with two decimals. The next cell holds what it came to in money.
        appendAmount(r, s.discountAmount); sep(r);
        appendAmount(r, discount); sep(r);
        appendOptional(r, s.taxRateId); sep(r);
        appendAmount(r, s.taxAmount); sep(r);
        appendAmount(r, s.shippingCharges); sep(r);
        appendText(r, s.shippingDetails); sep(r);
        appendAmount(r, total); sep(r);
        appendAmount(r, paid); sep(r);
        // Overpayment does not show as a negative debt: a total of 50.00 with 60.00 paid gives
        // 0.00 due.
        appendAmount(r, Money::max(total - paid, Money())); sep(r);
        appendInt(r, s.products.size()); sep(r);
        appendBool(r, s.isSynced);
        endRow(r);
        ++f.saleCount;

        // Starts again for each sale, so a line is identified by sale_id and line_no together.
        // Payments are numbered the same way.
        int lineNo = 0;
        for (const SaleItem &item : s.products) {
            QByteArray &l = f.saleLines;
            appendField(l, s.localId); sep(l);
            appendInt(l, ++lineNo); sep(l);
            appendInt(l, item.productId); sep(l);
            appendOptional(l, item.variationId); sep(l);
            appendField(l, item.productName); sep(l);
            appendInt(l, item.quantity); sep(l);
            appendText(l, item.unitShortName); sep(l);
            appendAmount(l, item.unitPrice); sep(l);
            appendText(l, item.discountType); sep(l);
            appendAmount(l, item.discountAmount); sep(l);
            appendAmount(l, item.taxAmount); sep(l);
            appendOptional(l, item.taxId); sep(l);
            appendAmount(l, item.lineTotal);
            endRow(l);
            ++f.lineCount;
        }
        int paymentNo = 0;
        for (const SalePayment &p : s.payments) {
            QByteArray &pr = f.payments;
            appendField(pr, s.localId); sep(pr);
            appendInt(pr, ++paymentNo); sep(pr);
            // Payment rows carry the date of their sale.
            appendDateTime(pr, s.transactionDate); sep(pr);
            appendField(pr, p.method); sep(pr);
            appendAmount(pr, p.amount); sep(pr);
            appendOptional(pr, p.accountId); sep(pr);
            appendText(pr, p.transactionNo); sep(pr);
            appendText(pr, p.note);
            endRow(pr);
            ++f.paymentCount;
        }
    }

    std::vector<Expense> expenses;
    expensesBox.forEachRecord<Expense>([&](const BoxKey &, Expense &&e) {
        if (inPeriod(e.transactionDate, from, to))
            expenses.push_back(std::move(e));
    });
    std::stable_sort(expenses.begin(), expenses.end(),
                     [](const Expense &a, const Expense &b) { return a.transactionDate < b.transactionDate; });
    f.expenses = header(kExpenseColumns);
    for (const Expense &e : expenses) {
        // Sums all payments but lists each method once, in order of first use: cash, card, cash
        // gives "cash+card".
        Money paid;
        QStringList methods;
        for (const SalePayment &p : e.payments) {
            paid += Money::fromReal(p.amount);
            if (!methods.contains(p.method))
                methods.append(p.method);
        }
        // The method stored on the expense itself counts only when its payments named none.
        if (methods.isEmpty() && e.paymentMethod)
            methods.append(*e.paymentMethod);
        QByteArray &r = f.expenses;
        appendField(r, e.offlineId); sep(r);
        appendOptional(r, e.serverId); sep(r);
        appendDateTime(r, e.transactionDate); sep(r);
        // The location is a plain number here, so zero or less stands for none and leaves the cell
        // empty.
        if (e.locationId > 0)
            appendInt(r, e.locationId);
        sep(r);
        appendOptional(r, e.categoryId); sep(r);
        appendOptional(r, e.subCategoryId); sep(r);
        appendOptional(r, e.expenseFor); sep(r);
        appendOptional(r, e.taxId); sep(r);
        appendAmount(r, e.taxAmount); sep(r);
        appendAmount(r, e.finalTotal); sep(r);
        // Several methods are joined with "+", as one cell of the one row of the expense.
        appendField(r, methods.join(u'+')); sep(r);
        // An expense without payment records counts as paid in full, unlike a sale, whose paid
        // amount is then zero.
        appendAmount(r, e.payments.isEmpty() ? Money::fromReal(e.finalTotal) : paid); sep(r);
        appendText(r, e.additionalNotes); sep(r);
        appendBool(r, e.isSynced);
        endRow(r);
        ++f.expenseCount;
    }
    return f;
}

QStringList AccountantExport::write(const RecordStore &store, QDate from, QDate to, const QString &folder)
{
    // Checked before anything is read or created. The same day for both ends is allowed and
    // exports that one day.
    if (!from.isValid() || !to.isValid())
        throw AppError(QStringLiteral("The export needs a first and a last day."));
    if (from > to)
        throw AppError(QStringLiteral("The first day %1 comes after the last day %2.")
                           .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)));
    // A closed customers box only costs the names; the export still runs.
    const Box *customers = store.isBoxOpen(BoxNames::customers) ? &store.box(BoxNames::customers) : nullptr;
    const Files files = build(store.box(BoxNames::sales), customers, store.box(BoxNames::expenses), from, to);
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Cannot make the folder %1").arg(folder));
    const QDir dir(folder);
    const std::pair<QString, const QByteArray *> out[] = {{salesFile(), &files.sales},
                                                          {saleLinesFile(), &files.saleLines},
                                                          {paymentsFile(), &files.payments},
                                                          {expensesFile(), &files.expenses}};
    QStringList paths;
    // Each file is committed on its own in this order. An exception ends the loop, and files
    // committed before it stay replaced.
    for (const auto &[name, bytes] : out) {
        const QString path = dir.filePath(name);
        writeFile(path, *bytes);
        paths.append(path);
    }
    return paths;
}
