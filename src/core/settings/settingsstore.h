#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// The persistent settings file shared by SettingsService and StorageService: loaded once,
// read from memory, written through at once. Values come back as text after a restart, so
// every read converts explicitly and refuses a value of the wrong type.
class SettingsStore
{
public:
    // The per-user file of the program (INI, readable by the user only).
    static std::unique_ptr<SettingsStore> openDefault();
    explicit SettingsStore(const QString &filePath);

    QString filePath() const { return m_settings.fileName(); }

    bool contains(const QString &key) const { return m_settings.contains(key); }
    std::optional<QString> text(const QString &key) const;
    std::optional<qint64> wholeNumber(const QString &key) const;
    std::optional<bool> flag(const QString &key) const;

    // Each write reaches the file before it returns; a failed write throws.
    void setText(const QString &key, const QString &value);
    void setWholeNumber(const QString &key, qint64 value);
    void setFlag(const QString &key, bool value);
    void remove(const QString &key);

private:
    void write(const QString &key, const QVariant &value);
    void commit();

    QSettings m_settings;
};
