/*
 * Chooses a product's unit price from its group, variation and default prices, with one shared
 * resolve so that the logging and the silent getter cannot disagree.
 */
#include "products/product.h"

#include "common/log.h"
#include "common/formatting.h"
#include "common/numbers.h"

namespace {
enum class PriceSource { Group, Variation, Default };

std::pair<double, PriceSource> resolve(const Product &p, std::optional<qint64> groupId)
{
    if (groupId) {
        // A listed group price is taken as it stands, even 0; a group that is not listed falls
        // through to the other prices.
        auto it = p.groupPrices.constFind(*groupId);
        if (it != p.groupPrices.constEnd())
            return {*it, PriceSource::Group};
    }
    const double variation = cleanNumber(p.variationPrice);
    // A variation price must be above zero to count: "0" beside a sell price of "150" gives 150.
    if (p.variationPrice && variation > 0)
        return {variation, PriceSource::Variation};
    return {cleanNumber(p.sellPrice), PriceSource::Default};
}
} // namespace

double Product::price(std::optional<qint64> groupId) const
{
    return resolve(*this, groupId).first;
}

double Product::getPrice(std::optional<qint64> groupId) const
{
    const auto [value, source] = resolve(*this, groupId);
    switch (source) {
    case PriceSource::Group:
        // groupId can be dereferenced here because resolve reports Group only when one was given.
        blog(QStringLiteral("Price Resolution: Group Price %1 used (Group ID: %2) for product %3").arg(Format::real(value)).arg(*groupId).arg(id));
        break;
    case PriceSource::Variation:
        blog(QStringLiteral("Price Resolution: Variation Price %1 used for product %2").arg(Format::real(value)).arg(id));
        break;
    case PriceSource::Default:
        blog(QStringLiteral("Price Resolution: Default Price %1 used for product %2").arg(Format::real(value)).arg(id));
        break;
    }
    return value;
}

bool Product::isSellable() const
{
    return sellPrice.has_value() && cleanNumber(sellPrice) > 0;
}
