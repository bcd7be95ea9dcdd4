#pragma once

#include "auth/authservice.h"
#include "localdata/localdatapurge.h"
#include "servicegraph.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "shell/appservices.h"
#include "support/coro.h"
#include "support/fakeconnectivitycheck.h"
#include "support/fakeprinterqueue.h"
#include "support/fakeprintservice.h"
#include "support/fakesecretstore.h"
#include "sync/syncservice.h"
#include "support/waits.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace test {

// The whole terminal as the program composes it (the service graph of main mode), over a
// temporary documents folder and settings file, installed against a server address. Build
// it again over the same folder to restart. Needs the composition-root library (brimtel_app).
struct TerminalFixture
{
    struct Options
    {
        QString baseUrl;
        QString clientId;
        QString clientSecret;
        // Connectivity the test switches; none: the real probe of the server.
        bool fakeConnectivity = false;
        ApiClient::Options api{};
        std::chrono::milliseconds startupWait{5000};
    };

    explicit TerminalFixture(Options options) : options(std::move(options))
    {
        if (this->options.fakeConnectivity)
            connectivity = std::make_unique<FakeConnectivityCheck>(true);
        SettingsStore installation(settingsFile());
        SettingsService(installation).setInstallation(this->options.baseUrl, this->options.clientId,
                                                      this->options.clientSecret);
    }

    // The services' coroutines do not outlive them: a pass still running when the graph goes
    // would resume into freed services once the loop turns again. The program only ends its
    // graph after the loop has stopped; a test lets the work finish first.
    ~TerminalFixture() { stop(); }

    void stop()
    {
        if (!graph)
            return;
        syncIdle();
        AppServices &s = graph->services();
        // A check still running after this long is ended with the graph all the same.
        [[maybe_unused]] const bool idle =
            QTest::qWaitFor([&] { return !s.auth()->isCheckingStoredLogin() && !s.purge()->isBusy(); }, 20000);
        test::letTimePass(50); // finished tasks resume and end once the loop turns
        graph.reset();
    }

    QString documents() const { return dir.filePath(QStringLiteral("documents")); }
    QString settingsFile() const { return dir.filePath(QStringLiteral("settings.ini")); }

    // Builds (or rebuilds, as a restart would) the services; false when start-up failed.
    bool start()
    {
        stop();
        graph = std::make_unique<ServiceGraph>(ServiceGraph::Options{
            .documentsFolder = documents(),
            .settingsFile = settingsFile(),
            .secrets = &secrets,
            .connectivity = connectivity.get(),
            .print = &print,
            .printers = &printers,
            .api = options.api,
            .startupWait = options.startupWait,
            .verifierCost = VerifierCost::cheapest(),
        });
        try {
            test::await(graph->build());
        } catch (const std::exception &e) {
            qWarning("start-up failed: %s", e.what());
            graph.reset();
            return false;
        }
        return true;
    }

    AppServices &services() const { return graph->services(); }

    // Waits until no synchronisation pass runs (start-up and reconnections start one).
    bool syncIdle(int timeoutMs = 20000) const
    {
        return QTest::qWaitFor([this] { return !graph->services().sync()->isSyncing(); }, timeoutMs);
    }

    // Logs in as a cashier would and prepares the terminal as the initial sync screen does, so
    // the catalogue the login emptied is there again.
    bool loginAndPrepare(const QString &username, const QString &password)
    {
        if (!syncIdle())
            return false;
        test::await(graph->services().auth()->login(username, password));
        if (!syncIdle())
            return false;
        test::await(graph->services().sync()->initialSync());
        return graph->services().auth()->isAuthenticated();
    }

    Options options;
    QTemporaryDir dir;
    FakeSecretStore secrets;
    // The print dialog answered at once, as a cashier closing it would.
    FakePrintService print;
    // The system's printers: none unless a test adds them (quick print, the cash drawer).
    FakePrinterQueue printers;
    std::unique_ptr<FakeConnectivityCheck> connectivity;
    std::unique_ptr<ServiceGraph> graph;
};

} // namespace test
