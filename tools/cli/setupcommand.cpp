/*
 * Stores the server address and OAuth client of an installation. Both options are checked first,
 * then the secret is read, and the three values are saved in a single call, so a failed check
 * leaves the stored installation as it was. Wrong or missing input exits with 2.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "settings/installation.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"

namespace {

QCoro::Task<int> runSetup(CliContext &context, CliOptions options)
{
    if (!options.has(QStringLiteral("api-url")) || !options.has(QStringLiteral("client-id"))) {
        context.err() << "setup: --api-url and --client-id are required" << Qt::endl;
        co_return 2;
    }
    Installation installation;
    installation.apiUrl = options.value(QStringLiteral("api-url"));
    installation.clientId = options.value(QStringLiteral("client-id")).trimmed();
    // The placeholder keeps the check below from seeing an empty secret. It stays in this object,
    // so the save further down must pass the secret that was read, not this field.
    installation.clientSecret = QStringLiteral("-"); // read below, after the other checks
    if (const QString problem = installation.normalizeAndCheck(QStringLiteral("--api-url")); !problem.isEmpty()) {
        // The problem is recognised by its opening words, so rewording that message in
        // Installation would stop it being replaced by one that names the option.
        context.err() << "setup: " << (problem.startsWith(QLatin1String("The client id")) ? QStringLiteral("--client-id must not be empty") : problem)
                      << Qt::endl;
        co_return 2;
    }
    // Trimming drops stray whitespace around the piped or typed secret, and input of blanks alone
    // counts as none.
    const QString secret = context.readSecret(QStringLiteral("OAuth client secret: ")).trimmed();
    if (secret.isEmpty()) {
        context.err() << "setup: the client secret is read from standard input, and none was given" << Qt::endl;
        co_return 2;
    }
    context.settings().setInstallation(installation.apiUrl, installation.clientId, secret);
    context.out() << "Installation saved to " << context.settingsStore().filePath() << ": server " << installation.apiUrl
                  << ", client " << installation.clientId << "." << Qt::endl;
    co_return 0;
}

} // namespace

CliCommand setupCommand()
{
    return {QStringLiteral("setup"),
            QStringLiteral("setup --api-url URL --client-id ID  (client secret on stdin)"),
            QStringLiteral("store the server address and OAuth client of this installation"),
            {{QStringLiteral("api-url"), QStringLiteral("The back-office server, https://... (http only for this machine)."),
              QStringLiteral("URL")},
             {QStringLiteral("client-id"), QStringLiteral("The OAuth client id of this installation."), QStringLiteral("ID")}},
            runSetup};
}
