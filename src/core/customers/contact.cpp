/*
 * Holds the one shared walk-in customer, built on first use, and a comparison of all seven fields
 * for callers to whom equal ids are not enough.
 */
#include "customers/contact.h"

const Contact &Contact::walkIn()
{
    static const Contact walkIn{1, QStringLiteral("Walk-in Customer"), QStringLiteral("CO0001"),
                                QStringLiteral("customer"), std::nullopt, std::nullopt, std::nullopt};
    return walkIn;
}

bool Contact::sameFields(const Contact &o) const
{
    return id == o.id && name == o.name && contactId == o.contactId && type == o.type
        && sellingPriceGroupId == o.sellingPriceGroupId && creditLimit == o.creditLimit
        && totalDue == o.totalDue;
}
