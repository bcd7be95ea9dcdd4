#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The server address and OAuth client of an installation: checked the same way by the operator
// tool's setup and the window's first-run setup, and tried against the server before it is kept.
struct Installation
{
    QString apiUrl;
    QString clientId;
    QString clientSecret;

    // Trims the fields and the address's trailing slashes; then empty when usable, else what is
    // wrong. `urlName` names the address field in the message ("--api-url", "The server address").
    QString normalizeAndCheck(const QString &urlName);

    // Where the machine-wide default lives: one set-up for every account of the shop PC
    // (INI keys api_base_url, oauth_client_id, oauth_client_secret). BRIMTEL_MACHINE_SETTINGS
    // names another file (tests, unusual layouts).
    static QString machineDefaultsFile();
};

namespace InstallationTest {

struct Outcome
{
    bool ok = false;
    QString message;
};

// Asks the server's token endpoint with this client and no user: a refused client or no answer
// is a failure, any other answer proves the address and the client. Never fails outward.
QCoro::Task<Outcome> run(Installation installation);

} // namespace InstallationTest
