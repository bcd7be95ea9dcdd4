#pragma once

#include <QtGlobal>

class BusinessDetailsSource;
class SettingsService;

// The location sent with uploads: the terminal's own location setting when set, else the
// business's default location, else 1. Either source may be missing.
qint64 uploadLocationId(const SettingsService *settings, const BusinessDetailsSource *business);
