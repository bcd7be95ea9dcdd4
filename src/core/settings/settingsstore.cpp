#include "settings/settingsstore.h"

#include "common/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The file holds login data: create it readable by its owner only before anything is written,
// so no copy of it is ever readable by others. (QSettings keeps the mode of an existing file.)
void prepareFile(const QString &filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!QFile::exists(filePath)) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly, kOwnerOnly))
            file.close();
    }
}
}

std::unique_ptr<SettingsStore> SettingsStore::openDefault()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return std::make_unique<SettingsStore>(dir + QStringLiteral("/settings.ini"));
}

SettingsStore::SettingsStore(const QString &filePath) : m_filePath(filePath)
{
    prepareFile(filePath);
    const QSettings file(filePath, QSettings::IniFormat);
    for (const QString &key : file.allKeys())
        m_values.insert(key, file.value(key));
}

std::optional<QString> SettingsStore::text(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (!v.isValid())
        return std::nullopt;
    if (v.typeId() != QMetaType::QString)
        throw AppError(QStringLiteral("Setting %1 is not a text.").arg(key));
    return v.toString();
}

std::optional<qint64> SettingsStore::wholeNumber(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLongLong(&ok) : 0;
    if (!ok)
        throw AppError(QStringLiteral("Setting %1 is not a whole number.").arg(key));
    return n;
}

std::optional<bool> SettingsStore::flag(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (!v.isValid())
        return std::nullopt;
    const QString t = v.typeId() == QMetaType::QString ? v.toString().trimmed().toLower() : QString();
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
    write(key, std::nullopt);
}

void SettingsStore::write(const QString &key, const std::optional<QString> &value)
{
    // A QSettings object keeps the first error it met for ever, and keeps a failed change
    // pending for its next sync. A fresh one per write reports this write alone, and a failed
    // change is taken back so it cannot reach the file later behind the caller's back.
    QSettings file(m_filePath, QSettings::IniFormat);
    const QVariant old = m_values.value(key);
    if (value)
        file.setValue(key, *value);
    else
        file.remove(key);
    file.sync();
    if (file.status() != QSettings::NoError) {
        if (old.isValid())
            file.setValue(key, old);
        else
            file.remove(key);
        throw AppError(QStringLiteral("The settings file %1 could not be written.").arg(m_filePath));
    }
    if (value)
        m_values.insert(key, *value);
    else
        m_values.remove(key);
    QFile::setPermissions(m_filePath, kOwnerOnly);
}
