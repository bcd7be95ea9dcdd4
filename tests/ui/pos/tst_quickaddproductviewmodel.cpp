/*
 * Drives the quick-add view model through the application's services, with a simulated back office
 * answering its requests. One simulator and one logged-in terminal are built at the start and
 * shared by the tests, while the cart and the injected faults are reset before each of them. A
 * test sets the texts, submits, and then reads the outcome from the notice centre, the catalogue,
 * the cart and the simulator's request counts. The order of the tests matters, because the last
 * one logs the shared terminal out.
 */
#include "pos/quickaddproductviewmodel.h"
#include "auth/authservice.h"
#include "notices/noticecenter.h"
#include "products/productservice.h"
#include "sales/cartprovider.h"
#include "shell/appservices.h"
#include "support/backofficesim.h"
#include "support/terminalfixture.h"

#include <QSignalSpy>
#include <QtTest>

using test::TerminalFixture;

// "Create & Sell" against the simulator: the input checks, a created product going first into
// the catalogue and into the cart, a status that yields nothing, and a server error.
class TestQuickAddProductViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    // Declared after the simulator it talks to, so it is also destroyed before it when
    // cleanupTestCase() has not released both.
    std::unique_ptr<TerminalFixture> m_t;

    // Valid only between initTestCase() and cleanupTestCase(), since it dereferences the shared
    // terminal.
    AppServices &services() const { return m_t->services(); }
    NoticeCenter &notices() const { return *services().notices(); }

    // A new view model for each use, so texts and the saving state of one test cannot leak into
    // the next; the services behind it stay shared.
    std::unique_ptr<QuickAddProductViewModel> makeViewModel()
    {
        auto vm = std::make_unique<QuickAddProductViewModel>();
        vm->setServices(&services());
        return vm;
    }
    // Submits and waits until the saving is over (or nothing was sent).
    bool submit(QuickAddProductViewModel &vm)
    {
        // Read before submitting, because a failed input check may raise its notice inside
        // submit() itself. Read afterwards, the serial would already count that notice and the
        // wait would run out.
        const int before = notices().serial();
        vm.submit();
        // Not saving is also the state before anything happens, so a new notice is required as
        // well. An outcome without a notice therefore gives false after 10 seconds, which is why
        // acceptedWithoutProduct() does its own waiting.
        return QTest::qWaitFor([&] { return !vm.isSaving() && notices().serial() != before; }, 10000);
    }

