/*
 * Answers the terminal's settings from the in-memory SettingsStore, filling gaps with defaults
 * and, for the server address and client values, with a machine-wide file read once at
 * construction. The value getters go through read(), which turns a wrongly typed value into an
 * absent one, so a single fallback covers both cases. Setters write to the store first and emit
 * changed() afterwards, so an exception from the write skips the signal. Input ranges are checked
 * in SettingsTable; a few getters here also limit what they return, whatever the file holds.
 */
#include "settings/settingsservice.h"

#include "common/apperror.h"
#include "common/log.h"
#include "settings/installation.h"
#include "settings/settingsstore.h"

#include <algorithm>
#include <QFileInfo>
#include <QSettings>

namespace {
// These are the key names in the settings file, so renaming one orphans the values already stored
// under it. SettingsTable spells out all of them except offline_login_days as its own entry names.
const QString kApiBaseUrl = QStringLiteral("api_base_url");
const QString kSyncInterval = QStringLiteral("sync_interval");
const QString kBusinessName = QStringLiteral("business_name");
const QString kBusinessAddress = QStringLiteral("business_address");
const QString kBusinessPhone = QStringLiteral("business_phone");
const QString kUseThermal = QStringLiteral("use_thermal_printer");
const QString kTerminalLocation = QStringLiteral("terminal_location_id");
const QString kClientId = QStringLiteral("oauth_client_id");
const QString kClientSecret = QStringLiteral("oauth_client_secret");
const QString kCataloguePageSize = QStringLiteral("catalogue_page_size");
const QString kCatalogueStall = QStringLiteral("catalogue_stall_seconds");
const QString kScannerMode = QStringLiteral("scanner_mode");
const QString kReceiptPrinter = QStringLiteral("receipt_printer");
const QString kCashDrawer = QStringLiteral("cash_drawer");
const QString kScanMinLength = QStringLiteral("scan_min_length");
const QString kScanKeyGap = QStringLiteral("scan_key_gap_ms");
const QString kOfflineLoginDays = QStringLiteral("offline_login_days");
}

SettingsService::SettingsService(SettingsStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    const QString file = Installation::machineDefaultsFile();
    // A missing file is normal: the machine defaults stay empty and nothing is logged.
    if (!QFileInfo::exists(file))
        return;
    QSettings machine(file, QSettings::IniFormat);
    // Blank values are dropped, so whatever m_machine holds is non-empty. A file with only some of
    // the three keys still serves those.
    for (const QString &key : {kApiBaseUrl, kClientId, kClientSecret}) {
        const QString value = machine.value(key).toString().trimmed();
        if (!value.isEmpty())
            m_machine.insert(key, value);
    }
    // Logged only when none of the three keys gave a value; the status tells an empty file from
    // one QSettings could not read.
    if (m_machine.isEmpty())
        blog(QStringLiteral("SettingsService: %1 holds no installation (%2)")
                 .arg(file, machine.status() == QSettings::NoError ? QStringLiteral("no values") : QStringLiteral("unreadable")));
}

std::optional<QString> SettingsService::machineDefault(const QString &key) const
{
    const auto it = m_machine.constFind(key);
    return it == m_machine.cend() ? std::nullopt : std::optional<QString>(*it);
}

bool SettingsService::isInstalled() const
{
    // Each value is resolved on its own, so the address may be the user's and the client the
    // machine's. An absent value and an empty one both count as missing.
    return !apiBaseUrl().isEmpty() && !oauthClientId().value_or(QString()).isEmpty()
        && !oauthClientSecret().value_or(QString()).isEmpty();
}

// A value of the wrong kind counts as absent, so its default applies.
template <class T, class Read>
std::optional<T> SettingsService::read(const QString &key, Read reader) const
{
    // The store's typed reads throw AppError on a value of the wrong kind. Only that type is
    // caught; any other exception reaches the caller.
    try {
        return reader(key);
    } catch (const AppError &e) {
        // Getters run again and again, so the key is remembered to keep one bad value from filling
        // the log. It stays remembered for the life of this object, even after the value is
        // corrected.
        if (!m_reported.contains(key)) {
            m_reported.insert(key);
            blog(QStringLiteral("SettingsService: %1 The default is used.").arg(e.message()));
        }
        return std::nullopt;
    }
}

