#pragma once

#include "net/jsonfields.h"
#include "reference/paymentaccount.h"
#include "reference/refitem.h"
#include "reference/tax.h"

// Taxes are read only.
Tax taxFromJson(const Json &json);

PaymentAccount paymentAccountFromJson(const Json &json);
Json toJson(const PaymentAccount &account);

// Price groups, types of service, service staff and commission agents; the written form
// {"id", "name"} is the one kept in the reference cache.
RefItem refItemFromJson(const Json &json);
Json toJson(const RefItem &item);
