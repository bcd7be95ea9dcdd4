/*
 * Edits the terminal's settings in two ways. The business details, scanner timings, sync interval
 * and location are copied into members on attach, edited there, and written only by save after
 * check has passed. The printer, cash drawer, scanner mode and thermal switches are written the
 * moment they are changed. From the first save attempt on, edits to the checked fields run check
 * again, so error marks follow the typing.
 */
#include "settingsviewmodel.h"

#include <QPrinterInfo>

#include "auth/authservice.h"
#include "business/businessservice.h"
#include "common/apperror.h"
#include "settings/settingsservice.h"
#include "settings/settingstable.h"
#include "shell/appservices.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

SettingsViewModel::SettingsViewModel(QObject *parent) : ScreenViewModel(parent) {}

void SettingsViewModel::attach(AppServices &services)
{
    SettingsService *settings = services.settings();
    // Read once: later changes of the stored values do not overwrite what is being edited.
    // What this terminal never saved shows the server's details, not a placeholder.
    const std::optional<BusinessDetails> server = services.business()->details();
    // The saved name wins once there is one, even against a different server name; without server
    // details the settings' own value is used.
    m_businessName = settings->hasBusinessName() || !server ? settings->businessName() : server->name;
    m_businessAddress = settings->businessAddress();
    // Here emptiness decides: a saved address that is empty counts as not saved and gives way to
    // the server's. The phone below follows the same rule.
    if (m_businessAddress.isEmpty() && server)
        m_businessAddress = server->addressLine1.value_or(QString());
    m_businessPhone = settings->businessPhone();
    if (m_businessPhone.isEmpty() && server)
        m_businessPhone = phoneCharacters(server->mobile.value_or(QString()));
    m_scanMinLengthText = QString::number(settings->scanMinLength());
    m_scanKeyGapText = QString::number(settings->scanKeyGapMs());
    // An unreadable stored value must not stop the screen from opening: the interval falls back to
    // its default here, and the location below to no selection.
    try {
        m_syncInterval = int(settings->syncIntervalSeconds());
    } catch (const std::exception &) {
        m_syncInterval = int(SettingsService::kDefaultSyncInterval);
    }
    try {
        m_selectedLocationId = settings->terminalLocationId();
    } catch (const std::exception &) {
        m_selectedLocationId.reset();
    }
    // The switch alone follows the setting live.
    connect(settings, &SettingsService::changed, this, &SettingsViewModel::useThermalPrinterChanged);
    connect(services.business(), &BusinessService::changed, this, &SettingsViewModel::readLocations);
    readLocations();
    emit formChanged();
    emit useThermalPrinterChanged();
    emit selectedLocationIndexChanged();
}

void SettingsViewModel::opened()
{
    logShown(QStringLiteral("Settings"));
}

// The selection is kept as an id, so a new list can move it to another row; that is why the index
// is announced together with the list.
void SettingsViewModel::readLocations()
{
    QVariantList list;
    for (const BusinessLocation &location : app().business()->locations())
        list.append(QVariantMap{{QStringLiteral("id"), location.id}, {QStringLiteral("name"), location.name}});
    m_locations = list;
    emit locationsChanged();
    emit selectedLocationIndexChanged();
}

void SettingsViewModel::setBusinessName(const QString &name)
{
    if (m_businessName == name)
        return;
    m_businessName = name;
    // A corrected field is no longer marked.
    if (m_triedSave)
        check();
    emit formChanged();
}

void SettingsViewModel::setScanMinLengthText(const QString &text)
{
    if (m_scanMinLengthText == text)
        return;
    m_scanMinLengthText = text;
    if (m_triedSave)
        check();
    emit formChanged();
}

void SettingsViewModel::setScanKeyGapText(const QString &text)
{
    if (m_scanKeyGapText == text)
        return;
    m_scanKeyGapText = text;
    if (m_triedSave)
        check();
    emit formChanged();
}

