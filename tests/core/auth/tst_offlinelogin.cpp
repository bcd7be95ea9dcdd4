/*
 * Checks logins made while the server cannot be reached: who is admitted and for how long, when
 * wrong tries lock a name, where the verifier is kept, and when the sales of such a session are
 * uploaded. An online login leaves a verifier behind, and taking the proxy down then cuts the line
 * while the server keeps running and counting. The login tests use a small fixture with a fake
 * back office; the last three run a whole terminal against a simulator and follow its records
 * through the sync.
 */
#include "auth/offlinelogins.h"
#include "common/apperror.h"
#include "sales/localsalesservice.h"
#include "products/localproductservice.h"
#include "registers/localcashregisterservice.h"
#include "sales/salesservice.h"
#include "sync/registerupload.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/fakebackoffice.h"
#include "support/logcapture.h"
#include "support/loginfixture.h"
#include "support/onoffproxy.h"
#include "support/terminalfixture.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using test::LoginFixture;
using test::TerminalFixture;

namespace {

// Lets the tests compare a refused and an admitted login in the same way, "<no failure>" meaning
// admitted. The task is consumed by the await.
QString failureText(QCoro::Task<void> task)
{
    try {
        test::await(std::move(task));
    } catch (const std::exception &e) {
        return errorText(e);
    }
    return QStringLiteral("<no failure>");
}

// Every file under `folder` whose bytes contain `needle`.
QStringList filesContaining(const QString &folder, const QByteArray &needle)
{
    // Each file is read whole, hidden ones and those in subfolders included, and reported by its
    // bare name. A file that cannot be opened is passed over. The search is on raw bytes, so the
    // needle has to be text that the file's format leaves unescaped.
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            found.append(QFileInfo(f).fileName());
    }
    return found;
}

// A terminal reaching the simulator through `proxy`, the connectivity check faked.
std::unique_ptr<TerminalFixture> terminalBehind(const OnOffProxy &proxy)
{
    // The terminal knows the proxy's address and not the simulator's, so proxy.down() cuts it off
    // while the simulator's counters stay readable.
    return std::make_unique<TerminalFixture>(TerminalFixture::Options{
        .baseUrl = proxy.baseUrl(),
        .clientId = BackOfficeSim::clientId(),
        .clientSecret = BackOfficeSim::clientSecret(),
        .fakeConnectivity = true,
    });
}

// One unit of the product at 500.
SaleItem oneAt500(const Product &product)
{
    // The price is set here and not taken from the product, so 1 x 500 = 500 matches the final
    // total of 500 in the tests, whatever the catalogue asks.
    SaleItem line;
    line.productId = product.id;
    line.variationId = product.variationId;
    line.productName = product.name;
    line.quantity = 1;
    line.unitPrice = 500;
    line.lineTotal = 500;
    return line;
}

} // namespace

// Logging in while the server cannot be reached, against the verifiers kept at online logins.
class TestOfflineLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The members follow the chain from folder to server, proxy and fixture. Destruction runs the
    // other way, so each goes before the one it relies on.
    std::unique_ptr<FakeBackOffice> m_office;
    std::unique_ptr<OnOffProxy> m_proxy;
    std::unique_ptr<LoginFixture> m_t;

    // One online login of `user`, then a logout and the line goes down.
    void knownThenOffline(const QString &user, const QString &password)
    {
        // The order counts. The online login leaves the verifier, the logout ends the session but
        // keeps the verifier, and then the line goes, so that the next login has to be decided on
        // this terminal.
        test::await(m_t->auth->login(user, password));
        m_t->auth->logout();
        m_proxy->down();
    }
    // Calls the same login() as an online login does; the state of the line makes it an offline
    // one.
    QString offlineLogin(const QString &user, const QString &password)
    {
        return failureText(m_t->auth->login(user, password));
    }

