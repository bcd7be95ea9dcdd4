#include "settings/settingsservice.h"

#include "settings/settingsstore.h"

namespace {
const QString kApiBaseUrl = QStringLiteral("api_base_url");
const QString kSyncInterval = QStringLiteral("sync_interval");
const QString kBusinessName = QStringLiteral("business_name");
const QString kBusinessAddress = QStringLiteral("business_address");
const QString kBusinessPhone = QStringLiteral("business_phone");
const QString kUseThermal = QStringLiteral("use_thermal_printer");
const QString kTerminalLocation = QStringLiteral("terminal_location_id");
const QString kClientId = QStringLiteral("oauth_client_id");
const QString kClientSecret = QStringLiteral("oauth_client_secret");
}

SettingsService::SettingsService(SettingsStore &store, QObject *parent) : QObject(parent), m_store(store) {}

QString SettingsService::apiBaseUrl() const
{
    return m_store.text(kApiBaseUrl).value_or(QString());
}

qint64 SettingsService::syncIntervalSeconds() const
{
    return m_store.wholeNumber(kSyncInterval).value_or(kDefaultSyncInterval);
}

QString SettingsService::businessName() const
{
    return m_store.text(kBusinessName).value_or(QStringLiteral("BRIMTEL"));
}

QString SettingsService::businessAddress() const
{
    return m_store.text(kBusinessAddress).value_or(QString());
}

QString SettingsService::businessPhone() const
{
    return m_store.text(kBusinessPhone).value_or(QString());
}

bool SettingsService::useThermalPrinter() const
{
    return m_store.flag(kUseThermal).value_or(true);
}

std::optional<qint64> SettingsService::terminalLocationId() const
{
    return m_store.wholeNumber(kTerminalLocation);
}

std::optional<QString> SettingsService::oauthClientId() const
{
    return m_store.text(kClientId);
}

std::optional<QString> SettingsService::oauthClientSecret() const
{
    return m_store.text(kClientSecret);
}

void SettingsService::setSyncInterval(qint64 seconds)
{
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
    m_store.setText(kApiBaseUrl, apiBaseUrl);
    m_store.setText(kClientId, clientId);
    m_store.setText(kClientSecret, clientSecret);
    emit changed();
}
