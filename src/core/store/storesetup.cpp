#include "store/storesetup.h"

#include "store/adapters.h"
#include "store/recordstore.h"

#include <array>

namespace {

struct BoxSpec
{
    const QString &name;
    std::optional<quint8> recordType;
};

const std::array<BoxSpec, 10> &boxSpecs()
{
    static const std::array<BoxSpec, 10> specs{{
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
    }};
    return specs;
}

} // namespace

void StoreSetup::init()
{
    registerRecordAdapters(m_store.registry());
    for (const BoxSpec &spec : boxSpecs())
        m_store.openBox(spec.name, spec.recordType);
}

void StoreSetup::clearAllBoxes()
{
    m_store.box(BoxNames::products).clear();
    m_store.box(BoxNames::sales).clear();
    m_store.box(BoxNames::customers).clear();
}

QStringList StoreSetup::boxNames()
{
    QStringList names;
    for (const BoxSpec &spec : boxSpecs())
        names.append(spec.name);
    return names;
}

std::optional<quint8> StoreSetup::recordTypeOf(const QString &boxName)
{
    const QString name = boxName.toLower();
    for (const BoxSpec &spec : boxSpecs()) {
        if (spec.name == name)
            return spec.recordType;
    }
    return std::nullopt;
}
