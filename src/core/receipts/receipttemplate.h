#pragma once

#include "business/businessdetails.h"
#include "common/moneyformat.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/saleitem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the records do not hold and the receipt tells: who bought (by name), who sold, and for
// a cash sale what the customer handed over (the stored cash line is net of the change).
struct ReceiptParty
{
    std::optional<QString> customerName;
    std::optional<QString> cashierName;
    std::optional<double> cashTendered;
};

// Everything a receipt layout prints: the letterhead, the sale or the quotation, its lines,
// the payment method and the currency. Built in one go and never changed afterwards.
struct ReceiptTemplate
{
    QString businessName = QStringLiteral("BRIMTEL");
    std::optional<QString> businessAddress;
    std::optional<QString> businessPhone;
    std::optional<QString> taxNumber;
    std::optional<Sale> sale;
    std::optional<Quotation> quotation;
    QList<SaleItem> items;
    QString paymentMethod = QStringLiteral("CASH");
    QString currencySymbol = Format::defaultCurrencySymbol();
    bool isQuotation = false;
    // Amounts are written through it: the business's symbol and separators ("₦ 2,469,135.00").
    MoneyFormat money;
    std::optional<QString> customerName;
    std::optional<QString> cashierName;
    std::optional<double> cashTendered;

    // Without business details the defaults "BRIMTEL" and "₦" stand and no letterhead lines print.
    static ReceiptTemplate forSale(const Sale &sale, const std::optional<BusinessDetails> &business,
                                   const ReceiptParty &party = {});
    static ReceiptTemplate forQuotation(const Quotation &quotation, const std::optional<BusinessDetails> &business,
                                        const ReceiptParty &party = {});
    // The terminal's own name, address and phone (the settings screen's) head the receipt in
    // place of the server's, each when it is set.
    void useTerminalLetterhead(const QString &name, const QString &address, const QString &phone);

    // Read from the sale, else the quotation, else 0 or nothing.
    double finalTotal() const;
    double taxAmount() const;
    double discountAmount() const;
    double shippingCharges() const;
    QString localId() const;
    std::optional<qint64> contactId() const;
    std::optional<QDateTime> transactionDate() const;

    // The order discount in money: a "percentage" discount is taken of the lines' gross sum,
    // the way the cart took it; any other discount is an amount.
    double discountValue() const;
    // The amount before order adjustments, worked back from the stored total.
    double subtotal() const;
    // "yyyy-MM-dd HH:mm:ss", whole seconds, no zone; empty without a date.
    QString formattedDate() const;
    // The first eight characters of the local id, case as stored; none without an id.
    std::optional<QString> shortId() const;

    // The sale's payments as printed: "Cash", "Card", "Bank Transfer" ... with their amounts.
    struct PaymentLine
    {
        QString label;
        double amount = 0;
    };
    QList<PaymentLine> paymentLines() const;
    double paidAmount() const;
    // What the customer still owes on a credit or part-paid sale; 0 otherwise.
    double amountDue() const;
    // Cash handed back: the tendered amount over what the cash lines kept; none without a tender.
    std::optional<double> change() const;
    // Who bought, as printed: the name when known, else the contact number, else none.
    std::optional<QString> customerText() const;
    std::optional<QString> quotationNote() const;
    // "PAYMENT: ..." of the footer: the one method, "MULTIPLE" for several, "CREDIT" for none.
    QString paymentSummary() const;
    static QString methodLabel(const QString &method);
};
