/*
 * Converts a customer to and from JSON with matching member names.
 */
#pragma once

#include "customers/contact.h"
#include "net/jsonfields.h"

Contact contactFromJson(const Json &json);
Json toJson(const Contact &contact);
