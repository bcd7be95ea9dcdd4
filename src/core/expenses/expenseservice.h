#pragma once

#include "auth/recordowners.h"
#include "common/clock.h"
#include "expenses/expense.h"
#include "expenses/expensecategory.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ApiClient;
class BusinessDetailsSource;
class NetworkChecker;
class RecordStore;
class SettingsService;

// What the expense dialog hands to createExpense.
struct ExpenseDraft
{
    std::optional<qint64> categoryId{};
    qint64 locationId = 0;
    QString note{};
    std::optional<QString> paymentMethod{};
    std::optional<qint64> subCategoryId{};
    double amount = 0;
    double taxAmount = 0;
    std::optional<qint64> taxId{};
};

struct ExpenseServiceDeps
{
    ApiClient &api;
    RecordStore &store;
    BusinessDetailsSource &business;
    SettingsService &settings;
    NetworkChecker &network;
    Clock clock = systemClock();
    UuidGenerator newId = systemUuidGenerator();
    // Each expense is recorded as its cashier's and goes up only under their login.
    RecordOwners owners{};
};

// Expenses paid out of the till: stored in expenses_box at once, uploaded to the server when
// one is made online and by every pass of the sync loop. Also the expense categories, kept in
// expense_categories_box for offline use. Observable.
class ExpenseService : public QObject
{
    Q_OBJECT
public:
    explicit ExpenseService(ExpenseServiceDeps deps, QObject *parent = nullptr);

    // The payment methods offered, in order, and the text shown for each ("BANK TRANSFER").
    static QStringList paymentMethodCodes();
    static QString paymentMethodLabel(const QString &code);

    QList<ExpenseCategory> categories() const { return m_categories; }
    QList<ExpenseCategory> parentCategories() const;
    QList<ExpenseCategory> subCategoriesOf(qint64 categoryId) const;
    bool isSyncingExpenses() const { return m_isSyncingExpenses; }
    // Expenses in expenses_box not yet accepted by the server.
    int unsyncedCount() const;

    // Downloads the categories into the box; on failure logs it and uses what the box holds.
    QCoro::Task<void> fetchCategories();
    // Stores the expense, notifies, starts an upload without waiting and yields the expense.
    // A failed store write is raised and nothing is uploaded.
    QCoro::Task<Expense> createExpense(ExpenseDraft draft);
    // The sync loop's upload of every unsynced expense (the same guarded upload createExpense
    // starts). Returns at once offline or while an upload runs.
    QCoro::Task<void> uploadUnsyncedExpenses();

signals:
    void changed();

private:
    QCoro::Task<void> _syncUnsyncedExpenses();

    ExpenseServiceDeps m_deps;
    QList<ExpenseCategory> m_categories;
    bool m_isSyncingExpenses = false;
};
