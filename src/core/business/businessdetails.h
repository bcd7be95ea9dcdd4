#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The business the terminal works for, as last received from the server.
struct BusinessDetails
{
    QString name = QStringLiteral("BRIMTEL");
    QString currencySymbol = QStringLiteral("₦");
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
