#pragma once

#include "common/clock.h"
#include "shell/screenviewmodel.h"

#include <QPointer>

class SalesFigures;

// The selling screen's register dialog, in details or closing mode: the open shift with
// today's sales and the amount expected, redrawn as the register and the sales change; in
// closing mode it closes the shift with the counted amount.
class CashRegisterDialogModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // "details" or "closing".
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool closing READ closing NOTIFY modeChanged)
    Q_PROPERTY(QString title READ title NOTIFY modeChanged)
    Q_PROPERTY(bool hasRegister READ hasRegister NOTIFY figuresChanged)
    Q_PROPERTY(QString openedAtText READ openedAtText NOTIFY figuresChanged)
    Q_PROPERTY(QString startingCashText READ startingCashText NOTIFY figuresChanged)
    Q_PROPERTY(QString todaySalesText READ todaySalesText NOTIFY figuresChanged)
    Q_PROPERTY(QString expectedText READ expectedText NOTIFY figuresChanged)
    Q_PROPERTY(QString amountPrefix READ amountPrefix NOTIFY figuresChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)

public:
    explicit CashRegisterDialogModel(QObject *parent = nullptr);

    // Tests fix the day that "today" means.
    void setClock(Clock clock);

    QString mode() const { return m_closing ? QStringLiteral("closing") : QStringLiteral("details"); }
    void setMode(const QString &mode);
    bool closing() const { return m_closing; }
    QString title() const;
    bool hasRegister() const;
    QString openedAtText() const;
    QString startingCashText() const;
    QString todaySalesText() const;
    QString expectedText() const;
    QString amountPrefix() const;
    double todaySales() const;
    double expectedAmount() const;
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);

    Q_INVOKABLE void opened();
    // "Close Register": true when the shift was closed (the dialog then goes).
    Q_INVOKABLE bool closeRegister();

signals:
    void modeChanged();
    void figuresChanged();
    void amountTextChanged();
    void noteTextChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Registers | AppServices::Store | AppServices::Business;
    }
    void attach(AppServices &services) override;

private:
    QString money(double amount) const;

    Clock m_clock = systemClock();
    bool m_closing = false;
    QPointer<SalesFigures> m_figures;
    QString m_amountText;
    QString m_noteText;
};