// Fills in all three errors before judging, so one save attempt marks each wrong field. An empty
// text means no error.
bool SettingsViewModel::check()
{
    m_businessNameError = SettingsTable::businessNameError(m_businessName);
    // Parses first, then asks the rule: " 12 " is trimmed and judged as 12, while "3.5" or an
    // empty field fails to parse and gets the whole-number message.
    const auto whole = [](const QString &text, QString (*rule)(qint64)) {
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        return ok ? rule(value) : QStringLiteral("Enter a whole number");
    };
    m_scanMinLengthError = whole(m_scanMinLengthText, SettingsTable::scanMinLengthError);
    m_scanKeyGapError = whole(m_scanKeyGapText, SettingsTable::scanKeyGapError);
    return m_businessNameError.isEmpty() && m_scanMinLengthError.isEmpty() && m_scanKeyGapError.isEmpty();
}

// Row 0 is the print dialog, stored as an empty name. A chosen printer that the system no longer
// lists gets a row of its own, so the stored choice stays visible instead of seeming to be the
// dialog.
QVariantList SettingsViewModel::receiptPrinters() const
{
    QVariantList out{QVariantMap{{QStringLiteral("name"), QString()},
                                 {QStringLiteral("label"), QStringLiteral("Print dialog (choose each time)")}}};
    const QStringList names = m_printerNames ? m_printerNames() : QPrinterInfo::availablePrinterNames();
    for (const QString &name : names)
        out.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("label"), name}});
    const QString chosen = services() ? app().settings()->receiptPrinter() : QString();
    if (!chosen.isEmpty() && !names.contains(chosen))
        out.append(QVariantMap{{QStringLiteral("name"), chosen}, {QStringLiteral("label"), chosen + QStringLiteral(" (not available)")}});
    return out;
}

// Compares names rather than labels, since a missing printer's label has a suffix. An empty choice
// matches row 0.
int SettingsViewModel::receiptPrinterIndex() const
{
    const QString chosen = services() ? app().settings()->receiptPrinter() : QString();
    const QVariantList list = receiptPrinters();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].toMap().value(QStringLiteral("name")).toString() == chosen)
            return i;
    return 0;
}

bool SettingsViewModel::cashDrawer() const
{
    return services() && app().settings()->cashDrawer();
}

// The list is built anew here, so the index is checked against the present rows, not those the
// view last drew.
void SettingsViewModel::chooseReceiptPrinterAt(int index)
{
    const QVariantList list = receiptPrinters();
    if (!services() || index < 0 || index >= list.size())
        return;
    const QString name = list[index].toMap().value(QStringLiteral("name")).toString();
    const QString refusal = SettingsTable::receiptPrinterError(name);
    try {
        // A refusal by the rule is thrown so that it takes the same way to the notice as a failed
        // write.
        if (!refusal.isEmpty())
            throw AppError(refusal);
        app().settings()->setReceiptPrinter(name);
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
    // Sent after a failure as well, so the view reads the stored choice again and drops the one
    // that was not kept.
    emit receiptPrinterChanged();
}

void SettingsViewModel::setCashDrawer(bool on)
{
    if (!services())
        return;
    try {
        app().settings()->setCashDrawer(on);
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
    emit receiptPrinterChanged();
}

bool SettingsViewModel::scannerMode() const
{
    return services() && app().settings()->scannerMode();
}

// Stored at once rather than with save(); a failed write is shown to the user.
void SettingsViewModel::setScannerMode(bool on)
{
    if (!services())
        return;
    try {
        app().settings()->setScannerMode(on);
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        emit useThermalPrinterChanged();
    }
}

void SettingsViewModel::setBusinessAddress(const QString &address)
{
    if (m_businessAddress == address)
        return;
    m_businessAddress = address;
    emit formChanged();
}

// Drops every character outside the permitted set and keeps the order: "+1 (555) 0100 ext. 7"
// becomes "+1 (555) 0100  7", with both blanks around "ext." kept.
QString SettingsViewModel::phoneCharacters(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit() || c == u'+' || c == u'(' || c == u')' || c == u'-' || c == u' ')
            kept.append(c);
    }
    return kept;
}

void SettingsViewModel::setBusinessPhone(const QString &typed)
{
    // A phone number only: digits, +, brackets, dashes and blanks (pasted text included).
    const QString phone = phoneCharacters(typed);
    // With "555" kept and "555a" typed, the filtered text is unchanged, yet the field still shows
    // the "a". The signal makes it read "555" again.
    if (m_businessPhone == phone) {
        if (phone != typed)
            emit formChanged(); // the field shows what was kept
        return;
    }
    m_businessPhone = phone;
    emit formChanged();
}

