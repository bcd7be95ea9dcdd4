#pragma once

#include "shell/screenviewmodel.h"

#include <QVariantList>

// The selling screen's top bar: the picture buttons the user may use, in their fixed order,
// and the "Thermal" switch. A button whose dialog the window does not have yet (its route is
// missing) stays hidden rather than pretending; the list follows the login and the routes.
class TopBarViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // [{name, iconName, action, route, properties, textButton}], "name" being the tooltip.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY buttonsChanged)
    Q_PROPERTY(bool useThermalPrinter READ useThermalPrinter WRITE setUseThermalPrinter NOTIFY thermalChanged)
    // Where the sales of this screen are booked: the location the uploads name.
    Q_PROPERTY(QString locationText READ locationText NOTIFY locationChanged)

public:
    explicit TopBarViewModel(QObject *parent = nullptr);

    QVariantList buttons() const { return m_buttons; }
    QStringList buttonNames() const;
    bool useThermalPrinter() const;
    void setUseThermalPrinter(bool on);
    QString locationText() const;

    // Runs the button named `name` (its tooltip).
    Q_INVOKABLE void press(const QString &name);

signals:
    void buttonsChanged();
    void thermalChanged();
    void locationChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Auth | AppServices::Settings | AppServices::Cart | AppServices::Business
            | AppServices::CustomerDisplay;
    }
    void attach(AppServices &services) override;

private:
    void rebuild();

    QVariantList m_buttons;
};
