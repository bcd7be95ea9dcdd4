/*
 * Decides which buttons the selling screen's top bar offers and carries out their presses, and
 * also gives the thermal printer switch and the location text. A fixed table is filtered by known
 * routes and the user's permissions into m_buttons, which press then searches, so a button that
 * was filtered out cannot be pressed by name. Changes in the services come back as signals that
 * rebuild the list or have the texts read again.
 */
#include "topbarviewmodel.h"

#include "business/businessservice.h"
#include "settings/settingsservice.h"
#include "business/uploadlocation.h"

#include "auth/authservice.h"
#include "common/detached.h"
#include "sales/cartprovider.h"
#include "settings/settingsservice.h"
#include "shell/appservices.h"

namespace {

// One row of the table. The const char texts are read with fromLatin1, so they must stay within
// Latin-1.
struct TopButton
{
    const char *name;
    const char *iconName;
    const char *route;       // empty: handled here
    const char *mode;        // the register dialog's mode
    QStringList permissions; // any of them; empty: always
    bool textButton;
};

// The order here is the order on the bar. Names must be unique, since press goes by the first
// match.
const QList<TopButton> &topButtons()
{
    static const QList<TopButton> list{
        {"Back", "arrow-back", "", "", {}, false},
        {"Customer Display", "monitor", "", "", {}, false},
        {"Close Register", "lock", "cashRegister", "closing", {QStringLiteral("close_cash_register")}, false},
        {"Register Details", "point-of-sale", "cashRegister", "details",
         {QStringLiteral("view_cash_register"), QStringLiteral("close_cash_register")}, false},
        {"Calculator", "calculator", "calculator", "", {}, false},
        {"Return Sale", "history", "returnSale", "", {QStringLiteral("access_sell_return")}, false},
        {"Suspend Sale", "pause", "suspendedSales", "", {}, false},
        {"Saved Quotations", "document", "savedQuotations", "", {QStringLiteral("access_sell_quotation")}, false},
        {"Add Expense", "wallet", "addExpense", "", {QStringLiteral("expense.add")}, true},
    };
    return list;
}

} // namespace

TopBarViewModel::TopBarViewModel(QObject *parent) : ScreenViewModel(parent) {}

void TopBarViewModel::attach(AppServices &services)
{
    connect(services.settings(), &SettingsService::changed, this, &TopBarViewModel::locationChanged);
    connect(services.business(), &BusinessService::changed, this, &TopBarViewModel::locationChanged);
    // Anything read before the services were attached got the fallback values, so the properties
    // are announced once here, without waiting for a change.
    emit locationChanged();
    connect(services.auth(), &AuthService::changed, this, &TopBarViewModel::rebuild);
    connect(services.navigator(), &Navigator::routesChanged, this, &TopBarViewModel::rebuild);
    connect(services.settings(), &SettingsService::changed, this, &TopBarViewModel::thermalChanged);
    rebuild();
    emit thermalChanged();
}

// Makes the list anew from the table on each call, so a permission or route that comes or goes is
// followed in both directions.
void TopBarViewModel::rebuild()
{
    QVariantList buttons;
    for (const TopButton &entry : topButtons()) {
        const QString route = QString::fromLatin1(entry.route);
        if (!route.isEmpty() && !app().navigator()->hasRoute(route))
            continue;
        // One permission of the list is enough: a user with only close_cash_register still gets
        // "Register Details". An empty list starts out as allowed and the loop leaves it so.
        bool allowed = entry.permissions.isEmpty();
        for (const QString &permission : entry.permissions)
            allowed = allowed || app().auth()->hasPermission(permission);
        if (!allowed)
            continue;
        QVariantMap properties;
        // An empty mode is a string whose first character is the terminator, so the screen opened
        // gets no mode property at all.
        if (*entry.mode)
            properties.insert(QStringLiteral("mode"), QString::fromLatin1(entry.mode));
        buttons.append(QVariantMap{
            {QStringLiteral("name"), QString::fromLatin1(entry.name)},
            {QStringLiteral("iconName"), QString::fromLatin1(entry.iconName)},
            {QStringLiteral("route"), route},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("textButton"), entry.textButton},
        });
    }
    // The lists are compared by content, so a change of the user or routes that leaves the same
    // buttons does not make the view build them again.
    if (buttons == m_buttons)
        return;
    m_buttons = buttons;
    emit buttonsChanged();
}

QStringList TopBarViewModel::buttonNames() const
{
    QStringList names;
    for (const QVariant &b : m_buttons)
        names.append(b.toMap().value(QStringLiteral("name")).toString());
    return names;
}

// A button with a route opens it with the properties stored by rebuild. Buttons without one are
// told apart by name, so a new table row with an empty route needs its own branch here, or
// pressing it does nothing.
void TopBarViewModel::press(const QString &name)
{
    if (!services())
        return;
    for (const QVariant &b : m_buttons) {
        const QVariantMap button = b.toMap();
        if (button.value(QStringLiteral("name")).toString() != name)
            continue;
        const QString route = button.value(QStringLiteral("route")).toString();
        if (!route.isEmpty())
            navigate(route, button.value(QStringLiteral("properties")).toMap());
        else if (name == QLatin1String("Back"))
            back();
        else if (name == QLatin1String("Customer Display"))
            startDetached(app().customerDisplay()->launchCustomerDisplay(), QStringLiteral("POS screen: customer display"));
        return;
    }
}

bool TopBarViewModel::useThermalPrinter() const
{
    return services() && app().settings()->useThermalPrinter();
}

void TopBarViewModel::setUseThermalPrinter(bool on)
{
    // Without services nothing is stored, and setting the present value again writes nothing and
    // emits nothing.
    if (!services() || useThermalPrinter() == on)
        return;
    app().settings()->setUseThermalPrinter(on);
    emit thermalChanged();
}

// Finds the name for the id given by uploadLocationId. With id 3 and locations 1 "Main" and 3
// "Harbour" the text is "Location: Harbour". An id that is not in the list, or a location with an
// empty name, ends at the fixed text.
QString TopBarViewModel::locationText() const
{
    if (!services())
        return QStringLiteral("Location: Headquarter");
    const qint64 id = uploadLocationId(app().settings(), app().business());
    for (const BusinessLocation &location : app().business()->locations())
        if (location.id == id && !location.name.isEmpty())
            return QStringLiteral("Location: ") + location.name;
    // No names held (an installation that never synced): the fixed text.
    return QStringLiteral("Location: Headquarter");
}
