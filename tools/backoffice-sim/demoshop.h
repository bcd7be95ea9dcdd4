#pragma once

#include "jsonutil.h"

namespace sim {

// The built-in demo shop in the data-file form (README.md): a business with two locations, its
// users, taxes, reference lists, payment accounts, expense categories, customers and a catalogue.
// Deterministic: the same sizes give the same shop.
class DemoShop
{
public:
    static constexpr int defaultProducts = 300;
    static constexpr int defaultVariableProducts = 40;

    static Json build(int products = defaultProducts, int variableProducts = defaultVariableProducts);

    // The demo OAuth client and users (simulator demo data, documented in README.md).
    static constexpr const char *clientId = "3";
    static constexpr const char *clientSecret = "Xq7RbN2mK9vLp4TzW8cHs1JdF6gYe3AuQ0iOnMt5";
    static constexpr const char *adminUser = "admin";
    static constexpr const char *adminPassword = "admin123";
    static constexpr const char *cashierUser = "cashier";
    static constexpr const char *cashierPassword = "cashier123";

    static Json allPermissions();
    static Json cashierPermissions();
};

} // namespace sim
