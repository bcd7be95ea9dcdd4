/*
 * Logs in with a user name from the options and a password from standard input, then prints who is
 * logged in.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "auth/authservice.h"
#include "common/apperror.h"

QCoro::Task<int> runLogin(CliContext &context, CliOptions options)
{
    if (options.value(QStringLiteral("username")).isEmpty()) {
        context.err() << "login: --username is required" << Qt::endl;
        co_return 2;
    }
    // Asked for only once the user name is there, so wrong usage never prompts.
    const QString password = context.readSecret(QStringLiteral("Password: "));
    AuthService &auth = context.auth();
    try {
        co_await auth.login(options.value(QStringLiteral("username")), password);
    } catch (...) {
        // Caught here, a refused login prints its bare message; main would put the command's name
        // before it.
        context.err() << withoutExceptionPrefix(currentErrorText()) << Qt::endl;
        co_return 1;
    }
    const std::optional<User> &user = auth.user();
    // Without a last name the pattern leaves a trailing space, which trimmed() removes. If both
    // names are blank, the user name is printed instead.
    QString name = user ? QStringLiteral("%1 %2").arg(user->firstName, user->lastName.value_or(QString())).trimmed() : QString();
    if (name.isEmpty())
        name = user ? user->username : options.value(QStringLiteral("username"));
    context.out() << name << Qt::endl;
    if (auth.isOfflineSession())
        context.out() << "Offline login" << Qt::endl;
    co_return 0;
}

CliCommand loginCommand()
{
    return {QStringLiteral("login"), QStringLiteral("login --username NAME  (password on stdin)"),
            QStringLiteral("log in as the terminal's login screen does"),
            {{QStringLiteral("username"), QStringLiteral("The user to log in as."), QStringLiteral("NAME")}},
            runLogin};
}