private slots:
    // Each step needs the one before: the proxy takes the port of a server that already listens,
    // and the fixture takes the proxy's URL. The installation gets the proxy's URL as well, not
    // the server's, so that down() takes effect.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_office = std::make_unique<FakeBackOffice>();
        m_office->addDefaultAccounts();
        QVERIFY(m_office->listen());
        m_proxy = std::make_unique<OnOffProxy>(m_office->server().port());
        QVERIFY(m_proxy->up());
        m_t = std::make_unique<LoginFixture>(m_dir->path(), m_proxy->baseUrl());
        m_t->settings->setInstallation(m_proxy->baseUrl(), FakeBackOffice::clientId(), FakeBackOffice::clientSecret());
    }
    void cleanup()
    {
        m_t.reset();
        m_proxy.reset();
        m_office.reset();
        m_dir.reset();
    }

    // Just "cashier" has logged in online on this terminal. Blanks around the user name and its
    // case do not count, so " Cashier " is the same user, while the password has to match exactly.
    // The admin has an account on the server but left no verifier here.
    void rightAndWrong_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("right") << "cashier" << "cashier-pw" << true;
        QTest::newRow("name in another case") << " Cashier " << "cashier-pw" << true;
        QTest::newRow("wrong password") << "cashier" << "cashier-PW" << false;
        QTest::newRow("unknown user") << "nobody" << "cashier-pw" << false;
        QTest::newRow("user never logged in here") << "admin" << "admin-pw" << false;
    }
    void rightAndWrong()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, admitted);
        knownThenOffline(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        // Taken after the online login, which is a password grant itself, so that an unchanged
        // number means the offline try added none.
        const int grants = m_office->passwordGrants();

        const QString failure = offlineLogin(user, password);
        QCOMPARE(m_office->passwordGrants(), grants); // nothing reached the server
        if (!admitted) {
            // One message for all: a stranger learns nothing about who is known here.
            QCOMPARE(failure, OfflineLogins::wrongCredentialsMessage());
            QVERIFY(!m_t->auth->isAuthenticated());
            return;
        }
        QCOMPARE(failure, QStringLiteral("<no failure>"));
        QVERIFY(m_t->auth->isAuthenticated());
        QVERIFY(m_t->auth->isOfflineSession());
        // An offline session has a user but no token, since no server was there to issue one.
        // Being authenticated therefore does not imply having a token.
        QVERIFY(!m_t->auth->token());
        // The user's id, like the permissions, comes from what the online login kept on the
        // terminal.
        QCOMPARE(m_t->auth->user()->id, 2);
        QVERIFY(m_t->auth->hasPermission(QStringLiteral("sell.create"))); // the kept permissions
        QVERIFY(!m_t->auth->hasPermission(QStringLiteral("sell.delete")));
        QVERIFY(!m_t->inFlight.claim(QStringLiteral("any-sale"))); // nothing goes up in their name
    }

    // The window runs from the last online login. With 7 days, 6 x 86400 = 518400 s lies inside,
    // and 7 x 86400 + 60 = 604860 s is one minute past the end. With the setting at 10, 9 days are
    // admitted, which the default would refuse.
    void windowSinceTheLastOnlineLogin_data()
    {
        QTest::addColumn<qint64>("days");    // the setting; 0: left at its default of 7
        QTest::addColumn<qint64>("elapsed"); // seconds since the online login
        QTest::addColumn<bool>("admitted");
        QTest::newRow("6 days of 7") << qint64(0) << qint64(6 * 86400) << true;
        QTest::newRow("7 days and a minute of 7") << qint64(0) << qint64(7 * 86400 + 60) << false;
        QTest::newRow("9 days of 10") << qint64(10) << qint64(9 * 86400) << true;
    }
    void windowSinceTheLastOnlineLogin()
    {
        QFETCH(qint64, days);
        QFETCH(qint64, elapsed);
        QFETCH(bool, admitted);
        // For 0 the setting is left alone, so that the default itself is tested and not a 7
        // written by the test.
        if (days)
            m_t->settings->setOfflineLoginDays(days);
        knownThenOffline(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        // Moved after the online login, which therefore counts as made at offset 0. The password
        // below is right in each row, so the age alone decides.
        m_t->clockOffsetSecs = elapsed;
        const QString failure = offlineLogin(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        if (admitted) {
            QCOMPARE(failure, QStringLiteral("<no failure>"));
            QVERIFY(m_t->auth->isOfflineSession());
        } else {
            QCOMPARE(failure, QStringLiteral("Login failed: the server cannot be reached, and the offline login of this "
                                             "user has expired: the last online login was more than 7 days ago."));
            QVERIFY(!m_t->auth->isAuthenticated());
        }
    }

    void fiveFailuresLockFiveMinutes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("known user") << "cashier";
        QTest::newRow("unknown user, the same way") << "nobody";
    }
    // A name unknown here is counted and locked just like a known one. Otherwise the lock would
    // show which names have a verifier on this terminal.
    void fiveFailuresLockFiveMinutes()
    {
        QFETCH(QString, user);
        knownThenOffline(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        // The first five tries all get the ordinary refusal, the fifth included, though it sets
        // the lock. The lock's own message starts with the sixth.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(offlineLogin(user, QStringLiteral("guess")), OfflineLogins::wrongCredentialsMessage());
        QCOMPARE(offlineLogin(user, QStringLiteral("guess")), OfflineLogins::wrongCredentialsMessage()); // the fifth locks
        // While the lock holds, even the right password is refused, so the cashier's row tries
        // that one. The unknown user has no right password and goes on guessing.
        const QString password = user == QLatin1String("cashier") ? QStringLiteral("cashier-pw") : QStringLiteral("guess");
        QVERIFY(offlineLogin(user, password).startsWith(QStringLiteral("Login failed: too many wrong tries; offline login for this user is locked until")));
        // The lock lasts 300 s from the fifth failure. 4 x 60 + 50 = 290 s is still inside, and 5
        // x 60 + 1 = 301 s is past it. The try made at 290 s must not lengthen the lock, or the
        // login at 301 s would fail.
        m_t->clockOffsetSecs = 4 * 60 + 50;
        QVERIFY(offlineLogin(user, password).contains(QStringLiteral("locked until")));

        m_t->clockOffsetSecs = 5 * 60 + 1; // the lock has ended
        if (user == QLatin1String("cashier")) {
            QCOMPARE(offlineLogin(user, password), QStringLiteral("<no failure>"));
            QVERIFY(m_t->auth->isOfflineSession());
        } else {
            QCOMPARE(offlineLogin(user, password), OfflineLogins::wrongCredentialsMessage());
        }
    }

    void lockSurvivesRestart()
    {
        knownThenOffline(QStringLiteral("cashier"), QStringLiteral("cashier-pw"));
        for (int i = 0; i < 5; ++i)
            offlineLogin(QStringLiteral("cashier"), QStringLiteral("guess"));
        // The old fixture has to be gone before the new one opens the same folder. The count and
        // the lock cannot pass over in memory.
        m_t.reset();
        m_t = std::make_unique<LoginFixture>(m_dir->path(), m_proxy->baseUrl());
        // The password is right, so an answer about the lock shows that the lock is looked at
        // before the password.
        QVERIFY(offlineLogin(QStringLiteral("cashier"), QStringLiteral("cashier-pw")).contains(QStringLiteral("locked until")));
    }

    // The verifier lives in the secret store; with none, in the owner-only settings file, and
    // nowhere else among the profile's files.
    void verifierOnlyInTheSecretPlace_data()
    {
        QTest::addColumn<bool>("secretStore");
        QTest::newRow("secret store") << true;
        QTest::newRow("no secret store") << false;
    }
    void verifierOnlyInTheSecretPlace()
    {
        QFETCH(bool, secretStore);
        // Has to be set before the online login, because that is when the verifier is written and
        // its place chosen.
        m_t->secrets.unavailable = !secretStore;
        test::await(m_t->auth->login(QStringLiteral("cashier"), QStringLiteral("cashier-pw")));
        m_t->auth->logout();

        const QList<OfflineLogins::Entry> kept = m_t->offlineLogins->entries();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().verifierInFile, !secretStore);
        QString verifier;
        if (secretStore) {
            // The fixture's secret store is a plain map, so the test looks the verifier up
            // directly, under the key that OfflineLogins makes for this user.
            verifier = m_t->secrets.entries.value(OfflineLogins::verifierKey(QStringLiteral("cashier")));
        } else {
            // Reads the bytes as they lie on disk, not through the settings object. The file is
            // closed again when the lambda returns.
            const QByteArray settings = [&] {
                QFile f(m_dir->filePath(QStringLiteral("settings.ini")));
                f.open(QIODevice::ReadOnly);
                return f.readAll();
            }();
            // The verifier is part of a longer quoted value, in which the file writes a backslash
            // before an inner quote. The cut runs from the scheme's name up to that backslash:
            // $argon2id$...$abc\" gives $argon2id$...$abc.
            const qsizetype at = settings.indexOf("$argon2id$");
            QVERIFY(at >= 0);
            verifier = QString::fromLatin1(settings.mid(at, settings.indexOf('\\', at) - at));
            // In Qt's permission flags, 0x0070 are the bits of the group and 0x0007 those of all
            // others. The masked value has to be empty, so just the owner may open the file.
            QCOMPARE(QFile::permissions(m_dir->filePath(QStringLiteral("settings.ini"))) & 0x0077, QFileDevice::Permissions());
        }
        QVERIFY(verifier.startsWith(QStringLiteral("$argon2id$v=19$")));
        // The parts of a verifier are separated by "$", and section -1 takes the last of them.
        const QByteArray hash = verifier.section(u'$', -1).toLatin1(); // the hash part, however quoted
        // Guards the search below: an empty needle is contained in every file and would make the
        // list of holders meaningless.
        QVERIFY(hash.size() >= 20);
        const QStringList holders = filesContaining(m_dir->path(), hash);
        QCOMPARE(holders, secretStore ? QStringList() : QStringList{QStringLiteral("settings.ini")});
        QVERIFY(filesContaining(m_dir->path(), "cashier-pw").isEmpty()); // and never the password
        QVERIFY(!m_t->secrets.entries.values().contains(QStringLiteral("cashier-pw")));

        // The place of the verifier makes no difference to its use: from either one, the offline
        // login admits the cashier.
        m_proxy->down();
        QCOMPARE(offlineLogin(QStringLiteral("cashier"), QStringLiteral("cashier-pw")), QStringLiteral("<no failure>"));
    }

    // The standard cost is what a stored verifier says it was made with.
    void standardCostIsArgon2id64MiBEightPasses()
    {
        // In the verifier's text m counts KiB, so 65536 / 1024 = 64 MiB; t is the number of passes
        // and p the parallelism. Since the cost is part of the text, a check needs just the
        // verifier and the password.
        const QString verifier = PasswordVerifier::makeNow(QStringLiteral("pw"), VerifierCost::standard());
        QVERIFY(verifier.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=8,p=1$")));
        QVERIFY(PasswordVerifier::checkNow(verifier, QStringLiteral("pw")));
        // A trailing blank makes it another password, while blanks around a user name are ignored.
        // The line below expects a plain no, and no exception, for a text of another scheme.
        QVERIFY(!PasswordVerifier::checkNow(verifier, QStringLiteral("pw ")));
        QVERIFY(!PasswordVerifier::checkNow(QStringLiteral("$2y$10$notargon"), QStringLiteral("pw")));
    }

    // The whole terminal: sales made in an offline session go up once, and only after their
    // cashier logged in online again (kept refresh token, or the password prompt).
    void offlineSalesUploadedAfterTheOnlineRelogin_data()
    {
        QTest::addColumn<bool>("refreshTokenKept");
        QTest::newRow("kept refresh token") << true;
        QTest::newRow("password prompt") << false;
    }
    void offlineSalesUploadedAfterTheOnlineRelogin()
    {
        QFETCH(bool, refreshTokenKept);
        BackOfficeSim sim;
        QVERIFY(sim.isRunning());
        OnOffProxy proxy(sim.port());
        QVERIFY(proxy.up());
        auto t = terminalBehind(proxy);
        QVERIFY(t->start());
        const auto cashier = BackOfficeSim::cashier();
        QVERIFY(t->loginAndPrepare(cashier.username, cashier.password));
        AuthService &auth = *t->services().auth();
        auth.logout();
        // Without the refresh token kept at logout, the terminal cannot get back online by itself
        // when the line returns and has to ask for the password.
        if (!refreshTokenKept)
            t->secrets.entries.remove(OfflineLogins::refreshTokenKey(cashier.username));

        proxy.down();
        test::await(auth.login(cashier.username, cashier.password));
        QVERIFY(auth.isOfflineSession());

        const QList<Product> products = t->services().localProducts()->getProducts().toList();
        QVERIFY(!products.isEmpty()); // the catalogue stayed through the handover
        const SaleItem line = oneAt500(products.first());
        Sale sale;
        // A fixed id, by which the simulator's receive count finds this sale again.
        sale.localId = QStringLiteral("offline-sale-1");
        sale.products = {line};
        sale.finalTotal = 500;
        sale.transactionDate = QDateTime::currentDateTime();
        t->services().localSales()->saveSale(sale);

        // A sync without a line must neither throw, which would end the test here, nor change the
        // session.
        test::await(t->services().sync()->syncNow()); // the line is still down
        QVERIFY(auth.isOfflineSession());

        QVERIFY(proxy.up());
        // With a kept refresh token, this one sync turns the session into an online one and
        // uploads the sale. Without it, the sync stops at asking for an online login, and the sale
        // waits for the sync after loginOnlineAgain().
        test::await(t->services().sync()->syncNow());
        if (!refreshTokenKept) {
            QVERIFY(auth.needsOnlineLogin());
            QCOMPARE(sim.receiveCount(sale.localId), 0); // nothing in their name yet
            test::await(auth.loginOnlineAgain(cashier.password));
            QVERIFY(!auth.needsOnlineLogin());
            test::await(t->services().sync()->syncNow());
        }
        QVERIFY(!auth.isOfflineSession());
        QVERIFY(auth.token());
        QCOMPARE(sim.receiveCount(sale.localId), 1);
        // The sale is already on the server, so a further sync must leave its count at 1.
        test::await(t->services().sync()->syncNow());
        QCOMPARE(sim.receiveCount(sale.localId), 1);
        t.reset();
    }

    // A cashier switched out of an offline session: the next cashier's online login must not
    // send what they sold (the server would file it under the wrong user); their own online
    // login later does. A sale kept from before sales carried their cashier goes up as ever.
    void anotherCashiersLoginLeavesOfflineRecordsWaiting()
    {
        BackOfficeSim sim;
        QVERIFY(sim.isRunning());
        OnOffProxy proxy(sim.port());
        QVERIFY(proxy.up());
        auto t = terminalBehind(proxy);
        QVERIFY(t->start());
        AppServices &s = t->services();
        AuthService &auth = *s.auth();
        const auto cashier = BackOfficeSim::cashier();
        const auto admin = BackOfficeSim::admin();
        QVERIFY(t->loginAndPrepare(cashier.username, cashier.password));
        auth.logout();

        proxy.down();
        test::await(auth.login(cashier.username, cashier.password));
        QVERIFY(auth.isOfflineSession());
        // Read while the session lasts, since the checks that need it come after the logout.
        const qint64 cashierId = auth.user()->id;
        const Product product = s.localProducts()->getProducts().constFirst();
        const SaleItem line = oneAt500(product);
        const Sale sale = test::await(s.sales()->createSale(SaleDraft{.items = {line}, .finalTotal = 500}));
        // createSale() puts the session's user on the sale. This id later decides under whose
        // login the sale may go up.
        QCOMPARE(s.localSales()->getSale(sale.localId)->userId, std::optional<qint64>(cashierId));
        // A copy with an id of its own and no user. Nobody can be waited for here, so the admin's
        // sync below sends it.
        Sale older = sale;
        older.localId = QStringLiteral("kept-from-before");
        older.userId.reset();
        s.localSales()->saveSale(older);
        // A register opened and closed offline is the second record to wait. It names its cashier
        // in closedBy, where a sale uses userId, and together with the stamped sale it makes the
        // "2 records" of the sync message.
        s.registers()->openRegister(0);
        s.registers()->closeRegister(std::nullopt, 500, 500);
        QCOMPARE(s.registers()->getUnsyncedRegisters().constFirst().closedBy, std::optional<qint64>(cashierId));

        // Switch cashier; the line is back and another cashier logs in online.
        auth.logout();
        QVERIFY(proxy.up());
        QVERIFY(t->syncIdle());
        test::await(auth.login(admin.username, admin.password));
        QVERIFY(!auth.isOfflineSession());
        LogCapture log;
        test::await(s.sync()->syncNow());
        // Three records lie ready at this sync: the stamped sale and the register stay behind, and
        // the sale without a user goes up.
        QCOMPARE(sim.receiveCount(sale.localId), 0);
        QCOMPARE(sim.requestCount(QStringLiteral("POST"), RegisterUpload::kPath), 0);
        QCOMPARE(sim.receiveCount(older.localId), 1);
        QVERIFY(log.contains(QStringLiteral("Sale %1 is not uploaded under this login: it waits for its cashier (user %2) "
                                            "to log in online.").arg(sale.localId).arg(cashierId)));
        QVERIFY(s.sync()->lastSyncMessage()->contains(QStringLiteral("2 records of other cashiers wait for them to log in online.")));
        QVERIFY(!s.localSales()->getSale(sale.localId)->isSynced);

        // Their own online login sends them, once, in their name.
        auth.logout();
        QVERIFY(t->syncIdle());
        test::await(auth.login(cashier.username, cashier.password));
        test::await(s.sync()->syncNow());
        QCOMPARE(sim.receiveCount(sale.localId), 1);
        QCOMPARE(sim.requestCount(QStringLiteral("POST"), RegisterUpload::kPath), 1);
        // The simulator also holds the sale without a user, so the loop picks this one by its
        // offline_id before it compares the user it was filed under.
        for (const auto &recorded : sim.state()["sales"]) {
            if (recorded["offline_id"] == sale.localId.toStdString())
                QCOMPARE(recorded["user_id"].get<qint64>(), cashierId);
        }
        test::await(s.sync()->syncNow());
        QCOMPARE(sim.receiveCount(sale.localId), 1);
        t.reset();
    }

    // The terminal restarted during an offline session: no session comes back without the
    // password, but that cashier is named and their password carries on, the sales kept.
    void aRestartDuringAnOfflineSessionAsksForThatCashiersPassword()
    {
        BackOfficeSim sim;
        QVERIFY(sim.isRunning());
        OnOffProxy proxy(sim.port());
        QVERIFY(proxy.up());
        auto t = terminalBehind(proxy);
        QVERIFY(t->start());
        const auto cashier = BackOfficeSim::cashier();
        QVERIFY(t->loginAndPrepare(cashier.username, cashier.password));
        t->services().auth()->logout();
        proxy.down();
        test::await(t->services().auth()->login(cashier.username, cashier.password));
        QVERIFY(t->services().auth()->isOfflineSession());
        const qint64 cashierId = t->services().auth()->user()->id;
        const Product product = t->services().localProducts()->getProducts().constFirst();
        const SaleItem line = oneAt500(product);
        const Sale sale = test::await(t->services().sales()->createSale(SaleDraft{.items = {line}, .finalTotal = 500}));

        // Created before the second start(), because the message is logged while the terminal
        // starts.
        LogCapture log;
        // Starting again without a logout plays a terminal that stopped in the middle of the
        // session. The services are fetched anew after it, so no reference from before the restart
        // is used.
        QVERIFY(t->start());
        AuthService &auth = *t->services().auth();
        QVERIFY(!auth.isAuthenticated());
        // The name of the cashier comes back, but the session does not: a name alone logs nobody
        // in.
        QCOMPARE(auth.interruptedOfflineSession(), std::optional<QString>(cashier.username));
        QVERIFY(log.contains(QStringLiteral("AuthService: The terminal stopped during the offline session of %1").arg(cashier.username)));
        QCOMPARE(t->services().localSales()->getSale(sale.localId)->userId, std::optional<qint64>(cashierId));

        QVERIFY(!failureText(auth.login(cashier.username, QStringLiteral("wrong"))).isEmpty());
        QVERIFY(!auth.isAuthenticated());
        // The proxy is still down, so the right password leads into an offline session again and
        // not an online one. That new session also clears the note of the interrupted one.
        test::await(auth.login(cashier.username, cashier.password));
        QVERIFY(auth.isOfflineSession());
        QCOMPARE(auth.user()->id, cashierId);
        QVERIFY(!auth.interruptedOfflineSession());

        // A logout ends it for good: the next start names nobody.
        auth.logout();
        QVERIFY(!auth.interruptedOfflineSession());
        t.reset();
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestOfflineLogin)
#include "tst_offlinelogin.moc"
