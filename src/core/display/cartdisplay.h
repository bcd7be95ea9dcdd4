#pragma once

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

// What the cart needs of the customer display: implemented by SecondaryDisplayService.
class CartDisplay
{
public:
    virtual ~CartDisplay() = default;
    virtual bool isSecondaryWindowOpen() const = 0;
    // Returns at once; delivery is not awaited and never fails towards the caller.
    virtual void updateCart(const nlohmann::ordered_json &snapshot) = 0;
    // Opens the window or brings it forward; never fails towards the caller.
    virtual QCoro::Task<void> launchCustomerDisplay(nlohmann::ordered_json launchMap) = 0;
};
