#pragma once

#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "auth/offlinelogins.h"
#include "localdata/localdatapurge.h"
#include "business/businessservice.h"
#include "net/apiclient.h"
#include "sales/salesinflight.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/fakesecretstore.h"
#include "support/serviceref.h"
#include "terminal/coreservices.h"

#include <functional>
#include <memory>

namespace test {

// The login half of the terminal, composed as at start-up (CoreServices), over a folder of
// boxes and a settings file (both in a test's temporary folder). Destroy it and build another
// over the same folder to simulate a restart. The clock is `now` plus `clockOffsetSecs`.
struct LoginFixture
{
    // What a fixture built on this one changes of the composition.
    using Adjust = std::function<void(CoreOptions &, CorePlatform &)>;

    LoginFixture(const QString &folder, const QString &baseUrl, ApiClient::Options options = {}, const Adjust &adjust = {})
        : LoginFixture(composition(this, folder, baseUrl, std::move(options), adjust))
    {
    }
    ~LoginFixture() { holder.set(nullptr); }

    static QDateTime now() { return QDateTime::currentDateTime(); }
    Clock clock()
    {
        return [this] { return now().addSecs(clockOffsetSecs); };
    }
    Box &box(const QString &name) { return store.box(name); }

    FakeSecretStore secrets;
    qint64 clockOffsetSecs = 0;
    CoreServices core;
    RecordStore &store;
    SettingsStore &settingsStore;
    SalesInFlight &inFlight; // the uploads a purge waits for
    AuthTokenHolder &holder;
    ServiceRef<SettingsService> settings;
    ServiceRef<ApiClient> api;
    ServiceRef<StorageService> storage;
    ServiceRef<LocalDataPurge> purge;
    ServiceRef<BusinessService> business;
    ServiceRef<OfflineLogins> offlineLogins;
    ServiceRef<AuthService> auth;

private:
    struct Composition
    {
        CoreOptions options;
        CorePlatform platform;
    };

    // The client talks to `baseUrl` whatever the settings file says.
    static Composition composition(LoginFixture *self, const QString &folder, const QString &baseUrl,
                                   ApiClient::Options api, const Adjust &adjust)
    {
        Composition c{
            .options = {.dataFolder = folder + QStringLiteral("/boxes"),
                        .settingsFile = folder + QStringLiteral("/settings.ini"),
                        .apiBaseUrl = baseUrl,
                        .api = std::move(api),
                        .startupWait = AuthService::kStartupWait,
                        .verifierCost = VerifierCost::cheapest()},
            .platform = {.secrets = &self->secrets, .loginClock = self->clock()},
        };
        if (adjust)
            adjust(c.options, c.platform);
        return c;
    }

    explicit LoginFixture(Composition c)
        : core(std::move(c.options), std::move(c.platform)),
          store(core.store()),
          settingsStore(core.settingsStore()),
          inFlight(core.salesInFlight()),
          holder(core.tokenHolder()),
          settings(core.settings()),
          api(core.api()),
          storage(core.storage()),
          purge(core.purge()),
          business(core.business()),
          offlineLogins(core.offlineLogins()),
          auth(core.auth())
    {
    }
};

} // namespace test
