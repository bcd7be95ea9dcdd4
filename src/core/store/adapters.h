#pragma once

#include "store/value.h"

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

class RecordRegistry;

// Record type ids of the stored records.
template <> struct RecordTypeId<Product> { static constexpr quint8 value = 0; };
template <> struct RecordTypeId<SaleItem> { static constexpr quint8 value = 1; };
template <> struct RecordTypeId<Sale> { static constexpr quint8 value = 2; };
template <> struct RecordTypeId<Contact> { static constexpr quint8 value = 3; };
template <> struct RecordTypeId<CashRegister> { static constexpr quint8 value = 4; };
template <> struct RecordTypeId<SalePayment> { static constexpr quint8 value = 5; };
template <> struct RecordTypeId<Quotation> { static constexpr quint8 value = 6; };
template <> struct RecordTypeId<PaymentAccount> { static constexpr quint8 value = 8; };
template <> struct RecordTypeId<Tax> { static constexpr quint8 value = 9; };
template <> struct RecordTypeId<ExpenseCategory> { static constexpr quint8 value = 20; };
template <> struct RecordTypeId<Expense> { static constexpr quint8 value = 21; };
template <> struct RecordTypeId<SaleReturn> { static constexpr quint8 value = 22; };

// Registers the adapters of every stored record type, in the program's order
// (Product, SaleItem, Sale, Contact, CashRegister, SalePayment, PaymentAccount, Quotation,
// ExpenseCategory, Expense, Tax, SaleReturn). Ids already registered are skipped.
void registerRecordAdapters(RecordRegistry &registry);
