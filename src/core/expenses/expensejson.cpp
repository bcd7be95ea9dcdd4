/*
 * Converts expenses to JSON member by member, and categories in both directions. Optional members
 * of an expense are left out when they have no value, rather than sent as null. The payment
 * method, the cashier and the synced flag are not written here; uploadBody adds the payment method
 * afterwards.
 */
#include "expenses/expensejson.h"

#include "net/recordjson.h"
#include "sales/salejson.h"

using namespace JsonRead;

Json toJson(const Expense &e)
{
    Json j = Json::object();
    j["offline_id"] = jsonText(e.offlineId);
    if (e.serverId)
        j["id"] = *e.serverId;
    j["location_id"] = e.locationId;
    if (e.categoryId)
        j["expense_category_id"] = *e.categoryId;
    if (e.subCategoryId)
        j["expense_sub_category_id"] = *e.subCategoryId;
    if (e.expenseFor)
        j["expense_for"] = *e.expenseFor;
    j["final_total"] = e.finalTotal;
    // A final total of 107.5 with 7.5 tax gives 100 before tax.
    j["total_before_tax"] = e.finalTotal - e.taxAmount;
    j["transaction_date"] = jsonText(isoDate(e.transactionDate));
    if (e.taxId)
        j["tax_id"] = *e.taxId;
    j["tax_amount"] = e.taxAmount;
    if (e.additionalNotes)
        j["additional_notes"] = jsonText(*e.additionalNotes);
    j["type"] = "expense";
    j["status"] = "final";
    // Judged only by whether payments exist, not by their sum; uploadBody replaces "due" when a
    // payment method was chosen.
    j["payment_status"] = e.payments.isEmpty() ? "due" : "paid";
    Json payments = Json::array();
    for (const SalePayment &p : e.payments)
        payments.push_back(toJson(p));
    j["payments"] = std::move(payments);
    return j;
}

Json toJson(const ExpenseCategory &c)
{
    return fieldsToJson(c);
}

ExpenseCategory expenseCategoryFromJson(const Json &json)
{
    ExpenseCategory c;
    // The id is the one member without a fallback here: a missing name becomes empty and a missing
    // business id becomes 0.
    c.id = requiredInt(json, "id");
    c.name = optionalText(json, "name").value_or(QString());
    c.businessId = optionalInt(json, "business_id").value_or(0);
    c.parentId = optionalInt(json, "parent_id");
    return c;
}
