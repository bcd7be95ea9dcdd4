#pragma once

#include "jsonutil.h"

namespace sim {

// The demo shop's products, in the server's product-list shape: single products with one
// variation, variable products with two to four, stock per location (some out of stock, some
// low), group prices with text ids, pictures served by the simulator, and the gaps real data has.
class DemoCatalogue
{
public:
    // `variableCount` of the `count` products are variable, spread evenly through the list.
    static Json products(int count, int variableCount);
};

} // namespace sim
