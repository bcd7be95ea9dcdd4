#pragma once

#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>

// The first-run setup of a terminal: the server address, the OAuth client id and secret, the
// same checks as "brimtel-cli setup", a connection test against the server, and saving them
// for this account. The server address is read at start, so the terminal starts again to use it.
class SetupViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY formChanged)
    Q_PROPERTY(QString clientId READ clientId WRITE setClientId NOTIFY formChanged)
    Q_PROPERTY(QString clientSecret READ clientSecret WRITE setClientSecret NOTIFY formChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY stateChanged)
    Q_PROPERTY(bool testPassed READ testPassed NOTIFY stateChanged)
    Q_PROPERTY(bool isTesting READ isTesting NOTIFY stateChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY stateChanged)
    Q_PROPERTY(QString machineDefaultsFile READ machineDefaultsFile CONSTANT)

public:
    explicit SetupViewModel(QObject *parent = nullptr);

    QString serverUrl() const { return m_serverUrl; }
    void setServerUrl(const QString &v);
    QString clientId() const { return m_clientId; }
    void setClientId(const QString &v);
    QString clientSecret() const { return m_clientSecret; }
    void setClientSecret(const QString &v);
    QString errorMessage() const { return m_errorMessage; }
    QString testMessage() const { return m_testMessage; }
    bool testPassed() const { return m_testPassed; }
    bool isTesting() const { return m_isTesting; }
    bool saved() const { return m_saved; }
    QString machineDefaultsFile() const;

    Q_INVOKABLE void opened();
    // Checks the form, then asks the server.
    Q_INVOKABLE void testConnection();
    // Checks the form, tests the connection and, when it passed, keeps the values.
    Q_INVOKABLE void save();
    // Starts the terminal again, now with the saved server.
    Q_INVOKABLE void restart();

signals:
    void formChanged();
    void stateChanged();

protected:
    AppServices::Services needs() const override { return AppServices::Settings; }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _test(bool thenSave);
    bool check();

    QString m_serverUrl;
    QString m_clientId;
    QString m_clientSecret;
    QString m_errorMessage;
    QString m_testMessage;
    bool m_testPassed = false;
    bool m_isTesting = false;
    bool m_saved = false;
};
