#include "clicommand.h"
#include "clicontext.h"

#include "auth/authjson.h"
#include "localdata/localdatapurge.h"
#include "auth/offlinelogins.h"
#include "auth/recordowners.h"
#include "business/businessjson.h"
#include "common/logfile.h"
#include "settings/settingsservice.h"
#include "settings/storageservice.h"
#include "sales/salesprojection.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"

using namespace JsonRead;

namespace {

// A stored text decoded by `read`, or none when absent or unreadable.
template <class F>
auto storedRecord(const std::optional<QString> &text, F read) -> std::optional<decltype(read(Json()))>
{
    if (!text)
        return std::nullopt;
    try {
        return read(parseText(*text));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

// Reads only what is stored: no request is made.
QCoro::Task<int> runStatus(CliContext &context, CliOptions)
{
    StorageService &storage = context.storage();
    const auto user = storedRecord(storage.getUserData(), [](const Json &j) { return userFromJson(j); });

    const auto business = storedRecord(storage.getBusinessData(), [](const Json &j) { return businessDetailsFromJson(j); });
    const auto locations = storedRecord(storage.getLocationsData(), [](const Json &j) { return businessLocationsFromJson(j); });

    RecordStore &store = context.store();
    const SalesProjection sales(store.box(BoxNames::sales));
    const int synced = sales.syncedCount();
    const int unsynced = sales.unsyncedCount();
    // What the next pass would upload: closed shifts and expenses the server has not accepted.
    int registersUnsynced = 0;
    bool registerOpen = false;
    for (const CashRegister &r : store.box(BoxNames::cashRegisters).values<CashRegister>()) {
        registerOpen = registerOpen || !r.closedAt;
        registersUnsynced += (!r.isSynced && r.closedAt) ? 1 : 0;
    }
    int expensesUnsynced = 0;
    for (const Expense &e : store.box(BoxNames::expenses).values<Expense>())
        expensesUnsynced += e.isSynced ? 0 : 1;
    // Unsent records of a cashier other than the one logged in: they go up only under their own
    // cashier's online login.
    const RecordOwners owners{.uploading = [id = user ? std::optional<qint64>(user->id) : std::nullopt] { return id; }};
    int waiting = 0;
    Box &salesBox = store.box(BoxNames::sales);
    for (const BoxKey &key : sales.unsyncedKeys())
        if (const std::optional<Sale> s = salesBox.get<Sale>(key))
            waiting += owners.mayUpload(s->userId) ? 0 : 1;
    for (const CashRegister &r : store.box(BoxNames::cashRegisters).values<CashRegister>())
        waiting += (!r.isSynced && r.closedAt && !owners.mayUpload(r.closedBy)) ? 1 : 0;
    for (const Expense &e : store.box(BoxNames::expenses).values<Expense>())
        waiting += (!e.isSynced && !owners.mayUpload(e.userId)) ? 1 : 0;

    // Logged in exactly when the terminal (and sync) would restore the login: a stored token
    // that decodes, and no stored user that does not.
    const std::optional<QString> tokenText = storage.getTokenData();
    const std::optional<QString> userText = storage.getUserData();
    const bool loggedIn = storedRecord(tokenText, [](const Json &j) { return authTokenFromJson(j); }).has_value()
        && (!userText || user.has_value());

    Json status = Json::object();
    status["logged_in"] = loggedIn;
    status["api_base_url"] = utf8(context.settings().apiBaseUrl());
    status["user"] = user ? Json{{"id", user->id}, {"username", utf8(user->username)},
                                 {"name", utf8(QStringLiteral("%1 %2").arg(user->firstName, user->lastName.value_or(QString())).trimmed())},
                                 {"is_admin", user->isAdmin}}
                          : Json(nullptr);
    status["business"] = business ? Json{{"id", jsonOrNull(business->id)}, {"name", utf8(business->name)}} : Json(nullptr);
    status["location_count"] = locations ? locations->size() : 0;
    status["products"] = store.box(BoxNames::products).length();
    status["customers"] = store.box(BoxNames::customers).length();
    status["sales_synced"] = synced;
    status["sales_unsynced"] = unsynced;
    // Unsynced sales kept aside for a business other than the one logged in.
    status["sales_held_for_other_business"] = context.purge().heldSalesCount();
    status["registers_unsynced"] = registersUnsynced;
    status["register_open"] = registerOpen;
    status["expenses_unsynced"] = expensesUnsynced;
    status["waiting_for_their_cashier"] = waiting;
    // Who may log in while the server cannot be reached, and until when (never a verifier).
    Json offline = Json::array();
    const QDateTime now = QDateTime::currentDateTime();
    for (const OfflineLogins::Entry &e : context.offlineLogins().entries()) {
        const QDateTime until = context.offlineLogins().validUntil(e);
        offline.push_back(Json{{"username", utf8(e.name)},
                               {"last_online_login", utf8(e.onlineAt.toString(Qt::ISODate))},
                               {"until", utf8(until.toString(Qt::ISODate))},
                               {"valid", now <= until},
                               {"locked_until", e.lockedUntil && *e.lockedUntil > now ? Json(utf8(e.lockedUntil->toString(Qt::ISODate))) : Json(nullptr)}});
    }
    status["offline_login"] = std::move(offline);
    status["offline_login_days"] = context.settings().offlineLoginDays();
    // Where the terminal writes its diagnostic log, for a shop to send it (older parts beside it).
    status["log_file"] = utf8(LogFile::defaultPath());
    context.out() << qtext(status.dump(2)) << Qt::endl;
    co_return 0;
}

CliCommand statusCommand()
{
    return {QStringLiteral("status"), QStringLiteral("status"),
            QStringLiteral("print the login, business, local data counts and the log file's place as one JSON object"), {}, runStatus,
            false, false, true};
}
