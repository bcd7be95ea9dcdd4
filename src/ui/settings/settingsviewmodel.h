#pragma once

#include "shell/screenviewmodel.h"

#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

// The settings screen: the terminal's own business facts, its branch, the printer switch and
// the sync interval. The form is read once when the screen opens and written only by save(),
// except the printer switch, which writes at once.
class SettingsViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY formChanged)
    Q_PROPERTY(QString businessAddress READ businessAddress WRITE setBusinessAddress NOTIFY formChanged)
    Q_PROPERTY(QString businessPhone READ businessPhone WRITE setBusinessPhone NOTIFY formChanged)
    Q_PROPERTY(QString businessNameError READ businessNameError NOTIFY formChanged)
    Q_PROPERTY(int syncInterval READ syncInterval WRITE setSyncInterval NOTIFY formChanged)
    Q_PROPERTY(QString syncIntervalText READ syncIntervalText NOTIFY formChanged)
    // The chosen location's id, or undefined while none is chosen.
    Q_PROPERTY(QVariant selectedLocationId READ selectedLocationIdValue NOTIFY formChanged)
    // The business's locations as {id, name} maps, in the service's order.
    Q_PROPERTY(QVariantList locations READ locations NOTIFY locationsChanged)
    Q_PROPERTY(bool hasLocations READ hasLocations NOTIFY locationsChanged)
    // Where in `locations` the selected id sits; -1 when it is not listed (or none is chosen).
    Q_PROPERTY(int selectedLocationIndex READ selectedLocationIndex NOTIFY selectedLocationIndexChanged)
    Q_PROPERTY(bool useThermalPrinter READ useThermalPrinter NOTIFY useThermalPrinterChanged)
    // Scanner mode writes at once, as the printer switch does; its two thresholds with "Save".
    Q_PROPERTY(bool scannerMode READ scannerMode NOTIFY useThermalPrinterChanged)
    // Quick print: the system's printers as {name, label}, "Print dialog" (no printer) first;
    // a chosen printer the system no longer has is listed too, marked as missing. Written at once.
    Q_PROPERTY(QVariantList receiptPrinters READ receiptPrinters NOTIFY receiptPrinterChanged)
    Q_PROPERTY(int receiptPrinterIndex READ receiptPrinterIndex NOTIFY receiptPrinterChanged)
    Q_PROPERTY(bool cashDrawer READ cashDrawer NOTIFY receiptPrinterChanged)
    Q_PROPERTY(QString scanMinLengthText READ scanMinLengthText WRITE setScanMinLengthText NOTIFY formChanged)
    Q_PROPERTY(QString scanKeyGapText READ scanKeyGapText WRITE setScanKeyGapText NOTIFY formChanged)
    Q_PROPERTY(QString scanMinLengthError READ scanMinLengthError NOTIFY formChanged)
    Q_PROPERTY(QString scanKeyGapError READ scanKeyGapError NOTIFY formChanged)

public:
    static constexpr int kMinInterval = 30;
    static constexpr int kMaxInterval = 300;
    static constexpr int kIntervalStep = 10;

    explicit SettingsViewModel(QObject *parent = nullptr);

    QString businessName() const { return m_businessName; }
    void setBusinessName(const QString &name);
    QString businessAddress() const { return m_businessAddress; }
    void setBusinessAddress(const QString &address);
    QString businessPhone() const { return m_businessPhone; }
    void setBusinessPhone(const QString &phone);
    QString businessNameError() const { return m_businessNameError; }
    int syncInterval() const { return m_syncInterval; }
    // Whole seconds, as the slider gives them.
    void setSyncInterval(int seconds);
    QString syncIntervalText() const;
    std::optional<qint64> selectedLocationId() const { return m_selectedLocationId; }
    QVariant selectedLocationIdValue() const;
    QVariantList locations() const { return m_locations; }
    bool hasLocations() const { return !m_locations.isEmpty(); }
    int selectedLocationIndex() const;
    bool useThermalPrinter() const;
    bool scannerMode() const;
    QString scanMinLengthText() const { return m_scanMinLengthText; }
    void setScanMinLengthText(const QString &text);
    QString scanKeyGapText() const { return m_scanKeyGapText; }
    void setScanKeyGapText(const QString &text);
    QString scanMinLengthError() const { return m_scanMinLengthError; }
    QString scanKeyGapError() const { return m_scanKeyGapError; }

    Q_INVOKABLE void opened();
    // The slider moved: only 30, 40, ..., 300 can come of it.
    Q_INVOKABLE void moveSyncInterval(double sliderValue);
    // The drop-down: choose the location at this index of `locations`.
    Q_INVOKABLE void chooseLocationAt(int index);
    Q_INVOKABLE void setUseThermalPrinter(bool useThermal);
    Q_INVOKABLE void setScannerMode(bool on);
    QVariantList receiptPrinters() const;
    int receiptPrinterIndex() const;
    bool cashDrawer() const;
    Q_INVOKABLE void chooseReceiptPrinterAt(int index);
    Q_INVOKABLE void setCashDrawer(bool on);
    // The system's printers; tests give their own.
    void setPrinterNames(std::function<QStringList()> names) { m_printerNames = std::move(names); }
    Q_INVOKABLE void save();
    Q_INVOKABLE void logout();

signals:
    void receiptPrinterChanged();
    void formChanged();
    void locationsChanged();
    void selectedLocationIndexChanged();
    void useThermalPrinterChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Settings | AppServices::Business | AppServices::Auth;
    }
    void attach(AppServices &services) override;

public:
    // The characters of a phone number in `text`: digits, +, brackets, dashes and blanks.
    static QString phoneCharacters(const QString &text);

private:
    void _saveSettings();
    void _logout();
    void readLocations();
    // Checks every field by the settings' own rules; true when all pass.
    bool check();

    QString m_businessName;
    QString m_businessAddress;
    QString m_businessPhone;
    QString m_businessNameError;
    QString m_scanMinLengthText;
    QString m_scanKeyGapText;
    QString m_scanMinLengthError;
    QString m_scanKeyGapError;
    bool m_triedSave = false; // errors show once a save was refused, and follow the typing
    int m_syncInterval = 60;
    std::optional<qint64> m_selectedLocationId;
    QVariantList m_locations;
    std::function<QStringList()> m_printerNames;
};
