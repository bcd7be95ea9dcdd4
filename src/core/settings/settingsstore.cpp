#include "settings/settingsstore.h"

#include "common/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

std::unique_ptr<SettingsStore> SettingsStore::openDefault()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return std::make_unique<SettingsStore>(dir + QStringLiteral("/settings.ini"));
}

SettingsStore::SettingsStore(const QString &filePath) : m_settings(filePath, QSettings::IniFormat)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
}

std::optional<QString> SettingsStore::text(const QString &key) const
{
    const QVariant v = m_settings.value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
        throw AppError(QStringLiteral("Setting %1 is not a text.").arg(key));
    return v.toString();
}

std::optional<qint64> SettingsStore::wholeNumber(const QString &key) const
{
    const QVariant v = m_settings.value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("Setting %1 is not a whole number.").arg(key));
    return n;
}

std::optional<bool> SettingsStore::flag(const QString &key) const
{
    const QVariant v = m_settings.value(key);
    if (!v.isValid())
        return std::nullopt;
    const QString t = v.toString().trimmed().toLower();
    if (t == QStringLiteral("true"))
        return true;
    if (t == QStringLiteral("false"))
        return false;
    throw AppError(QStringLiteral("Setting %1 is not true/false.").arg(key));
}

void SettingsStore::setText(const QString &key, const QString &value)
{
    write(key, value);
}

void SettingsStore::setWholeNumber(const QString &key, qint64 value)
{
    write(key, QString::number(value));
}

void SettingsStore::setFlag(const QString &key, bool value)
{
    write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void SettingsStore::remove(const QString &key)
{
    m_settings.remove(key);
    commit();
}

void SettingsStore::write(const QString &key, const QVariant &value)
{
    m_settings.setValue(key, value);
    commit();
}

void SettingsStore::commit()
{
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("The settings file %1 could not be written.").arg(m_settings.fileName()));
    // The file holds login data: keep it readable by its owner only.
    QFile::setPermissions(m_settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
