#pragma once

#include <QList>
#include <QString>
#include <functional>

class SettingsService;

// Every setting of the terminal in one list: its key, what it holds, and how it is read,
// checked and written. The operator tool lists and sets settings through it and the settings
// screen checks its fields with the same rules, so a value refused in one is refused in both.
namespace SettingsTable {

enum class Kind { Text, WholeNumber, Flag };

struct Entry
{
    QString key;
    Kind kind;
    QString summary;
    // The value as text, the default when the key is absent ("" when there is none).
    std::function<QString(const SettingsService &)> read;
    // Why `text` cannot be stored, or empty when it can. Installation values always refuse.
    std::function<QString(const QString &text)> check;
    // Stores checked text through the service's setter (which notifies).
    std::function<void(SettingsService &, const QString &text)> write;
    bool secret = false; // listed as set or not, never printed
};

const QList<Entry> &entries();
// The entry of `key`, or null when there is no such setting.
const Entry *find(const QString &key);
// Checks and writes; the refusal message when the value is refused (nothing is written then).
QString set(SettingsService &settings, const QString &key, const QString &text);

// The rules themselves, for the settings screen's fields.
QString businessNameError(const QString &name);
QString syncIntervalError(qint64 seconds);
QString receiptPrinterError(const QString &name);
QString scanMinLengthError(qint64 keys);
QString scanKeyGapError(qint64 milliseconds);
QString cataloguePageSizeError(qint64 products);
QString catalogueStallError(qint64 seconds);

inline constexpr qint64 kMinSyncInterval = 30;
inline constexpr qint64 kMaxSyncInterval = 300;
inline constexpr qint64 kSyncIntervalStep = 10;
inline constexpr qint64 kMinScanLength = 2;
inline constexpr qint64 kMaxScanLength = 64;
inline constexpr qint64 kMinScanGap = 5;
inline constexpr qint64 kMaxScanGap = 100;

} // namespace SettingsTable