QString SettingsService::apiBaseUrl() const
{
    // A stored empty text is still the user's own value and hides the machine default; a value of
    // the wrong kind does not.
    if (std::optional<QString> own = read<QString>(kApiBaseUrl, [this](const QString &k) { return m_store.text(k); }))
        return *own;
    return machineDefault(kApiBaseUrl).value_or(QString());
}

qint64 SettingsService::syncIntervalSeconds() const
{
    // Returned as stored, without the limits cataloguePageSize() applies: the range is checked by
    // SettingsTable before a value is written.
    return read<qint64>(kSyncInterval, [this](const QString &k) { return m_store.wholeNumber(k); }).value_or(kDefaultSyncInterval);
}

QString SettingsService::businessName() const
{
    return read<QString>(kBusinessName, [this](const QString &k) { return m_store.text(k); }).value_or(QStringLiteral("BRIMTEL"));
}

bool SettingsService::hasBusinessName() const
{
    // Asks for the key itself, because businessName() answers with its default and so cannot show
    // whether a name was saved.
    return m_store.contains(kBusinessName);
}

QString SettingsService::businessAddress() const
{
    return read<QString>(kBusinessAddress, [this](const QString &k) { return m_store.text(k); }).value_or(QString());
}

QString SettingsService::businessPhone() const
{
    return read<QString>(kBusinessPhone, [this](const QString &k) { return m_store.text(k); }).value_or(QString());
}

bool SettingsService::useThermalPrinter() const
{
    return read<bool>(kUseThermal, [this](const QString &k) { return m_store.flag(k); }).value_or(true);
}

std::optional<qint64> SettingsService::terminalLocationId() const
{
    // There is no default branch: callers get none both when the key is absent and when its value
    // is not a whole number, and must handle that.
    return read<qint64>(kTerminalLocation, [this](const QString &k) { return m_store.wholeNumber(k); });
}

std::optional<QString> SettingsService::oauthClientId() const
{
    // Falls back separately from the address and the secret, in the same order: the user's value,
    // then the machine's.
    if (std::optional<QString> own = read<QString>(kClientId, [this](const QString &k) { return m_store.text(k); }))
        return own;
    return machineDefault(kClientId);
}

std::optional<QString> SettingsService::oauthClientSecret() const
{
    if (std::optional<QString> own = read<QString>(kClientSecret, [this](const QString &k) { return m_store.text(k); }))
        return own;
    return machineDefault(kClientSecret);
}

qint64 SettingsService::offlineLoginDays() const
{
    const qint64 days = read<qint64>(kOfflineLoginDays, [this](const QString &k) { return m_store.wholeNumber(k); })
                            .value_or(kDefaultOfflineLoginDays);
    // A negative value in the file, such as -3, therefore reads as 0 and not as a limit in the
    // past.
    return days < 0 ? 0 : days; // zero: no offline login at all
}

void SettingsService::setOfflineLoginDays(qint64 days)
{
    // Stored as given; a negative number is only raised to zero when it is read.
    m_store.setWholeNumber(kOfflineLoginDays, days);
    emit changed();
}

QString SettingsService::receiptPrinter() const
{
    return read<QString>(kReceiptPrinter, [this](const QString &k) { return m_store.text(k); }).value_or(QString());
}

void SettingsService::setReceiptPrinter(const QString &printer)
{
    // Removing the key brings back the "none chosen" state, which receiptPrinter() reports as an
    // empty text.
    if (printer.isEmpty())
        m_store.remove(kReceiptPrinter);
    else
        m_store.setText(kReceiptPrinter, printer);
    emit changed();
}

bool SettingsService::cashDrawer() const
{
    // Off unless the file says true, so a terminal without this setting does not open a drawer.
    return read<bool>(kCashDrawer, [this](const QString &k) { return m_store.flag(k); }).value_or(false);
}

