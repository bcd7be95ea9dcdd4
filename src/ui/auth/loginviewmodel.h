#pragma once

#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>

// The login screen: the form, the remember-me choice and the login itself. The screen stays
// until a successful login has stored the remember-me choice; then it gives way to the initial
// sync screen (route "initialSync"), or straight to the dashboard when the login kept the
// business's data or was made offline: there is nothing to download then.
class LoginViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool rememberMe READ rememberMe WRITE setRememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)
    // True from the moment a login starts until it has failed: the home view must not swap
    // this screen for the dashboard while the login finishes its own steps.
    Q_PROPERTY(bool holdsHome READ holdsHome NOTIFY holdsHomeChanged)
    // The cashiers who logged in here lately, the most recent first: a handover picks one.
    Q_PROPERTY(QStringList recentUsers READ recentUsers NOTIFY recentUsersChanged)
    // The terminal has no server set up (or the last failure said so): the screen offers the setup.
    Q_PROPERTY(bool needsSetup READ needsSetup NOTIFY errorMessageChanged)
    // The terminal stopped during a cashier's offline session: says whose, whose name is filled in.
    Q_PROPERTY(QString resumeNotice READ resumeNotice NOTIFY resumeNoticeChanged)

public:
    explicit LoginViewModel(QObject *parent = nullptr);

    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool rememberMe() const { return m_rememberMe; }
    void setRememberMe(bool rememberMe);
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    QString usernameError() const { return m_usernameError; }
    QString passwordError() const { return m_passwordError; }
    bool holdsHome() const { return m_holdsHome; }
    QStringList recentUsers() const { return m_recentUsers; }
    bool needsSetup() const;
    QString resumeNotice() const { return m_resumeNotice; }

    static constexpr int kRecentUsers = 6;

    // The screen was shown: fills the form from the remembered login, if any.
    Q_INVOKABLE void opened();
    // The button: checks the fields, then logs in.
    Q_INVOKABLE void login();
    // A recent cashier picked: their name goes into the form, the password is theirs to type.
    Q_INVOKABLE void pickUser(const QString &username);

signals:
    void usernameChanged();
    void passwordChanged();
    void rememberMeChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void fieldErrorsChanged();
    void holdsHomeChanged();
    void recentUsersChanged();
    void resumeNoticeChanged();
    void passwordWanted();

protected:
    AppServices::Services needs() const override { return AppServices::Storage | AppServices::Auth | AppServices::Settings; }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _loadSavedCredentials();
    QCoro::Task<void> _login();
    bool checkFields();
    void setLoading(bool loading);
    void setErrorMessage(const QString &message);
    void setHoldsHome(bool holds);

    QString m_username;
    QString m_password;
    bool m_rememberMe = false;
    bool m_isLoading = false;
    QString m_errorMessage;
    QString m_usernameError;
    QString m_passwordError;
    bool m_holdsHome = false;
    QStringList m_recentUsers;
    QString m_resumeNotice;
};
