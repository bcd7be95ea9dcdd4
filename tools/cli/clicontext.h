#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTextStream>
#include <memory>

#include "terminal/coreservices.h"

class ApiClient;
class AuthService;
class BusinessService;
class LocalDataPurge;
class OfflineLogins;
class RecordStore;
class SecretStore;
class SettingsService;
class SettingsStore;
class StorageService;
class SyncService;

// The terminal's services for the operator tool: the same settings file and boxes as the
// terminal (same user, same folders), built on first use by the terminal's own list. Opening the boxes for writing fails while the terminal itself runs
// (they are locked), which keeps the two from writing at once; commands that only read open
// them read-only, without the lock, so they work beside a running terminal.
class CliContext
{
public:
    CliContext();
    ~CliContext();
    CliContext(const CliContext &) = delete;
    CliContext &operator=(const CliContext &) = delete;

    // Before the first store(): the boxes are opened read-only (see RecordStore::readOnly).
    void setReadOnly(bool readOnly) { m_core.setReadOnlyStore(readOnly); }

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // Reads one line from standard input without echoing it on a terminal. Empty at end of
    // input. The prompt goes to stderr, and only when stdin is a terminal.
    QString readSecret(const QString &prompt);

    SettingsStore &settingsStore();
    SettingsService &settings();
    StorageService &storage();
    // The record store with the ten boxes open (and the held-sales box once purge() is used).
    RecordStore &store();
    LocalDataPurge &purge();
    ApiClient &api();
    // Built with its stored details and locations restored, as at start-up.
    BusinessService &business();
    AuthService &auth();
    // The cashiers who may log in offline; their verifiers in the OS secret store when there is one.
    OfflineLogins &offlineLogins();
    // Restores the stored login as the terminal does at start (asking the server for the user
    // and the business); false when there is none.
    QCoro::Task<bool> restoreLogin();
    // The sync engine with what it works on, composed as in the terminal. The connectivity
    // check probes the configured server.
    SyncService &sync();

private:
    QTextStream m_out;
    QTextStream m_err;
    // The tool never remembers passwords; the verifiers go to the OS secret store.
    std::unique_ptr<SecretStore> m_secrets;
    std::unique_ptr<SecretStore> m_verifierSecrets;
    CoreServices m_core;
};
