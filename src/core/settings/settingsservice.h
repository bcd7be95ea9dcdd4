#pragma once

#include <QObject>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

class SettingsStore;

// The terminal's settings. Getters read memory and return the default when a key is absent
// or holds a value of the wrong kind (logged once per key: a mistyped value in the file must
// not stop the terminal); each setter writes, waits for the store to accept it, then notifies
// (also when the value did not change). A failed write throws and does not notify.
class SettingsService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultSyncInterval = 60;
    static constexpr qint64 kDefaultCataloguePageSize = 1000;
    static constexpr qint64 kDefaultCatalogueStallSeconds = 30;
    static constexpr qint64 kMinCataloguePageSize = 10;
    static constexpr qint64 kMaxCataloguePageSize = 10000;
    static constexpr qint64 kMinCatalogueStall = 1;
    static constexpr qint64 kMaxCatalogueStall = 600;
    // A barcode scanner types a code faster than a person can: at least this many keys, each
    // within this many milliseconds of the last, ending in Enter or Tab.
    static constexpr qint64 kDefaultScanMinLength = 4;
    static constexpr qint64 kDefaultScanKeyGapMs = 30;
    // Days since a cashier's last online login during which an offline login is accepted.
    static constexpr qint64 kDefaultOfflineLoginDays = 7;

    // The server address and OAuth client fall back to the machine-wide default
    // (Installation::machineDefaultsFile) while this user has none of their own.
    explicit SettingsService(SettingsStore &store, QObject *parent = nullptr);
    // Whether the server address and both client values are set, from either place.
    bool isInstalled() const;

    QString apiBaseUrl() const;
    qint64 syncIntervalSeconds() const;
    QString businessName() const;
    // Whether the settings screen ever saved a business name (businessName() has a default).
    bool hasBusinessName() const;
    QString businessAddress() const;
    QString businessPhone() const;
    bool useThermalPrinter() const;
    std::optional<qint64> terminalLocationId() const;
    std::optional<QString> oauthClientId() const;
    std::optional<QString> oauthClientSecret() const;
    // The catalogue download: products asked for a page, and how long a page may make no
    // progress before it is asked for again.
    qint64 cataloguePageSize() const;
    qint64 catalogueStallSeconds() const;
    void setCataloguePageSize(qint64 products);
    void setCatalogueStallSeconds(qint64 seconds);
    // The receipt printer receipts and reports go straight to (no dialog); empty: none chosen.
    QString receiptPrinter() const;
    void setReceiptPrinter(const QString &printer); // empty forgets the choice
    // Open the cash drawer through the receipt printer after a cash sale and on "No Sale".
    bool cashDrawer() const;
    void setCashDrawer(bool on);
    bool scannerMode() const;
    qint64 scanMinLength() const;
    qint64 scanKeyGapMs() const;
    qint64 offlineLoginDays() const;

    void setSyncInterval(qint64 seconds);
    void setBusinessName(const QString &name);
    void setBusinessAddress(const QString &address);
    void setBusinessPhone(const QString &phone);
    void setUseThermalPrinter(bool useThermal);
    void setTerminalLocationId(qint64 locationId);
    void setScannerMode(bool on);
    void setScanMinLength(qint64 keys);
    void setScanKeyGapMs(qint64 milliseconds);
    void setOfflineLoginDays(qint64 days);

    // Installation values, written by the operator tool only (the program has no screen).
    void setInstallation(const QString &apiBaseUrl, const QString &clientId, const QString &clientSecret);

    SettingsStore &store() const { return m_store; }

signals:
    void changed();

private:
    template <class T, class Read>
    std::optional<T> read(const QString &key, Read reader) const;

    std::optional<QString> machineDefault(const QString &key) const;

    SettingsStore &m_store;
    QHash<QString, QString> m_machine; // the machine-wide installation, read once
    mutable QSet<QString> m_reported; // keys whose bad value was logged
};
