#pragma once

#include "common/moneyformat.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QVariantList>
#include <optional>

// The expense dialog: where the money went (location, category, sub-category), how much and
// with what tax, how it was paid and a note; the expense is stored at once and uploaded later.
class AddExpenseViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // Lists of {name, id} for the drop-downs.
    Q_PROPERTY(QVariantList locations READ locations NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList subCategories READ subCategories NOTIFY choicesChanged)
    Q_PROPERTY(QVariantList taxes READ taxes NOTIFY choicesChanged)
    Q_PROPERTY(QStringList paymentMethods READ paymentMethods CONSTANT)
    Q_PROPERTY(int locationIndex READ locationIndex WRITE setLocationIndex NOTIFY choicesChanged)
    Q_PROPERTY(int categoryIndex READ categoryIndex WRITE setCategoryIndex NOTIFY choicesChanged)
    Q_PROPERTY(int subCategoryIndex READ subCategoryIndex WRITE setSubCategoryIndex NOTIFY choicesChanged)
    Q_PROPERTY(bool subCategoryEnabled READ subCategoryEnabled NOTIFY choicesChanged)
    Q_PROPERTY(int taxIndex READ taxIndex WRITE setTaxIndex NOTIFY choicesChanged)
    Q_PROPERTY(int paymentIndex READ paymentIndex WRITE setPaymentIndex NOTIFY choicesChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(QString locationError READ locationError NOTIFY errorsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY errorsChanged)
    Q_PROPERTY(QString amountPrefix READ amountPrefix NOTIFY choicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AddExpenseViewModel(QObject *parent = nullptr);

    QVariantList locations() const;
    QVariantList categories() const;
    QVariantList subCategories() const;
    QVariantList taxes() const;
    QStringList paymentMethods() const;
    int locationIndex() const { return m_locationIndex; }
    void setLocationIndex(int index);
    int categoryIndex() const { return m_categoryIndex; }
    void setCategoryIndex(int index);
    int subCategoryIndex() const { return m_subCategoryIndex; }
    void setSubCategoryIndex(int index);
    bool subCategoryEnabled() const;
    int taxIndex() const { return m_taxIndex; }
    void setTaxIndex(int index);
    int paymentIndex() const { return m_paymentIndex; }
    void setPaymentIndex(int index);
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    QString locationError() const { return m_locationError; }
    QString amountError() const { return m_amountError; }
    QString amountPrefix() const;
    bool busy() const { return m_busy; }

    Q_INVOKABLE void opened();
    // "ADD EXPENSE": checks, stores, and emits added on success.
    Q_INVOKABLE void submit();

    // The amount field's check: "Required", "Invalid amount", "Must be > 0", or empty when the
    // text is a usable amount.
    static QString checkAmount(const QString &text, const MoneyFormat &format = MoneyFormat());
    // The tax on an amount at a rate in percent; the amount is the total, the tax is not
    // taken out of it.
    static double taxOn(double amount, double ratePercent) { return ratePercent * amount / 100.0; }

signals:
    void choicesChanged();
    void amountTextChanged();
    void noteTextChanged();
    void errorsChanged();
    void busyChanged();
    void added();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Business | AppServices::Expenses | AppServices::Taxes | AppServices::Settings;
    }
    int sellingLocationIndex() const;
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _submit();
    std::optional<qint64> chosenCategoryId() const;
    void setBusy(bool busy);
    void setErrors(const QString &location, const QString &amount);

    int m_locationIndex = -1;
    int m_categoryIndex = -1;
    int m_subCategoryIndex = -1;
    int m_taxIndex = -1;
    int m_paymentIndex = 0;
    QString m_amountText;
    QString m_noteText;
    QString m_locationError;
    QString m_amountError;
    bool m_busy = false;
};
