/*
 * Runs InitialSyncViewModel through its whole course and watches how it ends: in a navigation
 * request or in an error message. init() logs a cashier in and waits until syncing is idle, so
 * each test starts with no pass under way. A test then makes the view model, connects its spies
 * and calls opened(), in that order, so that no signal is missed. Connectivity, an added server
 * delay and syncNow() are used to steer the engine from outside the screen.
 */
#include "sync/initialsyncviewmodel.h"
#include "auth/authservice.h"
#include "shell/navigator.h"
#include "support/backofficesim.h"
#include "support/coro.h"
#include "support/terminalfixture.h"
#include "sync/syncservice.h"
#include "support/waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// The initial sync screen over the real sync engine and the simulator: the progress it shows,
// the pause before the dashboard, the failure view and "Try Again".
class TestInitialSyncViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    std::unique_ptr<TerminalFixture> m_t;

    // The view model gets a plain pointer to the fixture's services, so the caller must drop it
    // before cleanup() runs.
    std::unique_ptr<InitialSyncViewModel> makeViewModel()
    {
        auto vm = std::make_unique<InitialSyncViewModel>();
        vm->setServices(&m_t->services());
        return vm;
    }
    SyncService &sync() const { return *m_t->services().sync(); }

private slots:
    void init()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY(m_sim->isRunning());
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(m_t->start());
        QVERIFY(m_t->syncIdle());
        test::await(m_t->services().auth()->login(BackOfficeSim::cashier().username, BackOfficeSim::cashier().password));
        // Waits again after the login, because a pass still running would let opened() move on at
        // once, as aRunningPassLetsTheScreenMoveOnAtOnce() shows, and the progress tests would see
        // no steps.
        QVERIFY(m_t->syncIdle());
    }
    void cleanup()
    {
        // The terminal goes first, since it was set up with the simulator's address.
        m_t.reset();
        m_sim.reset();
    }

    void showsTheProgressThenMovesOnAfterAPause()
    {
        auto vm = makeViewModel();
        QCOMPARE(vm->message(), QStringLiteral("Getting your business data..."));
        QCOMPARE(vm->progress(), 0.1);

        QStringList messages;
        connect(vm.get(), &InitialSyncViewModel::messageChanged, this, [&] { messages.append(vm->message()); });
        QElapsedTimer sinceDone;
        // The timer starts at the first notice that finds the engine no longer syncing. isValid()
        // is false until then and true afterwards, so later notices do not restart it.
        connect(&sync(), &SyncService::changed, this, [&] {
            if (!sync().isSyncing() && !sinceDone.isValid())
                sinceDone.start();
        });
        QSignalSpy finished(m_t->services().navigator(), &Navigator::navigationRequested);
        vm->opened();
        QVERIFY(finished.wait(30000));

        // The first step's text is shown from the start, so it does not change to it.
        QCOMPARE(messages, (QStringList{
                               QStringLiteral("Fetching locations and settings..."),
                               QStringLiteral("Loading brands and categories..."),
                               QStringLiteral("Getting your products for offline sale..."),
                               QStringLiteral("Preparing payment accounts..."),
                               QStringLiteral("Fetching reference data..."),
                               QStringLiteral("Finalizing setup..."),
                           }));
        QCOMPARE(vm->progress(), 1.0);
        QCOMPARE(vm->errorMessage(), QString());
        QVERIFY(sinceDone.isValid());
        // Measures in milliseconds from the end of the sync to this point, so the pause before the
        // navigation must lie within it. On failure the measured time is printed.
        QVERIFY2(sinceDone.elapsed() >= 299, qPrintable(QString::number(sinceDone.elapsed())));
        QCOMPARE(finished.count(), 1);
    }

    void offlineShowsTheFailureUntilATryWorks()
    {
        m_t->connectivity->setReachable(false);
        auto vm = makeViewModel();
        QSignalSpy finished(m_t->services().navigator(), &Navigator::navigationRequested);
        vm->opened();
        // The failure arrives through the event loop, so the check is repeated until it holds
        // instead of being made once.
        QTRY_COMPARE(vm->errorMessage(), QStringLiteral("Internet connection required for initial sync."));

        // The progress view comes back at once, then the same failure.
        QStringList errors;
        connect(vm.get(), &InitialSyncViewModel::errorMessageChanged, this, [&] { errors.append(vm->errorMessage()); });
        vm->tryAgain();
        // Two entries are expected: the empty one from clearing the old error, then the failure
        // text again. Comparing only the current text could pass before the second attempt had
        // done anything.
        QTRY_COMPARE(errors, (QStringList{QString(), QStringLiteral("Internet connection required for initial sync.")}));
        QCOMPARE(vm->message(), QStringLiteral("Getting your business data..."));

        m_t->connectivity->setReachable(true);
        // If that pass were still running, the retry could move on without preparing anything, and
        // the progress would not reach the 1.0 checked below.
        QVERIFY(m_t->syncIdle()); // the reconnection starts a background pass
        vm->tryAgain();
        QVERIFY(finished.wait(30000));
        QCOMPARE(vm->errorMessage(), QString());
        QCOMPARE(vm->progress(), 1.0);
    }

    void aRunningPassLetsTheScreenMoveOnAtOnce()
    {
        // A pass slowed by the server is running when the screen opens.
        m_sim->injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/product"), 1500));
        // The delay is already in place, so this pass meets it and stays busy while the screen
        // opens.
        sync().syncNow();
        QTRY_VERIFY(sync().isSyncing());
        auto vm = makeViewModel();
        QSignalSpy finished(m_t->services().navigator(), &Navigator::navigationRequested);
        vm->opened();
        QVERIFY(finished.wait(5000));
        // Still syncing after the navigation, so the screen did not wait for the pass. The message
        // and the progress of 0.1 are the opening values, untouched.
        QVERIFY(sync().isSyncing());
        QCOMPARE(vm->message(), QStringLiteral("Getting your business data..."));
        QCOMPARE(vm->progress(), 0.1);
    }

    void aClosedScreenIsNeverUpdated()
    {
        auto vm = makeViewModel();
        vm->opened();
        // Destroys the view model in the middle of the preparation it started. Nothing is compared
        // afterwards: the test is that the run gets to its end without a late notice reaching the
        // destroyed object.
        vm.reset();
        // The preparation runs on; nothing it announces may reach the screen that is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!sync().isSyncing(), 30000);
        test::letFaultsShow(400);
    }
};

BRIMTEL_REGISTER_TEST(TestInitialSyncViewModel)
#include "tst_initialsyncviewmodel.moc"
