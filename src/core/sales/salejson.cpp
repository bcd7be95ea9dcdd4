/*
 * Turns sales, lines and payments into the server's JSON and back, and writes quotations. A sale
 * is handled from the outside in: its own members are set here, and each product and payment goes
 * through the converter of its type. Payments and quotations are written from their field tables
 * through fieldsToJson, while sales and lines are set member by member, so a new member of those
 * two must be added by hand. The directions do not mirror each other, so writing a sale and
 * reading it back does not give an equal one.
 */
#include "sales/salejson.h"

#include "net/recordjson.h"

using namespace JsonRead;

namespace {

// Starts from an explicit array, so no payments gives [] and not the null of a default Json value.
// The order of the list is kept.
Json paymentsJson(const QList<SalePayment> &payments)
{
    Json array = Json::array();
    for (const SalePayment &p : payments)
        array.push_back(toJson(p));
    return array;
}

Json itemsJson(const QList<SaleItem> &items)
{
    Json array = Json::array();
    for (const SaleItem &i : items)
        array.push_back(toJson(i));
    return array;
}

} // namespace

Json toJson(const SalePayment &payment)
{
    // The member names come from StoredRecord<SalePayment>; salePaymentFromJson spells the same
    // names out by hand, so the two must change together.
    return fieldsToJson(payment);
}

SalePayment salePaymentFromJson(const Json &json)
{
    SalePayment p;
    // Without a method the payment counts as cash, which matters later: SaleRules::settledPayments
    // takes change only out of payments with exactly this method.
    p.method = optionalText(json, "method").value_or(QStringLiteral("cash"));
    p.amount = requiredNumber(json, "amount");
    p.note = optionalText(json, "note");
    p.transactionNo = optionalText(json, "transaction_no");
    p.accountId = optionalInt(json, "account_id");
    return p;
}

// The product name and quantityReturned are not written. Empty optionals go out as null, so the
// object has the same members for every line.
Json toJson(const SaleItem &item)
{
    Json j = Json::object();
    j["product_id"] = item.productId;
    j["quantity"] = item.quantity;
    j["unit_price"] = item.unitPrice;
    j["line_total"] = item.lineTotal;
    j["item_tax"] = item.taxAmount;
    j["tax_id"] = jsonOrNull(item.taxId);
    j["line_discount_type"] = jsonOrNull(item.discountType);
    j["line_discount_amount"] = item.discountAmount;
    j["variation_id"] = jsonOrNull(item.variationId);
    j["unit_short_name"] = jsonOrNull(item.unitShortName);
    j["transaction_sell_lines_id"] = jsonOrNull(item.transactionSellLineId);
    return j;
}

SaleItem saleItemFromJson(const Json &json)
{
    SaleItem i;
    i.productId = requiredInt(json, "product_id");
    i.quantity = requiredInt(json, "quantity");
    i.unitPrice = requiredNumber(json, "unit_price");
    i.lineTotal = requiredNumber(json, "line_total");
    // The name is read from "productName", unlike the underscored keys around it, and a line
    // without one gets an empty name. quantityReturned is not read and stays 0.
    i.productName = optionalText(json, "productName").value_or(QString());
    i.taxAmount = optionalNumber(json, "item_tax").value_or(0);
    i.taxId = optionalInt(json, "tax_id");
    i.discountType = optionalText(json, "line_discount_type");
    i.discountAmount = optionalNumber(json, "line_discount_amount").value_or(0);
    i.variationId = optionalInt(json, "variation_id");
    i.unitShortName = optionalText(json, "unit_short_name");
    i.transactionSellLineId = optionalInt(json, "transaction_sell_lines_id");
    return i;
}

