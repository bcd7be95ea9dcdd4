/*
 * Turns stored sales, expenses, voids and returns into the figures of one shift, and converts the
 * finished report to JSON text and back. buildShiftReport() first narrows the sales to the shift,
 * then sums them per tax and per payment method, then takes off returns, and last derives the
 * drawer's expected cash from those sums. It works on its input alone and changes nothing but the
 * report it returns. toJson() and fromJson() must name the same keys, since a key missing on
 * reading gives an empty or zero value and no error.
 */
#include "registers/shiftreport.h"

#include "expenses/expense.h"
#include "reference/tax.h"
#include "registers/expectedcash.h"
#include "sales/sale.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace {

bool isCash(const QString &method)
{
    return method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0;
}

// The opening moment is outside and the closing moment inside: with a shift from 09:00 to 17:00, a
// sale at exactly 17:00 counts here and not in a shift opened at 17:00. An open shift has no upper
// bound.
bool inShift(const QDateTime &when, const CashRegister &shift)
{
    if (!(when > shift.openedAt))
        return false;
    return !shift.closedAt || when <= *shift.closedAt;
}

// What the receipt printed as the sale's number.
QString receiptNumber(const Sale &sale)
{
    if (sale.invoiceNo && !sale.invoiceNo->isEmpty())
        return *sale.invoiceNo;
    return sale.localId.left(8).toUpper();
}

// The order discount as an amount: a percentage applies to the lines' gross.
Money discountOf(const Sale &sale)
{
    if (sale.discountType != QStringLiteral("percentage"))
        return Money::fromReal(sale.discountAmount);
    // Two lines of 3 x 10.00 and 1 x 20.00 give 50.00 gross, so a discount of 10 percent comes to
    // 5.00.
    Money gross;
    for (const SaleItem &item : sale.products)
        gross += Money::fromReal(item.unitPrice).times(double(item.quantity));
    return gross.percent(sale.discountAmount);
}

} // namespace

QString ShiftReport::title() const
{
    // A Z report without a number prints as #0.
    if (closing)
        return QStringLiteral("Z REPORT #") + QString::number(zNumber.value_or(0));
    return QStringLiteral("X REPORT");
}

