#pragma once

#include "cartdisplay.h"

#include <QObject>
#include <QString>
#include <optional>

class WindowFacility;

// Owns the customer display window from the terminal's side: opens it or brings it forward,
// mirrors cart snapshots to it without waiting, and forgets it whenever it is gone or a message
// to it fails. It never closes the window itself, and no display failure reaches its caller.
class SecondaryDisplayService : public QObject, public CartDisplay
{
    Q_OBJECT

public:
    explicit SecondaryDisplayService(WindowFacility &facility, QObject *parent = nullptr);

    bool isSecondaryWindowOpen() const override;
    void updateCart(const nlohmann::ordered_json &snapshot) override;
    QCoro::Task<void> launchCustomerDisplay(nlohmann::ordered_json launchMap) override;

    // The id of the window held, if any.
    std::optional<QString> windowId() const { return m_windowId; }

private:
    void _onWindowsChanged();
    void _onCallFailed(const QString &windowId, const QString &error);

    WindowFacility &m_facility;
    std::optional<QString> m_windowId;
    bool m_launching = false;
};
