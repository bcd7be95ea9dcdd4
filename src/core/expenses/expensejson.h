#pragma once

#include "expenses/expense.h"
#include "expenses/expensecategory.h"
#include "net/jsonfields.h"

// Expenses are written only (the upload adds to this form).
Json toJson(const Expense &expense);

Json toJson(const ExpenseCategory &category);
ExpenseCategory expenseCategoryFromJson(const Json &json);
