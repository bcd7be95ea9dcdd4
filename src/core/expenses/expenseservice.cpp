/*
 * Stores expenses locally first and uploads them afterwards, and keeps the expense categories in
 * memory with a box behind them. createExpense and the sync loop both end in
 * _syncUnsyncedExpenses, where m_isSyncingExpenses lets one pass run at a time. A pass goes
 * through the stored expenses, posts those not yet synced whose cashier may upload, and writes
 * each back as synced. The changed signal tells listeners to read the lists, the count and the
 * flag again.
 */
#include "expenses/expenseservice.h"

#include "business/businessdetailssource.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/log.h"
#include "common/money.h"
#include "expenses/expensejson.h"
#include "net/apiclient.h"
#include "net/networkchecker.h"
#include "sales/salejson.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "business/uploadlocation.h"

using namespace JsonRead;

namespace {

const QString kExpensePath = QStringLiteral("/connector/api/expense");

// The upload form: the written expense, the upload location when none was chosen, and the
// chosen payment method as a one-element "payment" list and, when the expense holds no payments,
// as its payment of the whole amount, so the back office records it as paid.
Json uploadBody(const Expense &expense, qint64 fallbackLocation)
{
    Json body = toJson(expense);
    // Matches the rule in Expense that a location below 1 means none was chosen.
    if (expense.locationId <= 0)
        body["location_id"] = fallbackLocation;
    if (expense.paymentMethod && expense.payments.isEmpty()) {
        // Replaces the empty list and the "due" status that toJson wrote. The amount is rounded
        // here, while the "payment" entry below carries the total as it stands.
        body["payments"] = Json::array({toJson(SalePayment{*expense.paymentMethod, Money::round(expense.finalTotal)})});
        body["payment_status"] = "paid";
    }
    if (expense.paymentMethod) {
        Json payment = Json::object();
        payment["method"] = utf8(*expense.paymentMethod);
        payment["amount"] = expense.finalTotal;
        payment["note"] = "";
        body["payment"] = Json::array({std::move(payment)});
    }
    return body;
}

} // namespace