// Empty optionals are treated in two ways. The tax rate, server id, service type, waiter and
// commission agent are left out, while the discount type, shipping details, contact and price
// group are sent as null. A sale with neither tax rate nor contact thus has no "tax_rate_id" but
// has "contact_id": null. isSynced, invoiceNo, cashierName and userId are not written.
Json toJson(const Sale &sale)
{
    Json j = Json::object();
    j["products"] = itemsJson(sale.products);
    j["final_total"] = sale.finalTotal;
    j["transaction_date"] = jsonText(isoDate(sale.transactionDate));
    j["offline_id"] = jsonText(sale.localId);
    if (sale.serverId)
        j["id"] = *sale.serverId;
    if (sale.taxRateId)
        j["tax_rate_id"] = *sale.taxRateId;
    j["tax_amount"] = sale.taxAmount;
    j["discount_type"] = jsonOrNull(sale.discountType);
    j["discount_amount"] = sale.discountAmount;
    j["shipping_charges"] = sale.shippingCharges;
    j["shipping_details"] = jsonOrNull(sale.shippingDetails);
    j["contact_id"] = jsonOrNull(sale.contactId);
    j["selling_price_group_id"] = jsonOrNull(sale.sellingPriceGroupId);
    if (sale.typesOfServiceId)
        j["types_of_service_id"] = *sale.typesOfServiceId;
    if (sale.resWaiterId)
        j["res_waiter_id"] = *sale.resWaiterId;
    if (sale.commissionAgentId)
        j["commission_agent"] = *sale.commissionAgentId;
    j["is_kitchen_order"] = sale.isKitchenOrder;
    j["status"] = jsonText(sale.status);
    j["payment_status"] = jsonText(sale.paymentStatus);
    j["payments"] = paymentsJson(sale.payments);
    return j;
}

Sale saleFromJson(const Json &json)
{
    Sale s;
    const Json &products = requiredArray(json, "products");
    s.products.reserve(qsizetype(products.size()));
    // Lines keep the order of the array, which the per-line lists of ReturnRules rely on, since
    // they match sale.products by index.
    for (const Json &p : products)
        s.products.append(saleItemFromJson(asObject(p, "products")));
    s.finalTotal = requiredNumber(json, "final_total");
    s.transactionDate = requiredDate(json, "transaction_date");
    s.localId = optionalText(json, "localId").value_or(QString());
    s.serverId = optionalInt(json, "id");
    s.taxRateId = optionalInt(json, "tax_rate_id");
    s.taxAmount = optionalNumber(json, "tax_amount").value_or(0);
    s.discountType = optionalText(json, "discount_type");
    s.discountAmount = optionalNumber(json, "discount_amount").value_or(0);
    s.shippingCharges = optionalNumber(json, "shipping_charges").value_or(0);
    s.shippingDetails = optionalText(json, "shipping_details");
    s.contactId = optionalInt(json, "contact_id");
    s.sellingPriceGroupId = optionalInt(json, "selling_price_group_id");
    s.typesOfServiceId = optionalInt(json, "types_of_service_id");
    s.resWaiterId = optionalInt(json, "res_waiter_id");
    s.commissionAgentId = parsedInt(member(json, "commission_agent"));
    // Accepts true or the integer 1. A missing member, false, 0, 2 or the text "1" all give false,
    // and the pointer is tested before it is used.
    const Json *kitchen = member(json, "is_kitchen_order");
    s.isKitchenOrder = kitchen && ((kitchen->is_boolean() && kitchen->get<bool>())
                                   || (kitchen->is_number_integer() && kitchen->get<qint64>() == 1));
    s.status = optionalText(json, "status").value_or(QStringLiteral("final"));
    s.paymentStatus = optionalText(json, "payment_status").value_or(QStringLiteral("paid"));
    // Payments may be missing, which leaves the list empty, whereas the products array is
    // required.
    if (const Json *payments = optionalArray(json, "payments")) {
        for (const Json &p : *payments)
            s.payments.append(salePaymentFromJson(asObject(p, "payments")));
    }
    // The default is false, which would make a sale the server already has count as unsent if it
    // were saved.
    s.isSynced = true;
    s.invoiceNo = std::nullopt;
    return s;
}

Json toJson(const Quotation &q)
{
    return fieldsToJson(q);
}
