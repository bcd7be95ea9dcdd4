/*
 * Backs the expense form and turns what was picked and typed into a stored expense. Choices are
 * held as row indexes into lists read afresh from the services, so an index counts only after a
 * check against the current list, and -1 stands for nothing chosen. attach picks the location and
 * starts fetching the categories; later changes of the services' lists reach the screen through
 * choicesChanged. submit checks location and amount, then _submit builds the draft, waits for the
 * expense service and reports the result as a notice.
 */
#include "addexpenseviewmodel.h"

#include "business/businessservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "common/guarded.h"
#include "common/money.h"
#include "expenses/expenseservice.h"
#include "reference/taxservice.h"
#include "business/uploadlocation.h"

#include <cmath>

namespace {

QVariantMap choice(const QString &name, qint64 id)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("id"), id}};
}

// Both -1 and an index left over from a longer list fail here: with three rows, 2 passes and 3
// does not. A row is read with at() only after this check, since at() needs a valid index.
bool within(int index, qsizetype size)
{
    return index >= 0 && index < size;
}

} // namespace

AddExpenseViewModel::AddExpenseViewModel(QObject *parent) : ScreenViewModel(parent) {}

void AddExpenseViewModel::attach(AppServices &services)
{
    // The terminal's selling location is chosen, as for its sales and registers (the first
    // location when it is not listed); without any, the dialog cannot be submitted.
    m_locationIndex = sellingLocationIndex();
    // A location already picked stays as long as its row exists. If the list was empty at first
    // the index is -1, so the first list to arrive picks the selling location.
    connect(services.business(), &BusinessService::changed, this, [this] {
        if (!within(m_locationIndex, app().business()->locations().size()))
            m_locationIndex = sellingLocationIndex();
        emit choicesChanged();
    });
    connect(services.taxes(), &TaxService::changed, this, &AddExpenseViewModel::choicesChanged);
    connect(services.expenses(), &ExpenseService::changed, this, [this] {
        // A new list may have moved or dropped the chosen category.
        if (!within(m_categoryIndex, app().expenses()->parentCategories().size()))
            m_categoryIndex = -1;
        // Cleared on each new list, even when the category row stays, because the rows under that
        // category may be different now.
        m_subCategoryIndex = -1;
        emit choicesChanged();
    });
    // Sent before the fetch, so the screen draws the lists already held without waiting for it.
    emit choicesChanged();
    startDetached(services.expenses()->fetchCategories(), QStringLiteral("Add Expense: categories"));
}

void AddExpenseViewModel::opened()
{
    logShown(QStringLiteral("Add Expense"));
}

// Gives a row, not an id: with location ids 4, 7 and 9, selling at 7 gives 1, and an id not in the
// list gives 0.
int AddExpenseViewModel::sellingLocationIndex() const
{
    const QList<BusinessLocation> list = app().business()->locations();
    if (list.isEmpty())
        return -1;
    const qint64 selling = uploadLocationId(app().settings(), app().business());
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).id == selling)
            return i;
    return 0;
}

QVariantList AddExpenseViewModel::locations() const
{
    QVariantList out;
    if (services()) {
        for (const BusinessLocation &location : app().business()->locations())
            out.append(choice(location.name, location.id));
    }
    return out;
}

QVariantList AddExpenseViewModel::categories() const
{
    QVariantList out;
    if (services()) {
        for (const ExpenseCategory &category : app().expenses()->parentCategories())
            out.append(choice(category.name, category.id));
    }
    return out;
}

// Turns the chosen row into an id, or nothing when there are no services or the row is not in the
// list. subCategories and _submit both go through it, so they agree on which category is chosen.
std::optional<qint64> AddExpenseViewModel::chosenCategoryId() const
{
    if (!services())
        return std::nullopt;
    const QList<ExpenseCategory> parents = app().expenses()->parentCategories();
    if (!within(m_categoryIndex, parents.size()))
        return std::nullopt;
    return parents.at(m_categoryIndex).id;
}

QVariantList AddExpenseViewModel::subCategories() const
{
    QVariantList out;
    if (const std::optional<qint64> category = chosenCategoryId()) {
        for (const ExpenseCategory &sub : app().expenses()->subCategoriesOf(*category))
            out.append(choice(sub.name, sub.id));
    }
    return out;
}

bool AddExpenseViewModel::subCategoryEnabled() const
{
    return !subCategories().isEmpty();
}

QVariantList AddExpenseViewModel::taxes() const
{
    QVariantList out;
    if (services()) {
        for (const Tax &tax : app().taxes()->taxes())
            out.append(choice(tax.name, tax.id));
    }
    return out;
}

// The labels keep the order of paymentMethodCodes, so one payment index selects both the label
// shown and the code stored by _submit.
QStringList AddExpenseViewModel::paymentMethods() const
{
    QStringList out;
    for (const QString &code : ExpenseService::paymentMethodCodes())
        out.append(ExpenseService::paymentMethodLabel(code));
    return out;
}

// Takes any index, -1 included; submit decides whether it names a location.
void AddExpenseViewModel::setLocationIndex(int index)
{
    if (index == m_locationIndex)
        return;
    m_locationIndex = index;
    emit choicesChanged();
}

