#pragma once

#include "business/businessdetails.h"
#include "sales/saleitem.h"

#include <QList>
#include <nlohmann/json.hpp>
#include <optional>

// The two messages the terminal sends to the customer display, with their member order fixed.

// The launch map, sent once as the display window's argument: business_name, currency and
// carousel_images of the business details, or "BRIMTEL", "₦" and [] when there are none.
nlohmann::ordered_json customerDisplayLaunchMap(const std::optional<BusinessDetails> &details);

// The cart snapshot of every updateCart message: the lines (product_name, variation "Ref: <id>"
// or null, quantity, unit_price, subtotal) and the cart's figures, amounts as two-decimal texts.
nlohmann::ordered_json cartSnapshot(const QList<SaleItem> &items, double subtotal, double discountTotal,
                                    double taxAmount, double total);
