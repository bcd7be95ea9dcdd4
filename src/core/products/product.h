#pragma once

#include "store/recordfields.h"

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
    // False when the server keeps no stock count for it: it sells without a stock limit.
    bool stockTracked = true;

    qint64 lineKey() const { return variationId.value_or(id); }

    // The unit price to charge for a price group (or none); logs which source was used.
    double getPrice(std::optional<qint64> groupId = std::nullopt) const;
    // The same price without the log line: for lists that price every product they show.
    double price(std::optional<qint64> groupId = std::nullopt) const;
    bool isSellable() const;
    // Whether `quantity` more can be sold from the stock held.
    bool hasStockFor(double quantity) const { return !stockTracked || currentStock >= quantity; }

    bool operator==(const Product &) const = default;
};

template <>
struct StoredRecord<Product>
{
    static constexpr quint8 typeId = 0;
    static constexpr const char *name = "Product";
    static constexpr auto fields = std::tuple{
        field(0, &Product::id, FieldFlag::Required),
        field(1, &Product::name, FieldFlag::Required),
        field(2, &Product::sku, FieldFlag::Required),
        field(3, &Product::type, FieldFlag::Required),
        field(4, &Product::image),
        field(5, &Product::sellPrice),
        field(6, &Product::currentStock),
        field(7, &Product::currency),
        field(8, &Product::groupPrices),
        field(9, &Product::variationPrice),
        field(10, &Product::variationId),
        field(11, &Product::categoryId),
        field(12, &Product::categoryName),
        field(13, &Product::brandId),
        field(14, &Product::brandName),
        field(15, &Product::unitShortName),
        field(16, &Product::stockTracked, FieldFlag::WhenChanged),
    };
};