void AddExpenseViewModel::setCategoryIndex(int index)
{
    if (index == m_categoryIndex)
        return;
    m_categoryIndex = index;
    // The sub-category belongs to the category it was chosen under.
    m_subCategoryIndex = -1;
    emit choicesChanged();
}

void AddExpenseViewModel::setSubCategoryIndex(int index)
{
    if (index == m_subCategoryIndex)
        return;
    m_subCategoryIndex = index;
    emit choicesChanged();
}

void AddExpenseViewModel::setTaxIndex(int index)
{
    if (index == m_taxIndex)
        return;
    m_taxIndex = index;
    emit choicesChanged();
}

// An index outside the list is ignored and the previous method stays, so one method is chosen at
// all times, starting with the first.
void AddExpenseViewModel::setPaymentIndex(int index)
{
    if (index == m_paymentIndex || !within(index, ExpenseService::paymentMethodCodes().size()))
        return;
    m_paymentIndex = index;
    emit choicesChanged();
}

void AddExpenseViewModel::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit amountTextChanged();
}

void AddExpenseViewModel::setNoteText(const QString &text)
{
    if (m_noteText == text)
        return;
    m_noteText = text;
    emit noteTextChanged();
}

QString AddExpenseViewModel::amountPrefix() const
{
    return (services() ? app().currencySymbol() : QStringLiteral("₦")) + u' ';
}

void AddExpenseViewModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// Sets both messages together with one signal; an empty text clears a field's error.
void AddExpenseViewModel::setErrors(const QString &location, const QString &amount)
{
    if (location == m_locationError && amount == m_amountError)
        return;
    m_locationError = location;
    m_amountError = amount;
    emit errorsChanged();
}

// The order of the checks decides the message: "-5" is read as 5 and gives "Must be > 0", as does
// "0", while "-abc" gives "Invalid amount".
QString AddExpenseViewModel::checkAmount(const QString &text, const MoneyFormat &format)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QStringLiteral("Required");
    // The reader takes no sign; a negative amount is still a number, and told so.
    const bool negative = typed.startsWith(u'-');
    const TypedAmount amount = readTypedAmount(negative ? typed.mid(1) : typed, format, false);
    if (!amount.ok())
        return QStringLiteral("Invalid amount");
    if (negative || !amount.amount->isPositive())
        return QStringLiteral("Must be > 0");
    return QString();
}

void AddExpenseViewModel::submit()
{
    if (!services() || m_busy)
        return;
    const bool hasLocation = within(m_locationIndex, app().business()->locations().size());
    // Both fields are checked before returning, so the user sees both errors at once.
    setErrors(hasLocation ? QString() : QStringLiteral("Required"), checkAmount(m_amountText, money()));
    if (!m_locationError.isEmpty() || !m_amountError.isEmpty())
        return;
    startDetached(_submit(), QStringLiteral("Add Expense: submit"));
}

QCoro::Task<void> AddExpenseViewModel::_submit()
{
    // These pointers turn null if their object is destroyed while the coroutine waits, hence the
    // checks of notices after the wait.
    QPointer<NoticeCenter> notices = app().notices();
    QPointer<ExpenseService> expenses = app().expenses();

    ExpenseDraft draft;
    // Reads the text again with the same format as the check in submit, so the zero fallback is
    // not expected to be used.
    draft.amount = readTypedAmount(m_amountText, money(), false).amount.value_or(Money()).toReal();
    // submit has just checked this row, and the coroutine runs straight on to its first wait, so
    // the list cannot change in between.
    draft.locationId = app().business()->locations().at(m_locationIndex).id;
    draft.categoryId = chosenCategoryId();
    if (draft.categoryId) {
        const QList<ExpenseCategory> subs = app().expenses()->subCategoriesOf(*draft.categoryId);
        if (within(m_subCategoryIndex, subs.size()))
            draft.subCategoryId = subs.at(m_subCategoryIndex).id;
    }
    const QList<Tax> taxes = app().taxes()->taxes();
    if (within(m_taxIndex, taxes.size())) {
        draft.taxId = taxes.at(m_taxIndex).id;
        // A total of 2000 at 7.5 percent records a tax of 150, and draft.amount stays 2000.
        draft.taxAmount = taxOn(draft.amount, taxes.at(m_taxIndex).amount);
    }
    draft.paymentMethod = ExpenseService::paymentMethodCodes().value(m_paymentIndex, QStringLiteral("cash"));
    draft.note = m_noteText;

    setBusy(true);
    const auto created = co_await guarded(this, expenses->createExpense(draft));
    // After the wait the dialog may be gone; its members are touched only when it is still there.
    if (!created.ownerGone())
        setBusy(false);
    // On failure added is not emitted, and the typed values stay for another try.
    if (created.failed()) {
        if (notices)
            notices->show(QStringLiteral("Error: ") + created.failure(), NoticeCenter::Red);
        co_return;
    }
    if (notices)
        notices->show(QStringLiteral("Expense added and queued for sync"), NoticeCenter::Green);
    if (!created.ownerGone())
        emit added();
}
