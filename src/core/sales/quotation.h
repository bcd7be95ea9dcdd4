/*
 * Describes an offer in memory and the table by which it is stored. The same struct goes whole to
 * fieldsToJson in salejson.cpp, so a new member needs an entry in the table to be kept or written.
 */
#pragma once

#include "sales/saleitem.h"
#include "store/recordfields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A priced offer; never sent to the server.
struct Quotation
{
    QString localId;
    QList<SaleItem> items;
    double finalTotal = 0;
    QDateTime transactionDate;
    std::optional<qint64> taxRateId;
    double taxAmount = 0;
    std::optional<QString> discountType;
    double discountAmount = 0;
    double shippingCharges = 0;
    std::optional<QString> shippingDetails;
    std::optional<qint64> contactId;
    std::optional<qint64> sellingPriceGroupId;
    std::optional<QString> quotationNote;
    std::optional<QDateTime> expiryDate;
    // Starts as "open"; LocalSalesService::markQuotationConverted turns it to "converted" once a
    // sale takes it up.
    QString status = QStringLiteral("open");

    // Compares every member, the doubles exactly, so two totals that differ only by floating-point
    // error make the quotations unequal.
    bool operator==(const Quotation &) const = default;
};

template <>
struct StoredRecord<Quotation>
{
    static constexpr quint8 typeId = 6;
    static constexpr const char *name = "Quotation";
    // Each entry ties a number and a name to one member. The names are needed here, while the
    // tables of Sale and SaleItem have none because their JSON is set by hand.
    static constexpr auto fields = std::tuple{
        field(0, "local_id", &Quotation::localId, FieldFlag::Required),
        field(1, "items", &Quotation::items, FieldFlag::Required),
        field(2, "final_total", &Quotation::finalTotal, FieldFlag::Required),
        field(3, "transaction_date", &Quotation::transactionDate, FieldFlag::Required),
        field(4, "tax_rate_id", &Quotation::taxRateId),
        field(5, "tax_amount", &Quotation::taxAmount),
        field(6, "discount_type", &Quotation::discountType),
        field(7, "discount_amount", &Quotation::discountAmount),
        field(8, "shipping_charges", &Quotation::shippingCharges),
        field(9, "shipping_details", &Quotation::shippingDetails),
        field(10, "contact_id", &Quotation::contactId),
        field(11, "selling_price_group_id", &Quotation::sellingPriceGroupId),
        field(12, "quotation_note", &Quotation::quotationNote),
        field(13, "expiry_date", &Quotation::expiryDate),
        field(14, "status", &Quotation::status),
    };
};
