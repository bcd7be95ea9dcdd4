/*
 * Ends the stored login and waits for the local data to settle.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "auth/authservice.h"
#include "localdata/localdatapurge.h"

QCoro::Task<int> runLogout(CliContext &context, CliOptions)
{
    context.auth().logout();
    // main stops the event loop once this coroutine finishes, so a purge still running has to be
    // awaited here.
    co_await context.purge().settled();
    context.out() << "Logged out." << Qt::endl;
    co_return 0;
}

CliCommand logoutCommand()
{
    return {QStringLiteral("logout"), QStringLiteral("logout"),
            QStringLiteral("end the stored login (unsynced sales are kept)"), {}, runLogout};
}
