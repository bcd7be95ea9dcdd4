/*
 * Drives the login screen: it keeps the fields, the error texts and the busy state, and tells the
 * view of changes through signals. attach() fills the list of recent users, opened() starts
 * filling in remembered credentials, and login() starts the attempt itself. The last two run
 * detached coroutines that can outlive the screen, so after a co_await they ask ownerGone() before
 * touching a member. A login that goes through ends in a navigation, a refused one in an error
 * message.
 */
#include "loginviewmodel.h"

#include "auth/authservice.h"
#include "auth/offlinelogins.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"
#include "shell/appservices.h"

#include "common/guarded.h"


LoginViewModel::LoginViewModel(QObject *parent) : ScreenViewModel(parent) {}

void LoginViewModel::attach(AppServices &services)
{
    // Takes at most kRecentUsers names in the order of the entries, and the first spelling wins:
    // Anna, anna, Ben gives Anna and Ben. Without an OfflineLogins the list becomes empty.
    QStringList names;
    if (OfflineLogins *kept = services.auth()->offlineLogins()) {
        for (const OfflineLogins::Entry &e : kept->entries()) {
            if (names.size() < kRecentUsers && !names.contains(e.name, Qt::CaseInsensitive))
                names.append(e.name);
        }
    }
    if (names != m_recentUsers) {
        m_recentUsers = names;
        emit recentUsersChanged();
    }
    emit errorMessageChanged(); // needsSetup now knows the settings
}

// Relies on the wording of the error text, so this phrase must match the message that reaches
// setErrorMessage(). Before the services are attached, only the phrase counts.
bool LoginViewModel::needsSetup() const
{
    return m_errorMessage.contains(QLatin1String("no OAuth client set up"))
        || (services() && !app().settings()->isInstalled());
}

// Empties the password, so one typed for another user is not sent with this name. passwordWanted
// goes out even when neither field changed.
void LoginViewModel::pickUser(const QString &username)
{
    setUsername(username);
    setPassword(QString());
    emit passwordWanted();
}

// Like the setters below, it returns early on an equal value, so the view hears only of real
// changes.
void LoginViewModel::setUsername(const QString &username)
{
    if (m_username == username)
        return;
    m_username = username;
    emit usernameChanged();
}

void LoginViewModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
}

void LoginViewModel::setRememberMe(bool rememberMe)
{
    if (m_rememberMe == rememberMe)
        return;
    m_rememberMe = rememberMe;
    emit rememberMeChanged();
}

void LoginViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void LoginViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void LoginViewModel::setHoldsHome(bool holds)
{
    if (m_holdsHome == holds)
        return;
    m_holdsHome = holds;
    emit holdsHomeChanged();
}

void LoginViewModel::opened()
{
    logShown(QStringLiteral("Login"));
    startDetached(_loadSavedCredentials(), QStringLiteral("Login screen: remembered login"));
}

void LoginViewModel::login()
{
    startDetached(_login(), QStringLiteral("Login screen: login"));
}

QCoro::Task<void> LoginViewModel::_loadSavedCredentials()
{
    if (!services())
        co_return;
    StorageService *storage = app().storage();
    // A restart in the middle of an offline session: that cashier carries on with their password.
    if (const std::optional<QString> cashier = app().auth()->interruptedOfflineSession()) {
        m_resumeNotice = QStringLiteral("The terminal was restarted during the offline session of %1. Enter the password "
                                        "to carry on.")
                             .arg(*cashier);
        emit resumeNoticeChanged();
        // Decides whether the remembered password may be used. With Anna's session interrupted and
        // "anna" remembered, the code goes on below and fills it in; with Ben remembered, or a
        // name that cannot be read, Anna is picked with an empty password.
        std::optional<QString> remembered;
        try {
            remembered = storage->getRememberMeEnabled() ? storage->getRememberedUsername() : std::nullopt;
        } catch (const std::exception &) {
        }
        // Their remembered password may be filled in below; another cashier's may not.
        if (!remembered || remembered->compare(*cashier, Qt::CaseInsensitive) != 0) {
            pickUser(*cashier);
            co_return;
        }
    }
    if (!storage->getRememberMeEnabled())
        co_return;
    std::optional<QString> username;
    try {
        username = storage->getRememberedUsername();
    } catch (const std::exception &) {
        // A stored name of the wrong type is as good as none.
    }
    auto step = co_await guarded(this, storage->getRememberedPassword());
    const std::optional<QString> password = step.value();
    // The screen may have gone during the wait, and the setters below would then work on a
    // destroyed object.
    if (step.ownerGone())
        co_return;
    setRememberMe(true);
    if (username)
        setUsername(*username);
    if (password)
        setPassword(*password);
}

// Sets both messages before deciding, so two empty fields are marked together and a field filled
// since the last try loses its old message.
bool LoginViewModel::checkFields()
{
    // Only emptiness is checked: a password of spaces is a password.
    m_usernameError = m_username.isEmpty() ? QStringLiteral("Please enter username") : QString();
    m_passwordError = m_password.isEmpty() ? QStringLiteral("Please enter password") : QString();
    emit fieldErrorsChanged();
    return m_usernameError.isEmpty() && m_passwordError.isEmpty();
}

QCoro::Task<void> LoginViewModel::_login()
{
    // A second press during a login stops here, before checkFields() can alter the field messages.
    // This works because setLoading(true) comes before the first co_await.
    if (!services() || m_isLoading || !checkFields())
        co_return;
    AuthService *auth = app().auth();
    StorageService *storage = app().storage();

    // Stays set through the attempt and is cleared on a refusal or just before going home; on the
    // way to initialSync it is left set.
    setHoldsHome(true);
    setLoading(true);
    setErrorMessage(QString());
    // Remembered as sent: what is typed while the login runs is not what logged in.
    const QString username = m_username.trimmed();
    const QString password = m_password;
    // Works on members through this, so it may be called only once ownerGone() has been ruled out.
    auto refused = [this](const QString &text) {
        setErrorMessage(text);
        setHoldsHome(false);
        setLoading(false);
    };
    const auto login = co_await guarded(this, auth->login(username, password));
    if (login.ownerGone())
        co_return;
    if (login.failed()) {
        refused(login.failure());
        co_return;
    }
    // Read after the login, so a tick changed while it ran still counts, unlike the name and
    // password copied above.
    const bool remember = m_rememberMe;
    auto kept = co_await guarded(this, storage->saveRememberMe(remember, username, password));
    if (kept.ownerGone())
        co_return;
    // A save that fails ends the attempt here, while one that returns false only brings the notice
    // below and the login goes on.
    if (kept.failed()) {
        refused(kept.failure());
        co_return;
    }
    if (remember && !kept.value())
        notify(QStringLiteral("Remember Me could not keep the password: this computer has no secret store "
                              "(install gnome-keyring or another Secret Service)."),
               NoticeCenter::Red);
    if (auth->loginKeptLocalData() || auth->isOfflineSession()) {
        setHoldsHome(false);
        navigate(QStringLiteral("home"));
    } else {
        navigate(QStringLiteral("initialSync"));
    }
    // navigate() can take the screen away, so the owner is checked once more; kept lives in the
    // coroutine and can still be asked.
    if (!kept.ownerGone())
        setLoading(false);
}
