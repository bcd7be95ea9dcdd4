#pragma once

#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>

// The cashier's session as the dashboard shows it: the "Offline login" mark, the online
// re-login an offline session needs before its sales are uploaded, and the handover of the
// till to the next cashier. An open register stays open and passes to the next cashier with
// the drawer.
class SessionViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOfflineSession READ isOfflineSession NOTIFY sessionChanged)
    Q_PROPERTY(bool needsOnlineLogin READ needsOnlineLogin NOTIFY sessionChanged)
    Q_PROPERTY(QString cashierName READ cashierName NOTIFY sessionChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit SessionViewModel(QObject *parent = nullptr);

    bool isOfflineSession() const;
    bool needsOnlineLogin() const;
    QString cashierName() const;
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }

    // Ends the session and shows the login screen with the last cashiers to pick from.
    Q_INVOKABLE void switchCashier();
    // The password prompt of an offline session; a sync pass follows a success.
    Q_INVOKABLE void loginOnline(const QString &password);

signals:
    void sessionChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void loggedInOnline();

protected:
    AppServices::Services needs() const override { return AppServices::Auth | AppServices::Sync; }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _loginOnline(QString password);
    void setLoading(bool loading);
    void setErrorMessage(const QString &message);

    bool m_isLoading = false;
    QString m_errorMessage;
};
