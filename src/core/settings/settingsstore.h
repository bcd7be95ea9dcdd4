#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// The persistent settings file shared by SettingsService and StorageService (INI through
// QSettings): loaded once into memory, read from memory, written through to the file before
// each write returns. Values come back as text after a restart, so every read converts
// explicitly and refuses a value of the wrong type.
class SettingsStore
{
public:
    // The per-user file of the program (readable by the user only).
    static std::unique_ptr<SettingsStore> openDefault();
    explicit SettingsStore(const QString &filePath);

    QString filePath() const { return m_filePath; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    // Each read fails with an AppError when the stored value has another type.
    std::optional<QString> text(const QString &key) const;
    std::optional<qint64> wholeNumber(const QString &key) const;
    std::optional<bool> flag(const QString &key) const;

    // Each write reaches the file before it returns. A failed write throws and leaves memory
    // and file as they were.
    void setText(const QString &key, const QString &value);
    void setWholeNumber(const QString &key, qint64 value);
    void setFlag(const QString &key, bool value);
    void remove(const QString &key);

private:
    void write(const QString &key, const std::optional<QString> &value);

    QString m_filePath;
    QHash<QString, QVariant> m_values;
};
