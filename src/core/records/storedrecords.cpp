/*
 * Ties the boxes to the record types they hold and registers the adapters for those types. The two
 * lists differ on purpose: SaleItem and SalePayment have an adapter but no box of their own, while
 * Sale has one adapter and serves two boxes, sales and suspended sales. A new record type needs an
 * adapter, and a row in the table if it gets a box.
 */
#include "records/storedrecords.h"

// The list is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const QList<StoredBox> &storedBoxes()
{
    // A box with std::nullopt has no record type; the reference data box, for one, holds JSON
    // text.
    static const QList<StoredBox> boxes{
        {BoxNames::products, RecordTypeId<Product>::value},
        {BoxNames::sales, RecordTypeId<Sale>::value},
        {BoxNames::customers, RecordTypeId<Contact>::value},
        {BoxNames::cashRegisters, RecordTypeId<CashRegister>::value},
        {BoxNames::paymentAccounts, RecordTypeId<PaymentAccount>::value},
        {BoxNames::suspendedSales, RecordTypeId<Sale>::value},
        {BoxNames::quotations, RecordTypeId<Quotation>::value},
        {BoxNames::expenseCategories, RecordTypeId<ExpenseCategory>::value},
        {BoxNames::expenses, RecordTypeId<Expense>::value},
        {BoxNames::referenceData, std::nullopt},
        {BoxNames::cataloguePages, std::nullopt},
        {BoxNames::taxes, RecordTypeId<Tax>::value},
        {BoxNames::saleReturns, RecordTypeId<SaleReturn>::value},
        {BoxNames::voidedSales, RecordTypeId<VoidedSale>::value},
    };
    return boxes;
}

// In the program's order (Product, SaleItem, Sale, Contact, CashRegister, SalePayment,
// PaymentAccount, Quotation, ExpenseCategory, Expense, Tax, SaleReturn, VoidedSale).
void registerRecordAdapters(RecordRegistry &registry)
{
    // Position here does not set the type id, which is declared beside each struct: PaymentAccount
    // is seventh but has id 8.
    registry.registerAdapter(recordAdapter<Product>());
    registry.registerAdapter(recordAdapter<SaleItem>());
    registry.registerAdapter(recordAdapter<Sale>());
    registry.registerAdapter(recordAdapter<Contact>());
    registry.registerAdapter(recordAdapter<CashRegister>());
    registry.registerAdapter(recordAdapter<SalePayment>());
    registry.registerAdapter(recordAdapter<PaymentAccount>());
    registry.registerAdapter(recordAdapter<Quotation>());
    registry.registerAdapter(recordAdapter<ExpenseCategory>());
    registry.registerAdapter(recordAdapter<Expense>());
    registry.registerAdapter(recordAdapter<Tax>());
    registry.registerAdapter(recordAdapter<SaleReturn>());
    registry.registerAdapter(recordAdapter<VoidedSale>());
}
