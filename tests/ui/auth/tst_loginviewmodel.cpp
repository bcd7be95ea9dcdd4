/*
 * Runs the login view model against a fake back office that the test starts itself, so each case
 * covers the path from the typed fields to the token request and on to storage and navigation.
 * init() builds a new office, storage and set of services for each test function and data row, and
 * cleanup() takes them down in reverse. A test gets its view model from makeViewModel(), sets the
 * fields, calls login() and then waits with waitIdle(), because login() returns while the request
 * is still under way. Results are read from the view model, from what the office received, and
 * from the fixture's storage and secrets.
 */
#include "auth/loginviewmodel.h"
#include "notices/noticecenter.h"
#include "shell/appservices.h"
#include "shell/navigator.h"
#include "support/coro.h"
#include "support/fakebackoffice.h"
#include "support/loginfixture.h"
#include "support/waits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using test::LoginFixture;

// The login screen's rules: the form checks, what is sent, the remember-me choice (loaded on
// opening, stored before the screen moves on) and the failure texts.
class TestLoginViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The order matters: the fixture is given the office's address, and the services are built
    // from plain pointers into the fixture and the notices, so those must outlive the services.
    std::unique_ptr<FakeBackOffice> m_office;
    std::unique_ptr<LoginFixture> m_t;
    std::unique_ptr<NoticeCenter> m_notices;
    std::unique_ptr<AppServices> m_services;

    // Does not call opened(), so nothing remembered is loaded until a test asks for it. The view
    // model uses m_services and must not outlive it.
    std::unique_ptr<LoginViewModel> makeViewModel()
    {
        auto vm = std::make_unique<LoginViewModel>();
        vm->setServices(m_services.get());
        return vm;
    }
    // Runs the event loop until loading ends, for ten seconds at most. It returns false on a
    // timeout, so callers wrap it in QVERIFY.
    static bool waitIdle(LoginViewModel &vm)
    {
        return QTest::qWaitFor([&] { return !vm.isLoading(); }, 10000);
    }
    // Walks back from the newest request and passes over other paths, so further traffic around
    // the login does not matter. With no token request it returns a default Json.
    Json lastTokenRequest() const
    {
        for (auto it = m_office->server().requests().crbegin(); it != m_office->server().requests().crend(); ++it)
            if (it->path == QLatin1String("/oauth/token"))
                return it->json();
        return Json();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_office = std::make_unique<FakeBackOffice>();
        m_office->addDefaultAccounts();
        // A failed QVERIFY leaves init() here, and Qt Test then does not run the test function, so
        // no test meets the members that are still null.
        QVERIFY(m_office->listen());
        m_t = std::make_unique<LoginFixture>(m_dir->path(), m_office->baseUrl());
        m_t->settings->setInstallation(m_office->baseUrl(), FakeBackOffice::clientId(), FakeBackOffice::clientSecret());
        // The navigator the tests listen to is not handed over here: it comes from AppServices
        // itself.
        ServiceRefs refs;
        refs.storage = m_t->storage.get();
        refs.auth = m_t->auth.get();
        refs.settings = m_t->settings.get();
        refs.business = m_t->business.get();
        m_notices = std::make_unique<NoticeCenter>();
        refs.notices = m_notices.get();
        m_services = std::make_unique<AppServices>(refs);
    }
    void cleanup()
    {
        // The services go first because they point into the fixture and the notices. The directory
        // goes last, once the storage that was given its path is gone.
        m_services.reset();
        m_notices.reset();
        m_t.reset();
        m_office.reset();
        m_dir.reset();
    }

    // An empty error column means that the field is accepted. The grants column counts password
    // grants at the office, so 0 shows that the form check stopped the login before anything was
    // sent.
    void fieldsAreCheckedOnPress_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("usernameError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<int>("grants");
        QTest::newRow("both empty") << "" << "" << "Please enter username" << "Please enter password" << 0;
        QTest::newRow("no password") << "cashier" << "" << "" << "Please enter password" << 0;
        QTest::newRow("no username") << "" << "cashier-pw" << "Please enter username" << "" << 0;
        // Only emptiness is checked: spaces are a password, and go to the server.
        QTest::newRow("password of spaces") << "cashier" << "   " << "" << "" << 1;
        QTest::newRow("both given") << "cashier" << "cashier-pw" << "" << "" << 1;
    }
    void fieldsAreCheckedOnPress()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        auto vm = makeViewModel();
        vm->setUsername(username);
        vm->setPassword(password);
        QCOMPARE(vm->usernameError(), QString()); // not while typing
        vm->login();
        QVERIFY(waitIdle(*vm));
        // QTEST fetches the expected value from the named column of the current row, which is why
        // these three columns have no QFETCH above.
        QTEST(vm->usernameError(), "usernameError");
        QTEST(vm->passwordError(), "passwordError");
        QTEST(m_office->passwordGrants(), "grants");
    }

    void sendsTrimmedNameAndPasswordAsTyped_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("succeeds");
        // The name goes out as "cashier", without the spaces and the tab. In the next row the
        // password goes out with both its spaces, so it no longer matches the account and the
        // login fails.
        QTest::newRow("name with spaces") << "  cashier \t" << "cashier-pw" << true;
        QTest::newRow("password with spaces") << "cashier" << " cashier-pw " << false;
    }
    void sendsTrimmedNameAndPasswordAsTyped()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, succeeds);
        auto vm = makeViewModel();
        // A request to navigate is how the view model moves on, so the count is 1 after a success
        // and 0 after a failure.
        QSignalSpy loggedIn(m_services->navigator(), &Navigator::navigationRequested);
        vm->setUsername(username);
        vm->setPassword(password);
        vm->login();
        QVERIFY(waitIdle(*vm));
        const Json sent = lastTokenRequest();
        QCOMPARE(QString::fromStdString(sent.value("username", "")), username.trimmed());
        QCOMPARE(QString::fromStdString(sent.value("password", "")), password);
        QCOMPARE(loggedIn.count(), succeeds ? 1 : 0);
        QCOMPARE(m_t->auth->isAuthenticated(), succeeds);
    }

    void rememberMeIsStoredBeforeTheScreenMovesOn_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::newRow("ticked") << true;
        QTest::newRow("cleared") << false;
    }
    void rememberMeIsStoredBeforeTheScreenMovesOn()
    {
        QFETCH(bool, remember);
        // An earlier remembered login, which a cleared box must forget.
        test::await(m_t->storage->saveRememberMe(true, QStringLiteral("admin"), QStringLiteral("admin-pw")));

        auto vm = makeViewModel();
        vm->setUsername(QStringLiteral(" cashier "));
        vm->setPassword(QStringLiteral("cashier-pw"));
        vm->setRememberMe(remember);

        // What is stored at the moment the screen asks to move on.
        bool flag = !remember;
        std::optional<QString> name;
        std::optional<QString> secret;
        bool held = false;
        // The handler runs inside the emission of the signal, so it sees the storage as it is at
        // that moment. Reading it after the login instead would also accept a save that finished
        // too late.
        connect(m_services->navigator(), &Navigator::navigationRequested, this, [&] {
            flag = m_t->storage->getRememberMeEnabled();
            name = m_t->storage->getRememberedUsername();
            if (m_t->secrets.entries.contains(StorageService::secretKey()))
                secret = m_t->secrets.entries.value(StorageService::secretKey());
            held = vm->holdsHome();
        });
        QSignalSpy holds(vm.get(), &LoginViewModel::holdsHomeChanged);
        vm->login();
        // Checked before the event loop runs again: login() must set both states before it
        // returns, so that the screen is busy from the press itself.
        QVERIFY(vm->isLoading());
        QVERIFY(vm->holdsHome());
        QVERIFY(waitIdle(*vm));

        // flag started as the opposite of the choice, so this also fails if the handler never ran.
        QCOMPARE(flag, remember);
        QCOMPARE(name, remember ? std::optional<QString>(QStringLiteral("cashier")) : std::nullopt);
        // secret stays nullopt only when there is no entry under the key. A cleared box must
        // therefore remove the entry; storing an empty password would fail here.
        QCOMPARE(secret, remember ? std::optional<QString>(QStringLiteral("cashier-pw")) : std::nullopt);
        QVERIFY(held);
        QVERIFY(vm->holdsHome()); // never released on success: the screen is replaced
        // One change, from false to true, covers the whole login. A release and a second hold
        // would count 3.
        QCOMPARE(holds.count(), 1);

        // The next opening of the screen shows what was remembered.
        auto next = makeViewModel();
        next->opened();
        QTRY_COMPARE(next->rememberMe(), remember);
        QTRY_COMPARE(next->username(), remember ? QStringLiteral("cashier") : QString());
        QTRY_COMPARE(next->password(), remember ? QStringLiteral("cashier-pw") : QString());
    }

    // A restart in the middle of an offline session names its cashier; another cashier's
    // remembered password is not filled in for them.
    void anInterruptedOfflineSessionNamesItsCashier_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("password");
        QTest::newRow("another cashier remembered") << "admin" << "";
        // The capital C is deliberate: names that differ only in case count as the same cashier,
        // so the password is filled in.
        QTest::newRow("the same cashier remembered") << "Cashier" << "cashier-pw";
    }
    void anInterruptedOfflineSessionNamesItsCashier()
    {
        QFETCH(QString, remembered);
        QFETCH(QString, password);
        // The password is built from the lower-case name: "Cashier" is stored with "cashier-pw"
        // and "admin" with "admin-pw". The second must not turn up for cashier.
        test::await(m_t->storage->saveRememberMe(true, remembered, remembered.toLower() + QStringLiteral("-pw")));
        m_t->storage->saveOfflineSessionUser(QStringLiteral("cashier"));
        auto vm = makeViewModel();
        QSignalSpy wanted(vm.get(), &LoginViewModel::passwordWanted);
        vm->opened();
        QTRY_VERIFY(vm->resumeNotice().contains(QLatin1String("offline session of cashier")));
        QTRY_COMPARE(vm->password(), password);
        QCOMPARE(vm->username().toLower(), QStringLiteral("cashier"));
        // The view model asks for the password once when it could not fill one in, and does not
        // ask when it could.
        QCOMPARE(wanted.count(), password.isEmpty() ? 1 : 0);
    }

    void failedLoginShowsTheMessageAndStoresNothing()
    {
        test::await(m_t->storage->saveRememberMe(true, QStringLiteral("admin"), QStringLiteral("admin-pw")));
        auto vm = makeViewModel();
        vm->opened();
        // The remembered login arrives after opened() has returned. Typing before that could be
        // overwritten by the late load.
        QTRY_COMPARE(vm->username(), QStringLiteral("admin"));
        vm->setUsername(QStringLiteral("cashier"));
        vm->setPassword(QStringLiteral("wrong"));
        vm->setRememberMe(false);
        QSignalSpy loggedIn(m_services->navigator(), &Navigator::navigationRequested);
        vm->login();
        QVERIFY(waitIdle(*vm));

        QVERIFY(vm->errorMessage().startsWith(QStringLiteral("Login failed: ")));
        QCOMPARE(loggedIn.count(), 0);
        QVERIFY(!vm->holdsHome());
        // What was typed stays; what was remembered stays too.
        QCOMPARE(vm->username(), QStringLiteral("cashier"));
        QCOMPARE(vm->password(), QStringLiteral("wrong"));
        // The box was cleared before this login, yet the old choice is still stored: remember-me
        // is written only after a login succeeds.
        QVERIFY(m_t->storage->getRememberMeEnabled());
        QCOMPARE(m_t->storage->getRememberedUsername(), std::optional<QString>(QStringLiteral("admin")));
        QCOMPARE(m_t->secrets.entries.value(StorageService::secretKey()), QStringLiteral("admin-pw"));

        // The next try clears the old message as it starts.
        vm->setPassword(QStringLiteral("cashier-pw"));
        vm->login();
        // Read without waiting, so the message has to be cleared inside login() and not when the
        // answer comes.
        QCOMPARE(vm->errorMessage(), QString());
        QVERIFY(waitIdle(*vm));
        // The spy has counted since before the first try, so 1 means that only the second one
        // moved on.
        QCOMPARE(loggedIn.count(), 1);
    }

    void errorTextsLoseTheExceptionPrefix()
    {
        // The token route now answers 400 whatever is sent, so the correct password below fails
        // too. The text holds the prefix twice, at the start and in the middle, and both must go.
        m_office->server().onJson("POST", "/oauth/token", 400,
                                  Json{{"message", "Exception: Too many attempts. Exception: Try later."}});
        auto vm = makeViewModel();
        vm->setUsername(QStringLiteral("cashier"));
        vm->setPassword(QStringLiteral("cashier-pw"));
        vm->login();
        QVERIFY(waitIdle(*vm));
        QCOMPARE(vm->errorMessage(), QStringLiteral("Login failed: Too many attempts. Try later."));
    }

    void aSecondPressWhileLoggingInStartsNothing()
    {
        auto vm = makeViewModel();
        vm->setUsername(QStringLiteral("cashier"));
        vm->setPassword(QStringLiteral("cashier-pw"));
        vm->login();
        // No event loop runs between the two calls, so the first login is still under way when the
        // second one comes.
        vm->login();
        QVERIFY(waitIdle(*vm));
        QCOMPARE(m_office->passwordGrants(), 1);
    }

    void aScreenClosedDuringTheLoginIsLeftAlone()
    {
        auto vm = makeViewModel();
        vm->setUsername(QStringLiteral("cashier"));
        vm->setPassword(QStringLiteral("cashier-pw"));
        vm->setRememberMe(true);
        vm->login();
        // Destroys the view model while its request is open. The login belongs to the auth service
        // and still completes, as the next line waits to see.
        vm.reset();
        QTRY_VERIFY(m_t->auth->isAuthenticated());
        // Gives any step left over from the closed screen time to run. Without the pause a late
        // save would go unnoticed by the check below.
        test::letFaultsShow(100);
        // Remember-me is the screen's step: a screen that is gone stores nothing.
        QVERIFY(!m_t->storage->getRememberMeEnabled());
    }
};

BRIMTEL_REGISTER_TEST(TestLoginViewModel)
#include "tst_loginviewmodel.moc"
