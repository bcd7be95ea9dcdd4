/*
 * Declares a view model whose figures come from one calculation at attach, while the count and
 * note come from the user. The numbers are stored raw and turned into text by the getters, so the
 * currency symbol is looked up at each read. closeRegister is the only step that joins the two
 * sides.
 */
#pragma once

#include "shell/screenviewmodel.h"

#include <QDateTime>

// The register-closing screen: the shift's figures worked out once when it opens, the cash
// counted out and a note, then the shift is closed with the expected cash beside the count.
class CloseRegisterViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasRegister READ hasRegister NOTIFY figuresChanged)
    Q_PROPERTY(QString openedAtText READ openedAtText NOTIFY figuresChanged)
    Q_PROPERTY(QString startingCashText READ startingCashText NOTIFY figuresChanged)
    Q_PROPERTY(QString totalSalesText READ totalSalesText NOTIFY figuresChanged)
    Q_PROPERTY(QString expectedCashText READ expectedCashText NOTIFY figuresChanged)
    Q_PROPERTY(QString amountPrefix READ amountPrefix NOTIFY figuresChanged)
    Q_PROPERTY(QString countText READ countText WRITE setCountText NOTIFY countTextChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CloseRegisterViewModel(QObject *parent = nullptr);

    bool hasRegister() const { return m_hasRegister; }
    QString openedAtText() const;
    QString startingCashText() const;
    QString totalSalesText() const;
    QString expectedCashText() const;
    QString amountPrefix() const;
    // This and expectedCash give the unformatted numbers to C++ callers; QML sees only the text
    // properties.
    double totalShiftSales() const { return m_totalSales; }
    double expectedCash() const { return m_expectedCash; }
    QString countText() const { return m_countText; }
    void setCountText(const QString &text);
    QString noteText() const { return m_noteText; }
    void setNoteText(const QString &text);
    bool busy() const { return m_busy; }

    Q_INVOKABLE void opened();
    // "Close Terminal".
    Q_INVOKABLE void closeRegister();

signals:
    // Emitted by _calculateExpectedCash alone, after all the figures are set, so a handler does
    // not see a half-filled shift.
    void figuresChanged();
    void countTextChanged();
    void noteTextChanged();
    void busyChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Registers | AppServices::Store | AppServices::Business;
    }
    void attach(AppServices &services) override;

private:
    // Uses the services without checking for them, so it must not be called before attach.
    void _calculateExpectedCash();
    void setBusy(bool busy);
    QString money(double amount) const;

    // Tells whether m_openedAt holds a real time; until a shift is found that date is invalid and
    // must not be formatted.
    bool m_hasRegister = false;
    QDateTime m_openedAt;
    double m_openingAmount = 0;
    double m_totalSales = 0;
    double m_expectedCash = 0;
    // Kept exactly as typed and parsed only on closing, so half-entered amounts are not refused
    // while typing.
    QString m_countText;
    QString m_noteText;
    // True only while closeRegister is handing the shift to the service; a second call in that
    // time returns at once.
    bool m_busy = false;
};
