#pragma once

// Every record type the program stores, and the boxes they go into: the one list of them.
// Each record declares its own type id, name and fields beside its struct.

#include "store/storesetup.h"

#include "auth/authtoken.h"
#include "business/businessdetails.h"
#include "customers/contact.h"
#include "expenses/expense.h"
#include "expenses/expensecategory.h"
#include "products/product.h"
#include "reference/paymentaccount.h"
#include "reference/tax.h"
#include "registers/cashregister.h"
#include "sales/quotation.h"
#include "sales/sale.h"
#include "sales/salereturn.h"
#include "sales/voidedsale.h"
