/*
 * Shows the state of the cashier's login and runs two actions on it: ending the session and
 * logging in online again. The session getters read the auth service at the moment they are asked,
 * and its change signal is passed on so that bound values are read again. A successful online
 * login is announced first and then followed by a detached sync pass.
 */
#include "sessionviewmodel.h"

#include "auth/authservice.h"
#include "common/apperror.h"
#include "common/detached.h"
#include "shell/appservices.h"
#include "sync/syncservice.h"

#include "common/guarded.h"

SessionViewModel::SessionViewModel(QObject *parent) : ScreenViewModel(parent) {}

void SessionViewModel::attach(AppServices &services)
{
    connect(services.auth(), &AuthService::changed, this, &SessionViewModel::sessionChanged);
    // Until the services are there the getters answer false or an empty name, so bindings made
    // earlier have to be told to read again.
    emit sessionChanged();
}

bool SessionViewModel::isOfflineSession() const
{
    return services() && app().auth()->isOfflineSession();
}

bool SessionViewModel::needsOnlineLogin() const
{
    return services() && app().auth()->needsOnlineLogin();
}

QString SessionViewModel::cashierName() const
{
    if (!services() || !app().auth()->user())
        return QString();
    const User &u = *app().auth()->user();
    // A missing last name leaves "Ana " after the arg call, which trimming turns into "Ana"; with
    // both names empty the result is empty and the username stands in.
    const QString full = QStringLiteral("%1 %2").arg(u.firstName, u.lastName.value_or(QString())).trimmed();
    return full.isEmpty() ? u.username : full;
}

void SessionViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void SessionViewModel::setErrorMessage(const QString &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void SessionViewModel::switchCashier()
{
    if (!services())
        return;
    app().auth()->logout();
    navigate(QStringLiteral("home"));
}

void SessionViewModel::loginOnline(const QString &password)
{
    startDetached(_loginOnline(password), QStringLiteral("Dashboard: online login"));
}

// The password is taken by value because the caller goes on while this coroutine is suspended, and
// a reference could dangle by then.
QCoro::Task<void> SessionViewModel::_loginOnline(QString password)
{
    if (!services() || m_isLoading)
        co_return;
    if (password.isEmpty()) {
        setErrorMessage(QStringLiteral("Please enter password"));
        co_return;
    }
    AuthService *auth = app().auth();
    SyncService *sync = app().sync();
    setLoading(true);
    setErrorMessage(QString());
    const auto login = co_await guarded(this, auth->loginOnlineAgain(password));
    // The view model can be destroyed during the wait, so this must come before anything that
    // touches its members.
    if (login.ownerGone())
        co_return;
    setLoading(false);
    if (login.failed()) {
        setErrorMessage(login.failure());
        co_return;
    }
    emit loggedInOnline();
    notify(QStringLiteral("Logged in online: the sales of this session are uploaded now"), NoticeCenter::Green);
    startDetached(sync->syncNow(), QStringLiteral("Dashboard: sync after the online login"));
}
