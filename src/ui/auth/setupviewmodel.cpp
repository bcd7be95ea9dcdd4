/*
 * Takes a server address and OAuth client data from a form, tests them against the server and
 * stores them on request. Testing and saving share one coroutine: it checks the form, runs the
 * connection test and stores the values only when asked to and when the test passed. A restart is
 * accepted only after a successful save.
 */
#include "setupviewmodel.h"

#include "common/detached.h"
#include "common/log.h"
#include "settings/installation.h"
#include "settings/settingsservice.h"
#include "shell/appservices.h"

#include <QCoreApplication>
#include "common/guarded.h"

SetupViewModel::SetupViewModel(QObject *parent) : ScreenViewModel(parent) {}

void SetupViewModel::attach(AppServices &services)
{
    // What is set already (this account's or the machine's) is the starting point; the secret
    // is never shown again.
    m_serverUrl = services.settings()->apiBaseUrl();
    m_clientId = services.settings()->oauthClientId().value_or(QString());
    emit formChanged();
}

QString SetupViewModel::machineDefaultsFile() const
{
    return Installation::machineDefaultsFile();
}

void SetupViewModel::setServerUrl(const QString &v)
{
    // Writing the same text back leaves an earlier test result standing; only a different value
    // resets it and signals a change.
    if (m_serverUrl != v) {
        m_serverUrl = v;
        m_testPassed = false;
        emit formChanged();
    }
}

void SetupViewModel::setClientId(const QString &v)
{
    if (m_clientId != v) {
        m_clientId = v;
        m_testPassed = false;
        emit formChanged();
    }
}

void SetupViewModel::setClientSecret(const QString &v)
{
    if (m_clientSecret != v) {
        m_clientSecret = v;
        m_testPassed = false;
        emit formChanged();
    }
}

void SetupViewModel::opened()
{
    logShown(QStringLiteral("Setup"));
}

// Works on a local copy, so the form keeps the text as typed even where the check normalizes it.
// An empty message from the check means the values are accepted.
bool SetupViewModel::check()
{
    Installation installation{m_serverUrl, m_clientId, m_clientSecret};
    m_errorMessage = installation.normalizeAndCheck(QStringLiteral("The server address"));
    m_testMessage.clear();
    emit stateChanged();
    return m_errorMessage.isEmpty();
}

void SetupViewModel::testConnection()
{
    startDetached(_test(false), QStringLiteral("Setup screen: connection test"));
}

void SetupViewModel::save()
{
    startDetached(_test(true), QStringLiteral("Setup screen: save"));
}

QCoro::Task<void> SetupViewModel::_test(bool thenSave)
{
    // The form check stands last, so a second press during a running test returns before it can
    // wipe the messages on screen.
    if (!services() || m_isTesting || !check())
        co_return;
    Installation installation{m_serverUrl, m_clientId, m_clientSecret};
    // check() normalized a copy of its own, so it is done again here for the values that are
    // tested and saved. The answer can be ignored: the same values have just passed.
    installation.normalizeAndCheck(QStringLiteral("The server address"));
    m_isTesting = true;
    emit stateChanged();
    auto step = co_await guarded(this, InstallationTest::run(installation));
    const InstallationTest::Outcome outcome = step.value();
    if (step.ownerGone())
        co_return;
    m_isTesting = false;
    m_testPassed = outcome.ok;
    m_testMessage = outcome.message;
    if (thenSave && outcome.ok) {
        try {
            // The values come from the copy that was tested, so text edited during the test is not
            // stored.
            app().settings()->setInstallation(installation.apiUrl, installation.clientId, installation.clientSecret);
            m_saved = true;
            blog(QStringLiteral("Setup: installation saved: server %1, client %2").arg(installation.apiUrl, installation.clientId));
        } catch (...) {
            // A failed save leaves m_saved as it was and tells the reason on the form.
            m_errorMessage = QStringLiteral("The settings could not be saved: ") + currentErrorText();
        }
    }
    emit stateChanged();
}

void SetupViewModel::restart()
{
    if (!m_saved)
        return;
    blog(QStringLiteral("Setup: starting again with the new server"));
    // The program starts itself again once this run has ended and released its boxes.
    qApp->setProperty("brimtelRestart", true);
    QCoreApplication::quit();
}
