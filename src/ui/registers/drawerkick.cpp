/*
 * Opens the cash drawer, either for a sale with a cash payment or on request without a sale, and
 * passes a reason and the cashier's name along with each opening.
 */
#include "drawerkick.h"

#include "auth/authservice.h"
#include "registers/cashdrawer.h"
#include "registers/shiftreportservice.h"
#include "sales/sale.h"
#include "shell/appservices.h"

namespace {

// Without an authentication service the name is empty, and the drawer can still be opened.
QString cashier(AppServices &services)
{
    return services.auth() ? ShiftReportService::cashierName(services.auth()->user()) : QString();
}

} // namespace

void openDrawerForCash(AppServices &services, const Sale &sale)
{
    CashDrawer *drawer = services.cashDrawer();
    if (!drawer || !drawer->enabled())
        return;
    // The first cash line with a positive amount opens the drawer and ends the loop: card 30, cash
    // 10, cash 5 gives one opening. A cash line of 0 does not count.
    for (const SalePayment &p : sale.payments) {
        if (p.method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0 && p.amount > 0) {
            drawer->open(QStringLiteral("Sale ") + sale.localId.left(8), cashier(services));
            return;
        }
    }
}

bool openDrawerNoSale(AppServices &services)
{
    CashDrawer *drawer = services.cashDrawer();
    return drawer && drawer->open(QStringLiteral("No Sale"), cashier(services));
}
