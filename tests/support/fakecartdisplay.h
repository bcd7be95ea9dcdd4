#pragma once

#include "display/cartdisplay.h"

#include <vector>

// Records what the cart sends to the customer display; `windowOpen` stands for a held window.
class FakeCartDisplay : public CartDisplay
{
public:
    bool windowOpen = false;
    std::vector<nlohmann::ordered_json> snapshots;
    std::vector<nlohmann::ordered_json> launches;

    bool isSecondaryWindowOpen() const override { return windowOpen; }
    void updateCart(const nlohmann::ordered_json &snapshot) override { snapshots.push_back(snapshot); }
    QCoro::Task<void> launchCustomerDisplay(nlohmann::ordered_json launchMap) override
    {
        launches.push_back(std::move(launchMap));
        windowOpen = true;
        co_return;
    }
};
