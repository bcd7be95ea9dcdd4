#include "clicontext.h"

#include "auth/authservice.h"
#include "common/apperror.h"
#include "settings/keychainsecretstore.h"
#include "settings/secretstore.h"
#include "store/storeplace.h"

#include <QStandardPaths>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// The tool never remembers passwords; it has no use for the OS secret store.
class NoSecretStore : public SecretStore
{
public:
    QCoro::Task<void> writeSecret(QString, QString) override { throw AppError(QStringLiteral("No secret store in the operator tool.")); }
    QCoro::Task<std::optional<QString>> readSecret(QString) override { co_return std::nullopt; }
    QCoro::Task<void> deleteSecret(QString) override { co_return; }
};

} // namespace

CliContext::CliContext()
    : m_out(stdout),
      m_err(stderr),
      m_secrets(std::make_unique<NoSecretStore>()),
      m_verifierSecrets(std::make_unique<KeychainSecretStore>()),
      m_core(
          CoreOptions{
              // The terminal's own folder; boxes an older version left in the documents folder move there first.
              .dataFolder = StorePlace::defaultFolder(),
              .legacyDataFolder = StorePlace::legacyFolder(),
              // A command waits for the whole stored-login check: it ends before its answer otherwise.
              .startupWait = std::chrono::milliseconds(-1),
              .uploadsWaitForOnlineLogin = false,
          },
          // The same verifier store as the window's, so a cashier known to one is known to the other.
          CorePlatform{.secrets = m_secrets.get(), .verifierSecrets = m_verifierSecrets.get()})
{
}

CliContext::~CliContext() = default;

QString CliContext::readSecret(const QString &prompt)
{
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        m_err << prompt << Qt::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        m_err << Qt::endl;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

SettingsStore &CliContext::settingsStore() { return m_core.settingsStore(); }
SettingsService &CliContext::settings() { return m_core.settings(); }
StorageService &CliContext::storage() { return m_core.storage(); }
RecordStore &CliContext::store() { return m_core.store(); }
LocalDataPurge &CliContext::purge() { return m_core.purge(); }
ApiClient &CliContext::api() { return m_core.api(); }
BusinessService &CliContext::business() { return m_core.business(); }
AuthService &CliContext::auth() { return m_core.auth(); }
OfflineLogins &CliContext::offlineLogins() { return m_core.offlineLogins(); }
SyncService &CliContext::sync() { return m_core.sync(); }

QCoro::Task<bool> CliContext::restoreLogin()
{
    AuthService &service = auth();
    co_await service.init();
    co_return service.isAuthenticated();
}