void SettingsService::setCashDrawer(bool on)
{
    m_store.setFlag(kCashDrawer, on);
    emit changed();
}

bool SettingsService::scannerMode() const
{
    return read<bool>(kScannerMode, [this](const QString &k) { return m_store.flag(k); }).value_or(false);
}

qint64 SettingsService::scanMinLength() const
{
    return read<qint64>(kScanMinLength, [this](const QString &k) { return m_store.wholeNumber(k); }).value_or(kDefaultScanMinLength);
}

qint64 SettingsService::scanKeyGapMs() const
{
    return read<qint64>(kScanKeyGap, [this](const QString &k) { return m_store.wholeNumber(k); }).value_or(kDefaultScanKeyGapMs);
}

void SettingsService::setScannerMode(bool on)
{
    m_store.setFlag(kScannerMode, on);
    emit changed();
}

void SettingsService::setScanMinLength(qint64 keys)
{
    m_store.setWholeNumber(kScanMinLength, keys);
    emit changed();
}

void SettingsService::setScanKeyGapMs(qint64 milliseconds)
{
    m_store.setWholeNumber(kScanKeyGap, milliseconds);
    emit changed();
}

void SettingsService::setSyncInterval(qint64 seconds)
{
    // The value is not checked here; callers that take typed input go through
    // SettingsTable::set(), which refuses a bad interval first.
    m_store.setWholeNumber(kSyncInterval, seconds);
    emit changed();
}

void SettingsService::setBusinessName(const QString &name)
{
    m_store.setText(kBusinessName, name);
    emit changed();
}

void SettingsService::setBusinessAddress(const QString &address)
{
    m_store.setText(kBusinessAddress, address);
    emit changed();
}

void SettingsService::setBusinessPhone(const QString &phone)
{
    m_store.setText(kBusinessPhone, phone);
    emit changed();
}

void SettingsService::setUseThermalPrinter(bool useThermal)
{
    m_store.setFlag(kUseThermal, useThermal);
    emit changed();
}

void SettingsService::setTerminalLocationId(qint64 locationId)
{
    m_store.setWholeNumber(kTerminalLocation, locationId);
    emit changed();
}

void SettingsService::setInstallation(const QString &apiBaseUrl, const QString &clientId, const QString &clientSecret)
{
    // One changed() follows all three writes, so a listener that reads the values back finds the
    // new address together with its own client. If a write throws, no signal is sent.
    m_store.setText(kApiBaseUrl, apiBaseUrl);
    m_store.setText(kClientId, clientId);
    m_store.setText(kClientSecret, clientSecret);
    emit changed();
}

qint64 SettingsService::cataloguePageSize() const
{
    const qint64 size = read<qint64>(kCataloguePageSize, [this](const QString &k) { return m_store.wholeNumber(k); })
                            .value_or(kDefaultCataloguePageSize);
    // The file can be edited by hand, past the check in SettingsTable, so the limits are applied
    // again on reading: 5 becomes 10 and 50000 becomes 10000.
    return std::clamp<qint64>(size, kMinCataloguePageSize, kMaxCataloguePageSize);
}

qint64 SettingsService::catalogueStallSeconds() const
{
    const qint64 seconds = read<qint64>(kCatalogueStall, [this](const QString &k) { return m_store.wholeNumber(k); })
                               .value_or(kDefaultCatalogueStallSeconds);
    // Keeps a hand-written 0 from reaching the download as a stall time of no length: it reads as
    // 1 second, and 900 reads as 600.
    return std::clamp<qint64>(seconds, kMinCatalogueStall, kMaxCatalogueStall);
}

void SettingsService::setCataloguePageSize(qint64 products)
{
    m_store.setWholeNumber(kCataloguePageSize, products);
    emit changed();
}

void SettingsService::setCatalogueStallSeconds(qint64 seconds)
{
    m_store.setWholeNumber(kCatalogueStall, seconds);
    emit changed();
}
