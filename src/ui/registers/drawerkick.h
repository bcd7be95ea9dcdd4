#pragma once

struct Sale;
class AppServices;

// Opens the cash drawer after a sale paid at least partly in cash, when the drawer is set up.
void openDrawerForCash(AppServices &services, const Sale &sale);
// "No Sale": opens the drawer with no sale; false when the drawer is not set up or failed.
bool openDrawerNoSale(AppServices &services);
