/*
 * Opens the cash drawer by sending raw bytes to the receipt printer through the print queue, and
 * logs the outcome. A printer error becomes a false result, not an exception.
 */
#include "registers/cashdrawer.h"

#include "common/apperror.h"
#include "common/log.h"
#include "receipts/printerqueue.h"
#include "settings/settingsservice.h"

CashDrawer::CashDrawer(SettingsService &settings, PrinterQueue &queue, Clock clock)
    : m_settings(settings), m_queue(queue), m_clock(std::move(clock))
{
}

QByteArray CashDrawer::pulse()
{
    // The length is given because the third byte is zero; without it QByteArray would stop there
    // and keep only two bytes.
    return QByteArray("\x1B\x70\x00\x19\xFA", 5);
}

bool CashDrawer::enabled() const
{
    return m_settings.cashDrawer() && !m_settings.receiptPrinter().isEmpty();
}

bool CashDrawer::open(const QString &reason, const QString &cashier)
{
    if (!enabled())
        return false;
    const QString who = cashier.isEmpty() ? QStringLiteral("unknown cashier") : cashier;
    // Taken before printing, so the log shows when the opening was asked for.
    const QString when = m_clock().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    try {
        m_queue.printRaw(m_settings.receiptPrinter(), pulse(), QStringLiteral("CashDrawer"));
    } catch (...) {
        blog(QStringLiteral("Cash drawer failed to open (") + reason + QStringLiteral("): ") + currentErrorText());
        return false;
    }
    blog(QStringLiteral("Cash drawer opened: ") + reason + QStringLiteral(" by ") + who + QStringLiteral(" at ") + when);
    return true;
}
