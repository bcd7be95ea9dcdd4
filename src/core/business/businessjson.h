#pragma once

#include "business/businessdetails.h"
#include "business/businesslocation.h"
#include "net/jsonfields.h"

#include <QList>

// Reads the server's business answer (wrapped in "business" or not) and the stored form.
BusinessDetails businessDetailsFromJson(const Json &json);
// The stored form; the carousel list is not written, it is derived again from pos_settings.
Json toJson(const BusinessDetails &details);

BusinessLocation businessLocationFromJson(const Json &json);
Json toJson(const BusinessLocation &location);

// The stored location list: an array of {"id", "name"} objects.
QList<BusinessLocation> businessLocationsFromJson(const Json &array);
Json toJson(const QList<BusinessLocation> &locations);
