#include "records/storedrecords.h"

#include "common/apperror.h"
#include "store/recordadapter.h"

namespace {

void optInt(ByteWriter &w, const std::optional<qint64> &v)
{
    v ? w.intValue(*v) : w.nullValue();
}
void optReal(ByteWriter &w, const std::optional<double> &v)
{
    v ? w.realValue(*v) : w.nullValue();
}
void optText(ByteWriter &w, const std::optional<QString> &v)
{
    v ? w.textValue(*v) : w.nullValue();
}
void optDateTime(ByteWriter &w, const std::optional<QDateTime> &v)
{
    v ? w.dateTimeValue(*v) : w.nullValue();
}

template <class T>
void recordList(ByteWriter &w, const QList<T> &items)
{
    w.u8(10);
    w.u32(quint32(items.size()));
    for (const T &item : items)
        w.recordValue(typeid(T), &item);
}

template <class T>
QList<T> readList(const FieldSet &f, quint8 no, bool required)
{
    QList<T> out;
    const std::optional<ValueList> list = f.recordList(no, required, typeid(T));
    if (!list)
        return out;
    out.reserve(qsizetype(list->size()));
    for (const Value &v : *list) {
        const T *item = v.recordAs<T>();
        if (!item)
            throw AppError(QStringLiteral("%1 record: field %2 holds an element of another type.").arg(f.recordName).arg(no));
        out.append(*item);
    }
    return out;
}

class ProductAdapter : public TypedRecordAdapter<Product>
{
public:
    QString typeName() const override { return QStringLiteral("Product"); }
    void writeRecord(ByteWriter &w, const Product &p) const override
    {
        // Written only when it differs from its default, so records of tracked products keep
        // their bytes and older terminals still read every record.
        w.u8(p.stockTracked ? 16 : 17);
        w.field(0), w.intValue(p.id);
        w.field(1), w.textValue(p.name);
        w.field(2), w.textValue(p.sku);
        w.field(3), w.textValue(p.type);
        w.field(4), optText(w, p.image);
        w.field(5), optText(w, p.sellPrice);
        w.field(6), w.realValue(p.currentStock);
        w.field(7), w.textValue(p.currency);
        w.field(8);
        w.u8(11);
        w.u32(quint32(p.groupPrices.size()));
        for (auto it = p.groupPrices.cbegin(); it != p.groupPrices.cend(); ++it) {
            w.intValue(it.key());
            w.realValue(it.value());
        }
        w.field(9), optText(w, p.variationPrice);
        w.field(10), optInt(w, p.variationId);
        w.field(11), optInt(w, p.categoryId);
        w.field(12), optText(w, p.categoryName);
        w.field(13), optInt(w, p.brandId);
        w.field(14), optText(w, p.brandName);
        w.field(15), optText(w, p.unitShortName);
        if (!p.stockTracked)
            w.field(16), w.boolValue(false);
    }
    Product buildRecord(const FieldSet &f) const override
    {
        Product p;
        p.id = f.requiredInt(0);
        p.name = f.requiredText(1);
        p.sku = f.requiredText(2);
        p.type = f.requiredText(3);
        p.image = f.optionalText(4);
        p.sellPrice = f.optionalText(5);
        p.currentStock = f.realOr(6, 0);
        p.currency = f.textOr(7, QStringLiteral("NGN"));
        p.groupPrices = f.wholeToRealMap(8);
        p.variationPrice = f.optionalText(9);
        p.variationId = f.optionalInt(10);
        p.categoryId = f.optionalInt(11);
        p.categoryName = f.optionalText(12);
        p.brandId = f.optionalInt(13);
        p.brandName = f.optionalText(14);
        p.unitShortName = f.optionalText(15);
        p.stockTracked = f.boolOr(16, true);
        return p;
    }
};

class SaleAdapter : public TypedRecordAdapter<Sale>
{
public:
    QString typeName() const override { return QStringLiteral("Sale"); }
    void writeRecord(ByteWriter &w, const Sale &s) const override
    {
        w.u8(21);
        w.field(0), w.textValue(s.localId);
        w.field(1), recordList(w, s.products);
        w.field(2), w.realValue(s.finalTotal);
        w.field(3), w.dateTimeValue(s.transactionDate);
        w.field(4), w.boolValue(s.isSynced);
        w.field(5), optInt(w, s.serverId);
        w.field(6), optInt(w, s.taxRateId);
        w.field(7), w.realValue(s.taxAmount);
        w.field(8), optText(w, s.discountType);
        w.field(9), w.realValue(s.discountAmount);
        w.field(10), w.realValue(s.shippingCharges);
        w.field(11), optText(w, s.shippingDetails);
        w.field(12), optInt(w, s.contactId);
        w.field(13), optInt(w, s.sellingPriceGroupId);
        w.field(14), recordList(w, s.payments);
        w.field(15), optInt(w, s.typesOfServiceId);
        w.field(16), optInt(w, s.resWaiterId);
        w.field(17), w.boolValue(s.isKitchenOrder);
        w.field(18), w.textValue(s.status);
        w.field(19), w.textValue(s.paymentStatus);
        w.field(20), optText(w, s.invoiceNo);
    }
    Sale buildRecord(const FieldSet &f) const override
    {
        Sale s;
        s.localId = f.requiredText(0);
        s.products = readList<SaleItem>(f, 1, true);
        s.finalTotal = f.requiredReal(2);
        s.transactionDate = f.requiredDateTime(3);
        s.isSynced = f.requiredBool(4);
        s.serverId = f.optionalInt(5);
        s.taxRateId = f.optionalInt(6);
        s.taxAmount = f.realOr(7, 0);
        s.discountType = f.optionalText(8);
        s.discountAmount = f.realOr(9, 0);
        s.shippingCharges = f.realOr(10, 0);
        s.shippingDetails = f.optionalText(11);
        s.contactId = f.optionalInt(12);
        s.sellingPriceGroupId = f.optionalInt(13);
        s.payments = readList<SalePayment>(f, 14, false);
        s.typesOfServiceId = f.optionalInt(15);
        s.resWaiterId = f.optionalInt(16);
        s.isKitchenOrder = f.boolOr(17, false);
        s.status = f.textOr(18, QStringLiteral("final"));
        s.paymentStatus = f.textOr(19, QStringLiteral("paid"));
        s.invoiceNo = f.optionalText(20);
        return s;
    }
};

class QuotationAdapter : public TypedRecordAdapter<Quotation>
{
public:
    QString typeName() const override { return QStringLiteral("Quotation"); }
    void writeRecord(ByteWriter &w, const Quotation &q) const override
    {
        w.u8(15);
        w.field(0), w.textValue(q.localId);
        w.field(1), recordList(w, q.items);
        w.field(2), w.realValue(q.finalTotal);
        w.field(3), w.dateTimeValue(q.transactionDate);
        w.field(4), optInt(w, q.taxRateId);
        w.field(5), w.realValue(q.taxAmount);
        w.field(6), optText(w, q.discountType);
        w.field(7), w.realValue(q.discountAmount);
        w.field(8), w.realValue(q.shippingCharges);
        w.field(9), optText(w, q.shippingDetails);
        w.field(10), optInt(w, q.contactId);
        w.field(11), optInt(w, q.sellingPriceGroupId);
        w.field(12), optText(w, q.quotationNote);
        w.field(13), optDateTime(w, q.expiryDate);
        w.field(14), w.textValue(q.status);
    }
    Quotation buildRecord(const FieldSet &f) const override
    {
        Quotation q;
        q.localId = f.requiredText(0);
        q.items = readList<SaleItem>(f, 1, true);
        q.finalTotal = f.requiredReal(2);
        q.transactionDate = f.requiredDateTime(3);
        q.taxRateId = f.optionalInt(4);
        q.taxAmount = f.realOr(5, 0);
        q.discountType = f.optionalText(6);
        q.discountAmount = f.realOr(7, 0);
        q.shippingCharges = f.realOr(8, 0);
        q.shippingDetails = f.optionalText(9);
        q.contactId = f.optionalInt(10);
        q.sellingPriceGroupId = f.optionalInt(11);
        q.quotationNote = f.optionalText(12);
        q.expiryDate = f.optionalDateTime(13);
        q.status = f.textOr(14, QStringLiteral("open"));
        return q;
    }
};

class ExpenseAdapter : public TypedRecordAdapter<Expense>
{
public:
    QString typeName() const override { return QStringLiteral("Expense"); }
    void writeRecord(ByteWriter &w, const Expense &e) const override
    {
        w.u8(14);
        w.field(0), w.textValue(e.offlineId);
        w.field(1), optInt(w, e.serverId);
        w.field(2), w.intValue(e.locationId);
        w.field(3), optInt(w, e.categoryId);
        w.field(4), optInt(w, e.subCategoryId);
        w.field(5), optInt(w, e.expenseFor);
        w.field(6), w.realValue(e.finalTotal);
        w.field(7), optText(w, e.additionalNotes);
        w.field(8), w.dateTimeValue(e.transactionDate);
        w.field(9), optInt(w, e.taxId);
        w.field(10), w.realValue(e.taxAmount);
        w.field(11), recordList(w, e.payments);
        w.field(12), w.boolValue(e.isSynced);
        w.field(13), optText(w, e.paymentMethod);
    }
    Expense buildRecord(const FieldSet &f) const override
    {
        Expense e;
        e.offlineId = f.requiredText(0);
        e.serverId = f.optionalInt(1);
        e.locationId = f.requiredInt(2);
        e.categoryId = f.optionalInt(3);
        e.subCategoryId = f.optionalInt(4);
        e.expenseFor = f.optionalInt(5);
        e.finalTotal = f.requiredReal(6);
        e.additionalNotes = f.optionalText(7);
        e.transactionDate = f.requiredDateTime(8);
        e.taxId = f.optionalInt(9);
        e.taxAmount = f.realOr(10, 0);
        e.payments = readList<SalePayment>(f, 11, false);
        e.isSynced = f.boolOr(12, false);
        e.paymentMethod = f.optionalText(13);
        return e;
    }
};

} // namespace

const QList<StoredBox> &storedBoxes()
{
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
    };
    return boxes;
}

// In the program's order (Product, SaleItem, Sale, Contact, CashRegister, SalePayment,
// PaymentAccount, Quotation, ExpenseCategory, Expense, Tax).
void registerRecordAdapters(RecordRegistry &registry)
{
    registry.registerAdapter(std::make_shared<ProductAdapter>());
    registry.registerAdapter(recordAdapter<SaleItem>());
    registry.registerAdapter(std::make_shared<SaleAdapter>());
    registry.registerAdapter(recordAdapter<Contact>());
    registry.registerAdapter(recordAdapter<CashRegister>());
    registry.registerAdapter(recordAdapter<SalePayment>());
    registry.registerAdapter(recordAdapter<PaymentAccount>());
    registry.registerAdapter(std::make_shared<QuotationAdapter>());
    registry.registerAdapter(recordAdapter<ExpenseCategory>());
    registry.registerAdapter(std::make_shared<ExpenseAdapter>());
    registry.registerAdapter(recordAdapter<Tax>());
}
