/*
 * Defines an expense category and its field table, which unlike that of Expense also names each
 * field's JSON key, so fieldsToJson can write a category without code of its own.
 */
#pragma once

#include "store/recordfields.h"

#include <QString>
#include <optional>

struct ExpenseCategory
{
    qint64 id = 0;
    QString name;
    qint64 businessId = 0;
    // Holds the id of another category; subCategoriesOf compares against it to find the children.
    std::optional<qint64> parentId; // none for a top-level category

    bool operator==(const ExpenseCategory &) const = default;
};

template <>
struct StoredRecord<ExpenseCategory>
{
    static constexpr quint8 typeId = 20;
    static constexpr const char *name = "ExpenseCategory";
    static constexpr auto fields = std::tuple{
        field(0, "id", &ExpenseCategory::id, FieldFlag::Required),
        field(1, "name", &ExpenseCategory::name, FieldFlag::Required),
        field(2, "business_id", &ExpenseCategory::businessId, FieldFlag::Required),
        field(3, "parent_id", &ExpenseCategory::parentId, FieldFlag::JsonOmitNone),
    };
};
