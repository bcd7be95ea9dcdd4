#pragma once

#include "common/formatting.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The business the terminal works for, as last received from the server.
struct BusinessDetails
{
    QString name = QStringLiteral("BRIMTEL");
    QString currencySymbol = Format::defaultCurrencySymbol();
    QString currencyCode = QStringLiteral("NGN");
    QString thousandSeparator = QStringLiteral(",");
    QString decimalSeparator = QStringLiteral(".");
    qint64 locationId = 1;
    std::optional<qint64> id;
    std::optional<QString> addressLine1;
    std::optional<QString> mobile;
    std::optional<QString> taxNumber1;
    QVariantMap posSettings;
    QStringList carouselImages; // up to ten picture names for the customer display

    bool operator==(const BusinessDetails &) const = default;
};

// The symbol amounts are written with: the business's, or the default while none is held.
inline QString currencySymbolOf(const std::optional<BusinessDetails> &details)
{
    return details ? details->currencySymbol : Format::defaultCurrencySymbol();
}