ShiftReport buildShiftReport(const ShiftReportInput &in)
{
    ShiftReport r;
    r.closing = in.closing;
    // A number passed in for an X report is dropped.
    r.zNumber = in.closing ? in.zNumber : std::nullopt;
    r.shiftId = in.shift.id;
    r.businessName = in.businessName;
    r.locationName = in.locationName;
    r.terminal = in.terminal;
    r.cashier = in.cashier;
    r.currencySymbol = in.currencySymbol;
    r.openedAt = in.shift.openedAt;
    r.closedAt = in.shift.closedAt;
    r.printedAt = in.printedAt;
    r.openingFloat = Money::fromReal(in.shift.openingAmount);
    r.pendingUploads = in.pendingUploads;

    // Pointers into in.sales spare copying the sales; the input outlives them.
    QList<const Sale *> sales;
    for (const Sale &sale : in.sales)
        if (inShift(sale.transactionDate, in.shift))
            sales.append(&sale);
    // Sales come in store order, so they are sorted by time to find the first and last receipt;
    // ties keep their store order.
    std::stable_sort(sales.begin(), sales.end(),
                     [](const Sale *a, const Sale *b) { return a->transactionDate < b->transactionDate; });
    if (!sales.isEmpty()) {
        r.firstReceipt = receiptNumber(*sales.first());
        r.lastReceipt = receiptNumber(*sales.last());
    }
    r.salesCount = int(sales.size());

    std::map<qint64, Money> taxById;
    Money untaxedRate; // tax without a rate id
    std::map<QString, Money> byMethod;
    Money totals;
    for (const Sale *sale : sales) {
        const Money total = Money::fromReal(sale->finalTotal);
        const Money tax = Money::fromReal(sale->taxAmount);
        const Money discount = discountOf(*sale);
        const Money shipping = Money::fromReal(sale->shippingCharges);
        totals += total;
        // The total is the lines less discount plus tax and shipping, so gross is found by undoing
        // that: lines of 100, discount 10, tax 5 and shipping 3 total 98, and 98 - 5 + 10 - 3 is
        // 100 again.
        r.grossSales += total - tax + discount - shipping;
        r.discounts += discount;
        r.taxTotal += tax;
        r.shipping += shipping;
        if (!tax.isZero()) {
            if (sale->taxRateId)
                taxById[*sale->taxRateId] += tax;
            else
                untaxedRate += tax;
        }

        Money paid;
        double cashPaid = 0;
        double allPaid = 0;
        for (const SalePayment &p : sale->payments) {
            paid += Money::fromReal(p.amount);
            allPaid += p.amount;
            // Cash is held back from byMethod until the change is known, as change is taken from
            // cash alone.
            if (isCash(p.method))
                cashPaid += p.amount;
            else
                byMethod[p.method.toLower()] += Money::fromReal(p.amount);
        }
        const Money kept = cashKept(cashPaid, allPaid, sale->finalTotal);
        r.cashSales += kept;
        // Tested on what was tendered, so a sale whose cash all went back as change still gets a
        // cash line.
        if (cashPaid != 0)
            byMethod[QStringLiteral("cash")] += kept;
        // The unpaid part: 60 paid on 100 adds 40 to credit.
        if (paid < total)
            byMethod[QStringLiteral("credit")] += total - paid;
    }

    // The id stands in for the name when no tax matches, as in "Tax 7".
    for (const auto &[id, amount] : taxById) {
        QString name = QStringLiteral("Tax ") + QString::number(id);
        for (const Tax &t : in.taxes)
            if (t.id == id)
                name = t.name;
        r.taxes.append({name, amount});
    }
    if (!untaxedRate.isZero())
        r.taxes.append({QStringLiteral("Tax"), untaxedRate});

    for (const ShiftAdjustment &a : in.adjustments) {
        if (!inShift(a.when, in.shift))
            continue;
        // Voids are only counted and summed; they touch neither net sales nor the drawer.
        if (a.kind == ShiftAdjustment::Kind::Void) {
            ++r.voidCount;
            r.voidAmount += a.amount;
            continue;
        }
        ++r.returnCount;
        r.returnAmount += a.amount;
        // A return without a method is taken as cash, so it also lowers the expected drawer.
        const QString method = a.method.isEmpty() ? QStringLiteral("cash") : a.method.toLower();
        // This can create a negative line for a method no sale used.
        byMethod[method] -= a.amount;
        if (isCash(method))
            r.cashRefunds += a.amount;
    }
    r.netSales = totals - r.returnAmount;

    // cashExpensesAfter() checks the opening only, so the closing limit has to be applied here.
    QList<Expense> expenses;
    for (const Expense &e : in.expenses)
        if (inShift(e.transactionDate, in.shift))
            expenses.append(e);
    r.cashExpenses = ExpectedCash::cashExpensesAfter(in.shift.openedAt, expenses);

    ExpectedCash cash;
    cash.opening = r.openingFloat;
    cash.cashSales = r.cashSales;
    cash.cashRefunds = r.cashRefunds;
    cash.cashExpenses = r.cashExpenses;
    r.expectedCash = cash.total();

    // Cash first (the drawer), the others by name, credit last.
    if (byMethod.count(QStringLiteral("cash")))
        r.methods.append({QStringLiteral("cash"), byMethod[QStringLiteral("cash")]});
    // The map is sorted by key, which gives the order by name.
    for (const auto &[method, amount] : byMethod)
        if (method != QStringLiteral("cash") && method != QStringLiteral("credit"))
            r.methods.append({method, amount});
    if (byMethod.count(QStringLiteral("credit")))
        r.methods.append({QStringLiteral("credit"), byMethod[QStringLiteral("credit")]});

    // Counted 95 against an expected 100 gives -5, a shortage.
    if (in.countedCash) {
        r.countedCash = in.countedCash;
        r.difference = *in.countedCash - r.expectedCash;
    }
    return r;
}

// --- stored form --------------------------------------------------------------------------

namespace {

using json = nlohmann::ordered_json;

std::string s(const QString &t)
{
    return t.toStdString();
}

QString q(const json &j, const char *key)
{
    // contains() must come first: operator[] on a const json has undefined behaviour for a missing
    // key.
    return j.contains(key) && j[key].is_string() ? QString::fromStdString(j[key].get<std::string>()) : QString();
}

qint64 n(const json &j, const char *key)
{
    // Missing, fractional or non-number values read as 0, so m() gives zero money for them.
    return j.contains(key) && j[key].is_number_integer() ? j[key].get<qint64>() : 0;
}

Money m(const json &j, const char *key)
{
    return Money::fromMinor(n(j, key));
}

std::string when(const QDateTime &t)
{
    return t.toString(Qt::ISODateWithMs).toStdString();
}

QDateTime dt(const json &j, const char *key)
{
    return QDateTime::fromString(q(j, key), Qt::ISODateWithMs);
}

} // namespace

