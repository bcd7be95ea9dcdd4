/*
 * Builds the terminal's services in stages and hands the screens one bundle of pointers to them.
 * build() makes the core, has it build what login needs, awaits the stored login, then builds the
 * rest, the notices and finally the bundle. The core calls back into the graph for printing and
 * warnings, so the graph must stay alive while the core or a suspended build() exists.
 */
#include "servicegraph.h"

#include "auth/authservice.h"
#include "notices/noticecenter.h"
#include "printing/dialogprintservice.h"
#include "reference/accountservice.h"
#include "shell/appservices.h"
#include "sync/syncservice.h"

ServiceGraph::ServiceGraph(Options options) : m_options(std::move(options)) {}

// The screens go first (they hold the services), then the services in reverse build order.
ServiceGraph::~ServiceGraph()
{
    // The bundle was made from plain pointers into m_core and m_notices, so it has to go while
    // both still exist.
    m_services.reset();
}

QCoro::Task<void> ServiceGraph::build()
{
    m_core = std::make_unique<CoreServices>(
        CoreOptions{
            .dataFolder = m_options.dataFolder.isEmpty() ? m_options.documentsFolder : m_options.dataFolder,
            .documentsFolder = m_options.documentsFolder,
            .settingsFile = m_options.settingsFile,
            .api = m_options.api,
            .startupWait = m_options.startupWait,
            .verifierCost = m_options.verifierCost,
            .startSyncLoop = true,
        },
        CorePlatform{
            .secrets = m_options.secrets,
            .connectivity = m_options.connectivity,
            .print = [this]() -> PrintService & {
                // Read when the core asks, not when the lambda is made, which is why the options
                // are kept as a member.
                if (m_options.print)
                    return *m_options.print;
                m_print = std::make_unique<DialogPrintService>();
                return *m_print;
            },
            .printers = m_options.printers,
            // The notices come later in the build; a missing printer is told once they exist.
            .warn = [this](const QString &text) {
                // m_notices stays null until both core stages are through, hence the test.
                if (m_notices)
                    m_notices->show(text, NoticeCenter::Red);
            },
        });
    CoreServices &core = *m_core;

    // A store or settings failure ends start-up.
    core.buildUntilLogin();
    AuthService &auth = core.auth();
    // May suspend here; `core` and `auth` stay valid because m_core keeps owning them.
    co_await auth.init();
    core.buildAfterLogin();

    m_notices = std::make_unique<NoticeCenter>();

    ServiceRefs refs;
    refs.storage = &core.storage();
    refs.api = &core.api();
    refs.auth = &auth;
    refs.localProducts = &core.localProducts();
    refs.products = &core.products();
    refs.localCustomers = &core.localCustomers();
    refs.customers = &core.customers();
    refs.localSales = &core.localSales();
    refs.sales = &core.sales();
    refs.taxes = &core.taxes();
    refs.registers = &core.registers();
    refs.shiftReports = &core.shiftReports();
    refs.cashDrawer = &core.cashDrawer();
    refs.receipts = &core.receipts();
    refs.sync = &core.sync();
    refs.secondaryDisplay = &core.secondaryDisplay();
    refs.settings = &core.settings();
    refs.business = &core.business();
    refs.cart = &core.cart();
    refs.accounts = &core.accounts();
    refs.expenses = &core.expenses();
    refs.reference = &core.reference();
    refs.store = &core.store();
    refs.network = &core.network();
    refs.notices = m_notices.get();
    refs.purge = &core.purge();
    refs.customerDisplay = &core.cartMirror();
    // Comes last: if an earlier step throws, m_services stays null and services() must not be
    // called.
    m_services = std::make_unique<AppServices>(refs);
}
