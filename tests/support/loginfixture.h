#pragma once

#include "auth/authservice.h"
#include "auth/authtokenholder.h"
#include "localdata/localdatapurge.h"
#include "auth/offlinelogins.h"
#include "business/businessservice.h"
#include "net/apiclient.h"
#include "sales/salesinflight.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "settings/storageservice.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/fakesecretstore.h"

#include <memory>

namespace test {

// The login half of the terminal, composed as at start-up, over a folder of boxes and a
// settings file (both in a test's temporary folder). Destroy it and build another over the
// same folder to simulate a restart. The clock is `now` plus `clockOffsetSecs`.
struct LoginFixture
{
    LoginFixture(const QString &folder, const QString &baseUrl, ApiClient::Options options = {})
        : store(folder + QStringLiteral("/boxes")), settingsStore(folder + QStringLiteral("/settings.ini"))
    {
        StoreSetup(store).init();
        settings = std::make_unique<SettingsService>(settingsStore);
        api = std::make_unique<ApiClient>(baseUrl, holder.provider(), std::move(options));
        storage = std::make_unique<StorageService>(settingsStore, secrets);
        purge = std::make_unique<LocalDataPurge>(store, &inFlight);
        business = std::make_unique<BusinessService>(*api, *storage, *purge);
        business->init();
        offlineLogins = std::make_unique<OfflineLogins>(settingsStore, secrets, *settings, clock(), VerifierCost::cheapest());
        auth = std::make_unique<AuthService>(*api, *storage, *settings, *business, *purge, clock(),
                                             AuthService::kStartupWait, offlineLogins.get());
        holder.set(auth.get());
    }
    ~LoginFixture() { holder.set(nullptr); }

    static QDateTime now() { return QDateTime::currentDateTime(); }
    Clock clock()
    {
        return [this] { return now().addSecs(clockOffsetSecs); };
    }
    Box &box(const QString &name) { return store.box(name); }

    RecordStore store;
    SettingsStore settingsStore;
    FakeSecretStore secrets;
    SalesInFlight inFlight; // the uploads a purge waits for
    AuthTokenHolder holder;
    std::unique_ptr<SettingsService> settings;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<LocalDataPurge> purge;
    std::unique_ptr<BusinessService> business;
    std::unique_ptr<OfflineLogins> offlineLogins;
    std::unique_ptr<AuthService> auth;
    qint64 clockOffsetSecs = 0;
};

} // namespace test
