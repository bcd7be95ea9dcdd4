/*
 * Resolves a unit price from the most specific source that has one, and tells separately whether
 * the default price allows a sale.
 */
#include "products/product.h"

#include "common/log.h"
#include "common/formatting.h"
#include "common/numbers.h"

double Product::getPrice(std::optional<qint64> groupId) const
{
    // An existing group entry wins even at 0; a group without one falls through.
    if (groupId) {
        auto it = groupPrices.constFind(*groupId);
        if (it != groupPrices.constEnd()) {
            blog(QStringLiteral("Price Resolution: Group Price %1 used (Group ID: %2) for product %3")
                     .arg(Format::real(*it))
                     .arg(*groupId)
                     .arg(id));
            return *it;
        }
    }
    const double variation = cleanNumber(variationPrice);
    // A variation price of 0 or less falls through to sellPrice.
    if (variationPrice && variation > 0) {
        blog(QStringLiteral("Price Resolution: Variation Price %1 used for product %2").arg(Format::real(variation)).arg(id));
        return variation;
    }
    const double price = cleanNumber(sellPrice);
    blog(QStringLiteral("Price Resolution: Default Price %1 used for product %2").arg(Format::real(price)).arg(id));
    return price;
}

bool Product::isSellable() const
{
    // Group and variation prices do not count here.
    return sellPrice.has_value() && cleanNumber(sellPrice) > 0;
}
