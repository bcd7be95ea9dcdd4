/*
 * Builds sales, quotations and business details with fixed ids, dates and amounts, so that receipt
 * tests can compare titles and printed text exactly.
 */
#pragma once

#include "business/businessdetails.h"
#include "business/businessdetailssource.h"
#include "receipts/receipttemplate.h"
#include "sales/quotation.h"
#include "sales/sale.h"

#include <QDateTime>

// Small records for the receipt tests.
namespace fixtures {

inline SaleItem line(const QString &name, qint64 quantity, double unitPrice)
{
    SaleItem item;
    item.productId = 10;
    item.productName = name;
    item.quantity = quantity;
    item.unitPrice = unitPrice;
    item.lineTotal = 0; // never printed: the layouts multiply
    return item;
}

// The total is summed from the lines, so it fits whatever items are passed; the default line gives
// 3 x 250 = 750.
inline Sale sale(QList<SaleItem> items = {line(QStringLiteral("Bread"), 3, 250)})
{
    Sale s;
    s.localId = QStringLiteral("3f2c9a1b-5d4e-4c1a-9b7e-0a1b2c3d4e5f");
    s.products = std::move(items);
    s.finalTotal = 0;
    for (const SaleItem &i : s.products)
        s.finalTotal += i.unitPrice * double(i.quantity);
    // Local time, so the printed hour is the same in every time zone.
    s.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22, 517));
    s.contactId = 1;
    return s;
}

inline Quotation quotation()
{
    Quotation q;
    // The first eight characters become part of the print title, which the CUPS test compares.
    q.localId = QStringLiteral("9e8d7c6b-1111-4222-8333-444455556666");
    q.items = {line(QStringLiteral("Rice 50kg"), 2, 1000)};
    // Written by hand as 2 x 1000; change it together with the line above.
    q.finalTotal = 2000;
    q.transactionDate = QDateTime(QDate(2024, 6, 2), QTime(9, 5, 0));
    q.contactId = 7;
    return q;
}

inline BusinessDetails business()
{
    BusinessDetails b;
    b.name = QStringLiteral("corner shop");
    b.currencySymbol = QStringLiteral("₦");
    b.addressLine1 = QStringLiteral("12 Market Road, Ikeja");
    b.mobile = QStringLiteral("08012345678");
    b.taxNumber1 = QStringLiteral("TIN-0099");
    return b;
}

class FakeBusiness : public BusinessDetailsSource
{
public:
    std::optional<BusinessDetails> details() const override { return held; }
    QList<BusinessLocation> locations() const override { return {}; }
    // Empty until a test fills it, and details() then reports no business details.
    std::optional<BusinessDetails> held;
};

} // namespace fixtures
