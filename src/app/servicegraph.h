#pragma once

#include "auth/passwordverifier.h"
#include "net/apiclient.h"
#include "terminal/coreservices.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>

class AppServices;
class ConnectivityCheck;
class DialogPrintService;
class NoticeCenter;
class PrintService;
class PrinterQueue;
class RecordStore;
class SecretStore;
class SettingsService;

// Every long-lived object of the terminal, built once in start-up order and kept until the
// process ends: the core services of CoreServices, then what the screens add to them.
class ServiceGraph
{
public:
    struct Options
    {
        // Where the saved receipts live, and the boxes unless dataFolder says otherwise.
        QString documentsFolder;
        // Where the boxes live; empty: documentsFolder.
        QString dataFolder;
        // The settings file; empty: the terminal's own per-user file.
        QString settingsFile;
        // Seams for tests; none means the real ones (the OS secret store, a probe of the
        // server). What is given here must outlive the graph.
        SecretStore *secrets = nullptr;
        ConnectivityCheck *connectivity = nullptr;
        // The print dialog; none: the system's (a test must not wait for a person).
        PrintService *print = nullptr;
        // The printers reached without a dialog (quick print, the cash drawer); none: CUPS.
        PrinterQueue *printers = nullptr;
        // The server connection's time-outs, deadlines and answer caps, and how long start-up
        // waits for the stored-login check (tests shorten them).
        ApiClient::Options api{};
        std::chrono::milliseconds startupWait{5000};
        // The cost of an offline-login verifier (tests make it cheap).
        VerifierCost verifierCost{};
    };

    explicit ServiceGraph(Options options);
    ~ServiceGraph();
    ServiceGraph(const ServiceGraph &) = delete;
    ServiceGraph &operator=(const ServiceGraph &) = delete;

    // Builds the services in order, awaiting the steps the first screen depends on: the
    // boxes, the settings, the business details, the stored login, the register box, the
    // cached reference lists and the stored payment accounts. A store or settings failure
    // is thrown (start-up then ends); what the services catch themselves is only logged.
    QCoro::Task<void> build();

    // The services as the screens get them; valid once build() has finished.
    AppServices &services() const { return *m_services; }
    RecordStore &store() const { return m_core->store(); }
    SettingsService &settings() const { return m_core->settings(); }

private:
    Options m_options;

    // The print dialog; declared first so that it outlives the receipts built on it.
    std::unique_ptr<DialogPrintService> m_print;
    std::unique_ptr<CoreServices> m_core;
    std::unique_ptr<NoticeCenter> m_notices;
    std::unique_ptr<AppServices> m_services;
};