void SettingsViewModel::setSyncInterval(int seconds)
{
    if (m_syncInterval == seconds)
        return;
    m_syncInterval = seconds;
    emit formChanged();
}

void SettingsViewModel::moveSyncInterval(double sliderValue)
{
    // Counts whole steps from the minimum, so a slider at 2.4 steps lands on step 2 and one at 2.5
    // on step 3. The clamp then holds positions beyond either end to the limits.
    const double steps = std::round((sliderValue - kMinInterval) / kIntervalStep);
    setSyncInterval(std::clamp(kMinInterval + int(steps) * kIntervalStep, kMinInterval, kMaxInterval));
}

QString SettingsViewModel::syncIntervalText() const
{
    return QStringLiteral("Sync Interval: %1s").arg(m_syncInterval);
}

QVariant SettingsViewModel::selectedLocationIdValue() const
{
    return m_selectedLocationId ? QVariant::fromValue(*m_selectedLocationId) : QVariant();
}

// -1 stands for no selection, and also for a selected id that the present list lacks; the id
// itself is kept and matches again if the location returns.
int SettingsViewModel::selectedLocationIndex() const
{
    if (!m_selectedLocationId)
        return -1;
    for (int i = 0; i < m_locations.size(); ++i)
        if (m_locations.at(i).toMap().value(QStringLiteral("id")).toLongLong() == *m_selectedLocationId)
            return i;
    return -1;
}

void SettingsViewModel::chooseLocationAt(int index)
{
    // An index outside the list, such as the -1 of an empty selection, leaves the choice alone.
    if (index < 0 || index >= m_locations.size())
        return;
    m_selectedLocationId = m_locations.at(index).toMap().value(QStringLiteral("id")).toLongLong();
    emit formChanged();
    emit selectedLocationIndexChanged();
}

// Thermal printing is the answer both before the services arrive and when the stored value cannot
// be read.
bool SettingsViewModel::useThermalPrinter() const
{
    if (!services())
        return true;
    SettingsService *settings = app().settings();
    try {
        return settings->useThermalPrinter();
    } catch (const std::exception &) {
        return true;
    }
}

void SettingsViewModel::setUseThermalPrinter(bool useThermal)
{
    if (!services())
        return;
    SettingsService *settings = app().settings();
    try {
        settings->setUseThermalPrinter(useThermal);
    } catch (...) {
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
        // The switch goes back to what is stored.
        emit useThermalPrinterChanged();
    }
}

void SettingsViewModel::save()
{
    _saveSettings();
}

// Two stages: check() must pass before the first write, so a bad field stops the save with nothing
// stored. The writes then run one after another and are not undone together.
void SettingsViewModel::_saveSettings()
{
    if (!services())
        return;
    SettingsService *settings = app().settings();
    // Set before the check, so that after a refused save each correction updates the marks at
    // once.
    m_triedSave = true;
    const bool valid = check();
    // Comes before the early return because the view learns of the new error texts through it.
    emit formChanged();
    if (!valid)
        return;

    try {
        // In this order; a failing write ends the save and what was written stays written.
        settings->setBusinessName(m_businessName);
        settings->setBusinessAddress(m_businessAddress);
        settings->setBusinessPhone(m_businessPhone);
        settings->setSyncInterval(m_syncInterval);
        // Without a selection the stored location is left as it is, not cleared.
        if (m_selectedLocationId)
            settings->setTerminalLocationId(*m_selectedLocationId);
        // Parsed without an ok flag because check() has just accepted this same trimmed text; a
        // change to the parsing there must be made here too.
        settings->setScanMinLength(m_scanMinLengthText.trimmed().toLongLong());
        settings->setScanKeyGapMs(m_scanKeyGapText.trimmed().toLongLong());
        notify(QStringLiteral("Settings saved successfully"));
    } catch (...) {
        // Not in the quiet: the cashier must not believe the settings were kept.
        notify(withoutExceptionPrefix(currentErrorText()), NoticeCenter::Red);
    }
}

void SettingsViewModel::logout()
{
    _logout();
}

void SettingsViewModel::_logout()
{
    if (!services())
        return;
    // The session ends before the navigation, so the home route opens with the user already logged
    // out.
    app().auth()->logout();
    // Every screen gives way to the login screen, so going back is impossible.
    navigate(QStringLiteral("home"));
}
