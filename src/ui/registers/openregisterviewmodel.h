#pragma once

#include "shell/screenviewmodel.h"

// The register-opening screen: the cash counted into the drawer starts a shift, then the
// selling screen takes this screen's place.
class OpenRegisterViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit OpenRegisterViewModel(QObject *parent = nullptr);

    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    bool busy() const { return m_busy; }

    Q_INVOKABLE void opened();
    // The button and Enter in the field.
    Q_INVOKABLE void openRegister();

signals:
    void amountTextChanged();
    void busyChanged();

protected:
    AppServices::Services needs() const override { return AppServices::Registers; }
    void attach(AppServices &) override {}

private:
    void setBusy(bool busy);

    QString m_amountText;
    bool m_busy = false;
};
