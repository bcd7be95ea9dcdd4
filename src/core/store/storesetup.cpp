#include "store/storesetup.h"

#include "store/adapters.h"
#include "store/recordstore.h"

void StoreSetup::init()
{
    registerRecordAdapters(m_store.registry());
    m_store.openBox(BoxNames::products, RecordTypeId<Product>::value);
    m_store.openBox(BoxNames::sales, RecordTypeId<Sale>::value);
    m_store.openBox(BoxNames::customers, RecordTypeId<Contact>::value);
    m_store.openBox(BoxNames::cashRegisters, RecordTypeId<CashRegister>::value);
    m_store.openBox(BoxNames::paymentAccounts, RecordTypeId<PaymentAccount>::value);
    m_store.openBox(BoxNames::suspendedSales, RecordTypeId<Sale>::value);
    m_store.openBox(BoxNames::quotations, RecordTypeId<Quotation>::value);
    m_store.openBox(BoxNames::expenseCategories, RecordTypeId<ExpenseCategory>::value);
    m_store.openBox(BoxNames::expenses, RecordTypeId<Expense>::value);
    m_store.openBox(BoxNames::referenceData);
}

void StoreSetup::clearAllBoxes()
{
    m_store.box(BoxNames::products).clear();
    m_store.box(BoxNames::sales).clear();
    m_store.box(BoxNames::customers).clear();
}

QStringList StoreSetup::boxNames()
{
    return {BoxNames::products, BoxNames::sales, BoxNames::customers, BoxNames::cashRegisters,
            BoxNames::paymentAccounts, BoxNames::suspendedSales, BoxNames::quotations,
            BoxNames::expenseCategories, BoxNames::expenses, BoxNames::referenceData};
}
