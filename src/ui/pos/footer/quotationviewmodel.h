#pragma once

#include "common/clock.h"
#include "sales/quotation.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <optional>

// The quotation dialog and the print prompt that follows it: the note, the expiry date (none,
// or a day from today up to a year ahead), saving the cart as a quotation and printing it.
class QuotationViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY expiryChanged)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY expiryChanged)
    // The picker's first month and day, and the days it allows.
    Q_PROPERTY(QDate pickerStart READ pickerStart NOTIFY expiryChanged)
    Q_PROPERTY(QDate firstDay READ firstDay NOTIFY expiryChanged)
    Q_PROPERTY(QDate lastDay READ lastDay NOTIFY expiryChanged)
    // The picker's first month as the calendar grid counts it (month 0 to 11).
    Q_PROPERTY(int pickerYear READ pickerYear NOTIFY expiryChanged)
    Q_PROPERTY(int pickerMonth READ pickerMonth NOTIFY expiryChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit QuotationViewModel(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    QString note() const { return m_note; }
    void setNote(const QString &note);
    QString expiryText() const;
    bool hasExpiry() const { return m_expiry.has_value(); }
    QDate pickerStart() const;
    QDate firstDay() const;
    QDate lastDay() const;
    int pickerYear() const { return pickerStart().year(); }
    int pickerMonth() const { return pickerStart().month() - 1; }
    bool saving() const { return m_saving; }
    std::optional<QDate> expiry() const { return m_expiry; }
    std::optional<Quotation> saved() const { return m_saved; }

    // A new dialog: no note, no expiry.
    Q_INVOKABLE void reset();
    // A day chosen in the picker; one outside today .. today + 365 is refused (false).
    Q_INVOKABLE bool chooseExpiry(QDate day);
    // The same by calendar numbers (month 1 to 12), as the picker's grid gives them.
    Q_INVOKABLE bool chooseExpiryDay(int year, int month, int day) { return chooseExpiry(QDate(year, month, day)); }
    Q_INVOKABLE bool allowedDay(int year, int month, int day) const
    {
        const QDate d(year, month, day);
        return d.isValid() && d >= firstDay() && d <= lastDay();
    }
    // "SAVE QUOTATION"; `saved()` follows when it is stored, the notice otherwise.
    Q_INVOKABLE void save();
    // The prompt's "PRINT".
    Q_INVOKABLE void printSaved();

signals:
    void noteChanged();
    void expiryChanged();
    void savingChanged();
    // The quotation is stored and the cart emptied: close the dialog, offer to print it.
    void quotationSaved();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Cart | AppServices::Sales | AppServices::Receipts | AppServices::LocalCustomers;
    }
    void attach(AppServices &) override {}

private:
    QCoro::Task<void> _save();
    QCoro::Task<void> _print(Quotation quotation);
    QDate today() const { return m_clock().date(); }

    Clock m_clock = systemClock();
    QString m_note;
    std::optional<QDate> m_expiry;
    std::optional<Quotation> m_saved;
    bool m_saving = false;
};
