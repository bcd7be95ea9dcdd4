#pragma once

#include "store/recordfields.h"

#include <QHash>
#include <QString>
#include <optional>

// A customer. Two contacts are the same customer when their ids are equal.
struct Contact
{
    qint64 id = 0;
    QString name;
    QString contactId;
    QString type;
    std::optional<qint64> sellingPriceGroupId;
    std::optional<double> creditLimit;
    std::optional<double> totalDue;

    // The anonymous buyer: id 1, "Walk-in Customer".
    static const Contact &walkIn();

    friend bool operator==(const Contact &a, const Contact &b) { return a.id == b.id; }
    // Every field, for tests and stored round trips.
    bool sameFields(const Contact &other) const;
};

inline size_t qHash(const Contact &c, size_t seed = 0) { return qHash(c.id, seed); }

template <>
struct StoredRecord<Contact>
{
    static constexpr quint8 typeId = 3;
    static constexpr const char *name = "Contact";
    static constexpr auto fields = std::tuple{
        field(0, "id", &Contact::id, FieldFlag::Required),
        field(1, "name", &Contact::name, FieldFlag::Required),
        field(2, "contact_id", &Contact::contactId, FieldFlag::Required),
        field(3, "type", &Contact::type, FieldFlag::Required),
        field(4, "selling_price_group_id", &Contact::sellingPriceGroupId),
        field(5, "credit_limit", &Contact::creditLimit),
        field(6, "total_due", &Contact::totalDue),
    };
};
