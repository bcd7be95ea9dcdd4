#pragma once

#include "net/jsonfields.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/saleitem.h"
#include "sales/salepayment.h"

// The server's JSON form of sales, their lines and payments, and quotations. Writers emit
// members in the server's order; readers fail with an AppError naming the first bad member.

Json toJson(const SalePayment &payment);
SalePayment salePaymentFromJson(const Json &json);

Json toJson(const SaleItem &item);
SaleItem saleItemFromJson(const Json &json);

// The local id travels as "offline_id" and is read back from "localId"; a sale read from
// JSON is an uploaded sale (isSynced true) without invoice number.
Json toJson(const Sale &sale);
Sale saleFromJson(const Json &json);

// Quotations are written only.
Json toJson(const Quotation &quotation);
