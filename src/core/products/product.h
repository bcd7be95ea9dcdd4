#pragma once

#include <QMap>
#include <QString>
#include <optional>

// One sellable item: a product without variations, or one variation of a product (several
// records then share `id` and differ in `variationId`).
struct Product
{
    qint64 id = 0;
    QString name;
    QString sku;
    QString type;
    std::optional<QString> image;
    std::optional<QString> sellPrice; // as received, a number in text
    double currentStock = 0;
    QString currency = QStringLiteral("NGN");
    QMap<qint64, double> groupPrices;
    std::optional<QString> variationPrice;
    std::optional<qint64> variationId;
    std::optional<qint64> categoryId;
    std::optional<QString> categoryName;
    std::optional<qint64> brandId;
    std::optional<QString> brandName;
    std::optional<QString> unitShortName;

    qint64 lineKey() const { return variationId.value_or(id); }

    // The unit price to charge for a price group (or none); logs which source was used.
    double getPrice(std::optional<qint64> groupId = std::nullopt) const;
    bool isSellable() const;

    bool operator==(const Product &) const = default;
};