ExpenseService::ExpenseService(ExpenseServiceDeps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

QStringList ExpenseService::paymentMethodCodes()
{
    return {QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("bank_transfer"), QStringLiteral("cheque"),
            QStringLiteral("other")};
}

QString ExpenseService::paymentMethodLabel(const QString &code)
{
    // Works on a copy, since replace changes the string in place: "bank_transfer" becomes "BANK
    // TRANSFER".
    return QString(code).replace(u'_', u' ').toUpper();
}

QList<ExpenseCategory> ExpenseService::parentCategories() const
{
    QList<ExpenseCategory> out;
    for (const ExpenseCategory &c : m_categories) {
        if (!c.parentId)
            out.append(c);
    }
    return out;
}

QList<ExpenseCategory> ExpenseService::subCategoriesOf(qint64 categoryId) const
{
    QList<ExpenseCategory> out;
    for (const ExpenseCategory &c : m_categories) {
        // An optional without a value never equals a number, so top-level categories are not
        // matched, even for id 0.
        if (c.parentId == categoryId)
            out.append(c);
    }
    return out;
}

int ExpenseService::unsyncedCount() const
{
    const QList<Expense> all = m_deps.store.box(BoxNames::expenses).values<Expense>();
    // Reads the whole box on each call, so the count follows the store and not a counter that
    // could drift from it.
    return int(std::count_if(all.cbegin(), all.cend(), [](const Expense &e) { return !e.isSynced; }));
}

QCoro::Task<void> ExpenseService::fetchCategories()
{
    Box &box = m_deps.store.box(BoxNames::expenseCategories);
    try {
        const ApiResponse response = co_await m_deps.api.get(QStringLiteral("/connector/api/expense-categories"));
        const Json &answer = response.body;
        // Static so that the pointer below has something lasting to refer to. An answer without a
        // list, such as an object whose data is null, leaves the pointer here and so counts as no
        // categories.
        static const Json empty = Json::array();
        const Json *list = &empty;
        if (answer.is_string()) // a body that is not JSON: keep the categories held
            throw AppError(QStringLiteral("Expected a JSON answer with expense categories, found text that is not JSON"));
        // Accepts both forms of answer: an object with the list under "data", or the bare array.
        if (answer.is_object() && !isNull(member(answer, "data"))) {
            list = member(answer, "data");
            if (!list->is_array())
                throw AppError(QStringLiteral("Expected an array of expense categories, found %1").arg(qtext(list->type_name())));
        } else if (answer.is_array()) {
            list = &answer;
        }
        // Every category is read before the box is touched, and the box is replaced all at once:
        // a bad element or a failed write leaves the categories held before.
        QList<ExpenseCategory> categories;
        std::vector<Value> values;
        for (const Json &element : *list) {
            ExpenseCategory category = expenseCategoryFromJson(asObject(element, "expense categories"));
            categories.append(category);
            values.push_back(Value::record(category));
        }
        // The box is written before the list in memory, so a failed write skips the assignment and
        // goes to the handler.
        box.replaceAll(std::move(values));
        m_categories = categories;
    } catch (...) {
        blog(QStringLiteral("[ExpenseService] fetchCategories error: ") + currentErrorText());
        // Reading the box can fail as well; the inner try keeps that from reaching the caller, so
        // a failed download still ends in the signal below.
        try {
            m_categories = box.values<ExpenseCategory>();
        } catch (...) {
            // the list in memory stays as it was
        }
    }
    emit changed();
}

QCoro::Task<Expense> ExpenseService::createExpense(ExpenseDraft draft)
{
    Expense expense;
    expense.offlineId = m_deps.newId();
    expense.locationId = draft.locationId;
    expense.categoryId = draft.categoryId;
    expense.subCategoryId = draft.subCategoryId;
    expense.finalTotal = draft.amount;
    expense.additionalNotes = draft.note;
    expense.transactionDate = m_deps.clock();
    expense.taxId = draft.taxId;
    expense.taxAmount = draft.taxAmount;
    expense.isSynced = false;
    expense.paymentMethod = draft.paymentMethod;
    // Records who is logged in now, because the upload may run later under another login.
    expense.userId = m_deps.owners.currentUser();

    // Must come before the signal and the upload: the upload reads expenses from the box, and an
    // exception here skips both.
    m_deps.store.box(BoxNames::expenses).addRecord(expense);
    emit changed();
    startDetached(_syncUnsyncedExpenses(), QStringLiteral("ExpenseService: upload after an expense")); // runs on; the dialog closes meanwhile
    // The caller gets the expense as first stored, with isSynced false, whatever the upload does
    // to the record in the box.
    co_return expense;
}

QCoro::Task<void> ExpenseService::uploadUnsyncedExpenses()
{
    co_await _syncUnsyncedExpenses();
}

QCoro::Task<void> ExpenseService::_syncUnsyncedExpenses()
{
    if (m_isSyncingExpenses)
        co_return;
    if (!co_await m_deps.network.isConnected())
        co_return;
    // Another upload may have started while the check was answered.
    if (m_isSyncingExpenses)
        co_return;
    // Nothing is awaited between the second check and this line, so two passes on the same thread
    // cannot both get through.
    m_isSyncingExpenses = true;
    emit changed();
    try {
        Box &box = m_deps.store.box(BoxNames::expenses);
        // Worked out once, so the whole pass uses the same location for expenses that have none.
        const qint64 fallbackLocation = uploadLocationId(&m_deps.settings, &m_deps.business);
        for (const auto &[key, expense] : box.entries<Expense>()) {
            if (expense.isSynced)
                continue;
            // A refused expense stays unsynced and is looked at again in the next pass. The log
            // line dereferences userId, so this branch relies on mayUpload refusing only expenses
            // that have a user.
            if (!m_deps.owners.mayUpload(expense.userId)) {
                blog(QStringLiteral("[ExpenseService] Expense %1 waits for its cashier (user %2) to log in online.")
                         .arg(expense.offlineId)
                         .arg(*expense.userId));
                continue;
            }
            // Caught for each expense, so one that fails stays unsynced for a later pass and does
            // not hold up those after it.
            try {
                co_await m_deps.api.post(kExpensePath, uploadBody(expense, fallbackLocation));
                Expense synced = expense;
                // Set only once the post has returned without an exception. The copy is written
                // under the same key, so it replaces the stored record instead of adding a second
                // one.
                synced.isSynced = true;
                box.putRecord(key, synced);
            } catch (...) {
                blog(QStringLiteral("[ExpenseService] Failed to sync expense %1: %2").arg(expense.offlineId, currentErrorText()));
            }
        }
    } catch (...) {
        // Reached when something outside the single uploads fails, such as opening the box.
        // Without clearing the flag before the rethrow, later passes would return at once and
        // nothing more would be uploaded.
        m_isSyncingExpenses = false;
        emit changed();
        throw;
    }
    m_isSyncingExpenses = false;
    emit changed();
}