QString ShiftReport::toJson() const
{
    // Amounts are stored as whole minor units, so they come back without rounding.
    json j;
    j["closing"] = closing;
    // Optional values get a key only when set, so that reading can tell an absent count from a
    // count of zero.
    if (zNumber)
        j["zNumber"] = *zNumber;
    j["shiftId"] = s(shiftId);
    j["businessName"] = s(businessName);
    j["locationName"] = s(locationName);
    j["terminal"] = s(terminal);
    j["cashier"] = s(cashier);
    j["currencySymbol"] = s(currencySymbol);
    j["openedAt"] = when(openedAt);
    if (closedAt)
        j["closedAt"] = when(*closedAt);
    j["printedAt"] = when(printedAt);
    j["firstReceipt"] = s(firstReceipt);
    j["lastReceipt"] = s(lastReceipt);
    j["salesCount"] = salesCount;
    j["grossSales"] = grossSales.minor();
    j["discounts"] = discounts.minor();
    j["taxes"] = json::array();
    for (const TaxLine &t : taxes)
        j["taxes"].push_back({{"name", s(t.name)}, {"amount", t.amount.minor()}});
    j["taxTotal"] = taxTotal.minor();
    j["shipping"] = shipping.minor();
    j["netSales"] = netSales.minor();
    j["methods"] = json::array();
    for (const MethodLine &l : methods)
        j["methods"].push_back({{"method", s(l.method)}, {"expected", l.expected.minor()}});
    j["openingFloat"] = openingFloat.minor();
    j["cashSales"] = cashSales.minor();
    j["cashRefunds"] = cashRefunds.minor();
    j["cashExpenses"] = cashExpenses.minor();
    j["expectedCash"] = expectedCash.minor();
    if (countedCash)
        j["countedCash"] = countedCash->minor();
    if (difference)
        j["difference"] = difference->minor();
    j["voidCount"] = voidCount;
    j["voidAmount"] = voidAmount.minor();
    j["returnCount"] = returnCount;
    j["returnAmount"] = returnAmount.minor();
    j["pendingUploads"] = pendingUploads;
    return QString::fromStdString(j.dump());
}

std::optional<ShiftReport> ShiftReport::fromJson(const QString &text)
{
    // Exceptions are turned off here, so bad text gives a discarded value, which the object check
    // turns into none.
    const json j = json::parse(text.toStdString(), nullptr, false);
    if (!j.is_object())
        return std::nullopt;
    ShiftReport r;
    r.closing = j.value("closing", false);
    if (j.contains("zNumber"))
        r.zNumber = n(j, "zNumber");
    r.shiftId = q(j, "shiftId");
    r.businessName = q(j, "businessName");
    r.locationName = q(j, "locationName");
    r.terminal = q(j, "terminal");
    r.cashier = q(j, "cashier");
    r.currencySymbol = q(j, "currencySymbol");
    r.openedAt = dt(j, "openedAt");
    if (j.contains("closedAt"))
        r.closedAt = dt(j, "closedAt");
    r.printedAt = dt(j, "printedAt");
    r.firstReceipt = q(j, "firstReceipt");
    r.lastReceipt = q(j, "lastReceipt");
    r.salesCount = int(n(j, "salesCount"));
    r.grossSales = m(j, "grossSales");
    r.discounts = m(j, "discounts");
    // An entry that is not an object still adds a line, with an empty name and a zero amount.
    if (j.contains("taxes") && j["taxes"].is_array())
        for (const json &t : j["taxes"])
            r.taxes.append({q(t, "name"), m(t, "amount")});
    r.taxTotal = m(j, "taxTotal");
    r.shipping = m(j, "shipping");
    r.netSales = m(j, "netSales");
    if (j.contains("methods") && j["methods"].is_array())
        for (const json &l : j["methods"])
            r.methods.append({q(l, "method"), m(l, "expected")});
    r.openingFloat = m(j, "openingFloat");
    r.cashSales = m(j, "cashSales");
    r.cashRefunds = m(j, "cashRefunds");
    r.cashExpenses = m(j, "cashExpenses");
    r.expectedCash = m(j, "expectedCash");
    if (j.contains("countedCash"))
        r.countedCash = m(j, "countedCash");
    if (j.contains("difference"))
        r.difference = m(j, "difference");
    r.voidCount = int(n(j, "voidCount"));
    r.voidAmount = m(j, "voidAmount");
    r.returnCount = int(n(j, "returnCount"));
    r.returnAmount = m(j, "returnAmount");
    r.pendingUploads = int(n(j, "pendingUploads"));
    return r;
}
