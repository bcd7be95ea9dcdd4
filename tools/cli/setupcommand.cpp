/*
 * Checks the server address and client id given as options, reads the client secret from standard
 * input, and stores the three together as the installation. Each check returns exit code 2 on
 * failure, before anything is saved, so a refused run leaves the earlier settings as they were.
 * The address is normalised first, so the text that is checked is also the text that is stored.
 */
#include "clicommand.h"
#include "clicontext.h"

#include "net/serveraddress.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"

#include <QUrl>

namespace {

// The server is reached over HTTPS; plain HTTP only to this machine (a local simulator).
QString checkServerUrl(const QString &text)
{
    // Strict mode refuses malformed text that QUrl's default mode would quietly correct. An empty
    // result means the address is accepted; otherwise it is the message to print.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("--api-url must be a full address such as https://pos.example.com");
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("--api-url must not carry a query or fragment");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && ServerAddress::isLoopbackHost(url.host())))
        return {};
    return QStringLiteral("--api-url must use https (http is accepted for this machine only)");
}

QCoro::Task<int> runSetup(CliContext &context, CliOptions options)
{
    if (!options.has(QStringLiteral("api-url")) || !options.has(QStringLiteral("client-id"))) {
        context.err() << "setup: --api-url and --client-id are required" << Qt::endl;
        co_return 2;
    }
    QString url = options.value(QStringLiteral("api-url")).trimmed();
    while (url.endsWith(u'/'))
        url.chop(1);
    const QString clientId = options.value(QStringLiteral("client-id")).trimmed();
    if (const QString problem = checkServerUrl(url); !problem.isEmpty()) {
        context.err() << "setup: " << problem << Qt::endl;
        co_return 2;
    }
    if (clientId.isEmpty()) {
        context.err() << "setup: --client-id must not be empty" << Qt::endl;
        co_return 2;
    }
    // Read last, so a mistake in the options is reported without asking for the secret.
    const QString secret = context.readSecret(QStringLiteral("OAuth client secret: ")).trimmed();
    if (secret.isEmpty()) {
        context.err() << "setup: the client secret is read from standard input, and none was given" << Qt::endl;
        co_return 2;
    }
    context.settings().setInstallation(url, clientId, secret);
    context.out() << "Installation saved to " << context.settingsStore().filePath() << ": server " << url
                  << ", client " << clientId << "." << Qt::endl;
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
