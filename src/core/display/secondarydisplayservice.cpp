/*
 * Keeps track of the one customer display window and passes cart snapshots to it. m_windowId is
 * set while a window is believed usable; a failed call, an asynchronous error or the window's
 * disappearance clears it. Updates are then dropped until the next launch creates a new window.
 * Errors are logged and do not reach the cart.
 */
#include "secondarydisplayservice.h"

#include "windowfacility.h"
#include "common/apperror.h"
#include "common/log.h"

#include <QPointer>

namespace {
const QString updateCartMethod = QStringLiteral("updateCart");

QString jsonText(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.dump());
}
}

SecondaryDisplayService::SecondaryDisplayService(WindowFacility &facility, QObject *parent)
    : QObject(parent), m_facility(facility)
{
    connect(&m_facility, &WindowFacility::windowsChanged, this, &SecondaryDisplayService::_onWindowsChanged);
    connect(&m_facility, &WindowFacility::callFailed, this, &SecondaryDisplayService::_onCallFailed);
}

bool SecondaryDisplayService::isSecondaryWindowOpen() const
{
    return m_windowId.has_value();
}

QCoro::Task<void> SecondaryDisplayService::launchCustomerDisplay(nlohmann::ordered_json launchMap)
{
    // A second press while the window is still starting would open a second window: the launch
    // under way shows it anyway.
    if (m_launching)
        co_return;
    m_launching = true;
    // The service may be destroyed during any wait below, so members are touched only after
    // checking this pointer.
    QPointer<SecondaryDisplayService> self(this);

    bool shown = false;
    if (m_windowId) {
        try {
            co_await m_facility.showWindow(*m_windowId);
            shown = true;
        } catch (...) {
            if (!self)
                co_return;
            blog(QStringLiteral("Failed to show existing window, re-creating: ") + currentErrorText());
            // With the id cleared and shown still false, the code below goes on to create a new
            // window.
            m_windowId.reset();
        }
    }
    if (!self)
        co_return;

    if (!shown) {
        try {
            // Inside the try because dump() throws on text that is not valid UTF-8.
            const QString argument = jsonText(launchMap);
            const QString id = co_await m_facility.createWindow(argument);
            if (!self)
                co_return;
            // Set before the window is shown, so cart updates made during that wait already have a
            // target; if showing fails, the handler clears it again.
            m_windowId = id;
            co_await m_facility.showWindow(id);
        } catch (...) {
            if (!self)
                co_return;
            blog(QStringLiteral("Failed to launch secondary window: ") + currentErrorText());
            m_windowId.reset();
        }
    }
    if (self)
        m_launching = false;
}

void SecondaryDisplayService::updateCart(const nlohmann::ordered_json &snapshot)
{
    if (!m_windowId)
        return;
    try {
        m_facility.invokeMethod(*m_windowId, updateCartMethod, jsonText(snapshot));
    } catch (...) {
        blog(QStringLiteral("Error updating cart on secondary display: ") + currentErrorText());
        m_windowId.reset();
    }
}

void SecondaryDisplayService::_onCallFailed(const QString &windowId, const QString &error)
{
    // A late error from an earlier window must not clear the id of its successor.
    if (!m_windowId || *m_windowId != windowId)
        return;
    blog(QStringLiteral("Async error updating cart on secondary display: ") + error);
    m_windowId.reset();
}

void SecondaryDisplayService::_onWindowsChanged()
{
    // Also reached from within createWindow, which announces the new window before its id is
    // stored here.
    if (!m_windowId)
        return;
    if (!m_facility.windowIds().contains(*m_windowId)) {
        m_windowId.reset();
        blog(QStringLiteral("Customer Display window closed and cleaned up."));
    }
}
