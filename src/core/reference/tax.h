/*
 * Defines a tax rate and the numbered fields it is stored under.
 */
#pragma once

#include "store/recordfields.h"

#include <QString>

// A tax rate, kept in taxes_box.
struct Tax
{
    qint64 id = 0;
    QString name;
    double amount = 0; // rate in percent: 7.5 means 7.5 %

    bool operator==(const Tax &) const = default;
};

template <>
struct StoredRecord<Tax>
{
    static constexpr quint8 typeId = 9;
    static constexpr const char *name = "Tax";
    // Unlike PaymentAccount's, these fields carry no JSON names, as taxes are never written back
    // as JSON.
    static constexpr auto fields = std::tuple{
        field(0, &Tax::id, FieldFlag::Required),
        field(1, &Tax::name, FieldFlag::Required),
        field(2, &Tax::amount),
    };
};
