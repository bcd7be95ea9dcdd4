#pragma once

#include "common/clock.h"

#include <QByteArray>
#include <QString>

class PrinterQueue;
class SettingsService;

// The cash drawer hangs off the receipt printer: it opens when the printer is sent the drawer
// pulse (ESC p 0 25 250: pin 2, 50 ms on, 500 ms off). Opt-in; every opening is logged with
// its reason, the time and the cashier.
class CashDrawer
{
public:
    CashDrawer(SettingsService &settings, PrinterQueue &queue, Clock clock = systemClock());

    static QByteArray pulse();

    // Whether the drawer is set up: the setting is on and a receipt printer is chosen.
    bool enabled() const;
    // Sends the pulse; false (and logged) when the drawer is off or the printer fails.
    bool open(const QString &reason, const QString &cashier);

private:
    SettingsService &m_settings;
    PrinterQueue &m_queue;
    Clock m_clock;
};
