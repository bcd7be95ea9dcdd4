/*
 * Settles the location id of an upload by trying two optional sources in turn, caching nothing, so
 * both are asked anew at each call.
 */
#include "business/uploadlocation.h"

#include "business/businessdetailssource.h"
#include "settings/settingsservice.h"

qint64 uploadLocationId(const SettingsService *settings, const BusinessDetailsSource *business)
{
    if (settings) {
        if (const std::optional<qint64> id = settings->terminalLocationId())
            return *id;
    }
    if (business) {
        if (const std::optional<BusinessDetails> details = business->details())
            return details->locationId;
    }
    return 1;
}