private slots:
    void initTestCase()
    {
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY(m_sim->isRunning());
        // The simulator must be running by now, because its base URL goes into the terminal's
        // options.
        m_t = std::make_unique<TerminalFixture>(TerminalFixture::Options{
            .baseUrl = m_sim->baseUrl().toString(),
            .clientId = BackOfficeSim::clientId(),
            .clientSecret = BackOfficeSim::clientSecret(),
            .fakeConnectivity = true,
        });
        QVERIFY(m_t->start());
        // A failure here makes Qt Test skip the test functions, which rely on a logged-in
        // terminal.
        QVERIFY(m_t->loginAndPrepare(BackOfficeSim::admin().username, BackOfficeSim::admin().password));
    }
    void init()
    {
        // createsAndSells() leaves a line in the shared cart; without this the later checks for an
        // empty cart would fail.
        services().cart()->clearCart();
        m_sim->clearFaults();
    }
    void cleanupTestCase()
    {
        // The terminal goes first, so that it never outlives the server it is connected to.
        m_t.reset();
        m_sim.reset();
    }

    // Blank means nothing but spaces, and it is reported before the price is looked at as a
    // number. Zero counts as an invalid price, just like -4 or a word.
    void inputChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("notice");
        QTest::newRow("blank name") << "  " << "100" << "Name and Price are required.";
        QTest::newRow("blank price") << "Soap" << " " << "Name and Price are required.";
        QTest::newRow("zero price") << "Soap" << "0" << "Invalid price value.";
        QTest::newRow("negative price") << "Soap" << "-4" << "Invalid price value.";
        QTest::newRow("not a number") << "Soap" << "ten" << "Invalid price value.";
    }
    void inputChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        auto vm = makeViewModel();
        vm->setTexts(name, price, {});
        // The simulator counts requests over its whole life, so the check below compares with this
        // starting value and not with zero.
        const int posts = m_sim->requestCount(QStringLiteral("POST"), QStringLiteral("/connector/api/product"));
        QVERIFY(submit(*vm));
        QTEST(notices().text(), "notice");
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), QStringLiteral("/connector/api/product")), posts);
    }

    void createsAndSells()
    {
        auto vm = makeViewModel();
        QSignalSpy created(vm.get(), &QuickAddProductViewModel::created);
        // The blanks around the texts are deliberate: " Zobo Drink " must be stored as "Zobo
        // Drink", and " 350.5 " must be read as the number 350.5.
        vm->setTexts(QStringLiteral(" Zobo Drink "), QStringLiteral(" 350.5 "), QStringLiteral(""));
        QVERIFY(submit(*vm));
        QCOMPARE(notices().text(), QStringLiteral("Product created & added to cart!"));
        QCOMPARE(notices().kind(), NoticeCenter::Dark);
        QCOMPARE(created.size(), 1);
        // The new product is expected at the front of the catalogue, not at its end.
        QCOMPARE(services().products()->products().first().name, QStringLiteral("Zobo Drink"));
        QCOMPARE(services().cart()->items().size(), 1);
        QCOMPARE(services().cart()->items().first().productName, QStringLiteral("Zobo Drink"));
        QCOMPARE(services().cart()->items().first().unitPrice, 350.5);
    }

    void serverErrorKeepsTheTexts()
    {
        // Limited to POST, so other requests to the same path are answered as usual.
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/product"), 500).forMethod("POST"));
        auto vm = makeViewModel();
        QSignalSpy created(vm.get(), &QuickAddProductViewModel::created);
        vm->setTexts(QStringLiteral("Kunu"), QStringLiteral("200"), QStringLiteral("kn-1"));
        QVERIFY(submit(*vm));
        // Just the prefix is fixed here; the message prints the whole notice if the check fails.
        QVERIFY2(notices().text().startsWith(QStringLiteral("Error: ")), qPrintable(notices().text()));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QCOMPARE(created.size(), 0);
        QVERIFY(services().cart()->isEmpty());
        // The entered name must survive the error, so that the user can try again without typing
        // it anew.
        QCOMPARE(vm->property("nameText").toString(), QStringLiteral("Kunu"));
        QVERIFY(!vm->isSaving());
    }

    // An unexpected successful status yields nothing: no notice, the dialog stays, buttons return.
    void acceptedWithoutProduct()
    {
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/product"), 202, "{}").forMethod("POST"));
        auto vm = makeViewModel();
        QSignalSpy created(vm.get(), &QuickAddProductViewModel::created);
        QSignalSpy saving(vm.get(), &QuickAddProductViewModel::isSavingChanged);
        vm->setTexts(QStringLiteral("Kunu"), QStringLiteral("200"), QString());
        const int before = notices().serial();
        vm->submit();
        // Shows that the texts passed the input checks and a request is under way. Without it the
        // wait below would also succeed if nothing had been sent.
        QVERIFY(vm->isSaving());
        QTRY_VERIFY_WITH_TIMEOUT(!vm->isSaving(), 10000);
        QCOMPARE(notices().serial(), before);
        QCOMPARE(created.size(), 0);
        QVERIFY(services().cart()->isEmpty());
    }

    // Without the server's permission to create products nothing is sent or sold. Last: it
    // ends the session.
    void refusedWithoutThePermission()
    {
        services().auth()->logout();
        auto vm = makeViewModel();
        // Both texts are valid, so the refusal can come from the missing permission and not from
        // an input check.
        vm->setTexts(QStringLiteral("Ten naira"), QStringLiteral("10"), {});
        const int posts = m_sim->requestCount(QStringLiteral("POST"), QStringLiteral("/connector/api/product"));
        QVERIFY(submit(*vm));
        QCOMPARE(notices().text(), QStringLiteral("Access Denied: Adding products not allowed"));
        QCOMPARE(notices().kind(), NoticeCenter::Red);
        QCOMPARE(m_sim->requestCount(QStringLiteral("POST"), QStringLiteral("/connector/api/product")), posts);
        QVERIFY(services().cart()->isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
BRIMTEL_REGISTER_TEST(TestQuickAddProductViewModel)
#include "tst_quickaddproductviewmodel.moc"
