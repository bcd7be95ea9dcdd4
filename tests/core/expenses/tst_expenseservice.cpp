#include "expenses/expenseservice.h"
#include "records/storedrecords.h"
#include "store/box.h"
#include "store/storesetup.h"
#include "support/jsoncompare.h"
#include "support/logcapture.h"
#include "support/syncfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// Expenses and their categories against the back-office simulator.
class TestExpenseService : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Works inside the directory of m_dir, so it must be created after it and destroyed before it.
    std::unique_ptr<test::SyncFixture> m_fx;

    // Valid only between init() and cleanup(), as the service belongs to the fixture.
    ExpenseService &expenses() { return *m_fx->expenses; }

    // Gives the body the simulator received for this expense, or a null value if it has none. A
    // null is not an object, so is_object() on the result doubles as a check that the expense
    // arrived.
    Json receivedExpense(const QString &offlineId)
    {
        const Json state = m_sim->state(); // kept: a range over a temporary's member dangles
        for (const Json &e : state["expenses"])
            if (e["offline_id"] == offlineId.toStdString())
                return e["received"];
        return Json();
    }

private slots:
    void initTestCase()
    {
        // Log output goes to stderr only when the variable is set to something non-empty.
        setLogToStderr(!qEnvironmentVariableIsEmpty("BRIMTEL_TEST_LOG"));
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    void init()
    {
        // The simulator outlives each test, so it is reset first. Tests that expect an empty
        // expense list depend on that.
        m_sim->reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<test::SyncFixture>(m_dir->path(), m_sim->baseUrl().toString());
        m_fx->loginAs(BackOfficeSim::cashier());
    }

    void cleanup()
    {
        // The fixture goes first, while the directory holding its files still exists.
        m_fx.reset();
        m_dir.reset();
    }

    void categories()
    {
        QSignalSpy changes(&expenses(), &ExpenseService::changed);
        test::await(expenses().fetchCategories());
        // One download gives one notification, however many categories it brings.
        QCOMPARE(changes.count(), 1);
        const QList<ExpenseCategory> all = expenses().categories();
        const QList<ExpenseCategory> parents = expenses().parentCategories();
        QVERIFY(!parents.isEmpty());
        // Makes sure that some categories are children; without any, the loop below would check
        // nothing.
        QVERIFY(parents.size() < all.size());
        qsizetype children = 0;
        for (const ExpenseCategory &p : parents) {
            for (const ExpenseCategory &c : expenses().subCategoriesOf(p.id))
                QCOMPARE(c.parentId, std::optional<qint64>(p.id));
            children += expenses().subCategoriesOf(p.id).size();
        }
        // Each category is counted once, as a parent or as the child of a parent. An orphan, or a
        // child listed under two parents, would upset the sum.
        QCOMPARE(parents.size() + children, all.size());
        // The list in memory and the stored one must agree, in order too.
        QCOMPARE(m_fx->login.store.box(BoxNames::expenseCategories).values<ExpenseCategory>(), all);

        // A failed download keeps what the box holds.
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/expense-categories"), 500));
        LogCapture log;
        test::await(expenses().fetchCategories());
        QVERIFY(log.contains(QStringLiteral("[ExpenseService] fetchCategories error: ")));
        QCOMPARE(expenses().categories(), all);

        // So does an answer whose list goes bad after its first element: never a part of it.
        const QByteArray partly = QByteArray::fromStdString(
            Json{{"data", Json::array({Json{{"id", 901}, {"name", "Fuel"}}, "not a category"})}}.dump());
        // The earlier 500 fault is removed first, so that the 200 answer with the damaged list is
        // the one served.
        m_sim->clearFaults();
        m_sim->injectFault(BackOfficeSim::Fault::status(QStringLiteral("/connector/api/expense-categories"), 200, partly));
        // Without this the message from the first failure would satisfy the next check.
        log.clear();
        test::await(expenses().fetchCategories());
        QVERIFY(log.contains(QStringLiteral("[ExpenseService] fetchCategories error: ")));
        QCOMPARE(expenses().categories(), all);
        QCOMPARE(m_fx->login.store.box(BoxNames::expenseCategories).values<ExpenseCategory>(), all);
    }

    // The upload form: the written expense, the terminal's location when none was chosen, and
    // the method both as a one-element "payment" list and as the payment of the whole amount.
    void uploadBody()
    {
        m_fx->login.settings->setTerminalLocationId(2);
        test::await(expenses().fetchCategories());
        const ExpenseCategory parent = expenses().parentCategories().first();
        const QDateTime at(QDate(2024, 5, 1), QTime(9, 30, 0));
        m_fx->fixedNow = at;
        const Expense made = test::await(expenses().createExpense(ExpenseDraft{.categoryId = parent.id,
                                                                               .locationId = 0,
                                                                               .note = QStringLiteral("diesel"),
                                                                               .paymentMethod = QStringLiteral("bank_transfer"),
                                                                               .amount = 100,
                                                                               .taxAmount = 7.5,
                                                                               .taxId = 1}));
        QVERIFY(m_fx->waitIdle());
        const Json expected{{"offline_id", made.offlineId.toStdString()},
                            {"location_id", 2},
                            {"expense_category_id", parent.id},
                            {"final_total", 100.0},
                            {"total_before_tax", 92.5},
                            {"transaction_date", "2024-05-01T09:30:00.000"},
                            {"tax_id", 1},
                            {"tax_amount", 7.5},
                            {"additional_notes", "diesel"},
                            {"type", "expense"},
                            {"status", "final"},
                            // Paid by transfer: a payment of its method and amount.
                            {"payment_status", "paid"},
                            {"payments", Json::array({Json{{"method", "bank_transfer"},
                                                           {"amount", 100.0},
                                                           {"note", nullptr},
                                                           {"transaction_no", nullptr},
                                                           {"account_id", nullptr}}})},
                            {"payment", Json::array({Json{{"method", "bank_transfer"}, {"amount", 100.0}, {"note", ""}}})}};
        QCOMPARE_JSON(receivedExpense(made.offlineId), expected);
        QCOMPARE(expenses().unsyncedCount(), 0);
        QCOMPARE(ExpenseService::paymentMethodLabel(QStringLiteral("bank_transfer")), QStringLiteral("BANK TRANSFER"));
    }

    // Stored offline, uploaded with the next expense made online; a refused one is logged and
    // tried again next time.
    void offlineThenOnline()
    {
        m_fx->connectivity.setReachable(false);
        const Expense offline = test::await(expenses().createExpense(ExpenseDraft{.locationId = 1, .amount = 20}));
        QVERIFY(m_fx->waitIdle());
        // Going idle offline leaves the expense unsynced and does not lose it.
        QCOMPARE(expenses().unsyncedCount(), 1);
        QVERIFY(m_sim->state()["expenses"].empty());

        m_fx->connectivity.setReachable(true);
        LogCapture log;
        // Location 99 is one the simulator refuses. This call also starts the upload that takes
        // the waiting offline expense along.
        const Expense refused = test::await(expenses().createExpense(ExpenseDraft{.locationId = 99, .amount = 30}));
        // Made while that upload is still running, so it misses the round. Of the three expenses
        // only the offline one has gone through, which leaves two.
        const Expense online = test::await(expenses().createExpense(ExpenseDraft{.locationId = 1, .amount = 40}));
        QVERIFY(m_fx->waitIdle());
        QVERIFY(receivedExpense(offline.offlineId).is_object());
        QVERIFY(log.contains(QStringLiteral("[ExpenseService] Failed to sync expense %1: ").arg(refused.offlineId)));
        QCOMPARE(expenses().unsyncedCount(), 2); // the refused one, and the one made while the first upload ran
        Q_UNUSED(online);

        // Sends the remaining two again: the online one is accepted and the refused one stays, so
        // the count falls from 2 to 1.
        test::await(expenses().uploadUnsyncedExpenses());
        QVERIFY(receivedExpense(online.offlineId).is_object());
        QCOMPARE(expenses().unsyncedCount(), 1);
        const Json state = m_sim->state(); // kept: a range over a temporary's member dangles
        // Every expense the simulator holds arrived exactly once, so the second round did not
        // resend the offline one that had already been accepted.
        for (const Json &e : state["expenses"])
            QCOMPARE_JSON(e["receive_count"], 1);
    }

    // A failed write is raised and nothing is uploaded.
    void storeFailure()
    {
        // Closing the box makes the write fail before there is anything to upload.
        m_fx->login.store.closeBox(BoxNames::expenses);
        QVERIFY_THROWS_EXCEPTION(std::exception, test::await(expenses().createExpense(ExpenseDraft{.locationId = 1, .amount = 5})));
        // The syncing flag must not stay set after the exception.
        QVERIFY(!expenses().isSyncingExpenses());
        QVERIFY(m_sim->state()["expenses"].empty());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestExpenseService)
#include "tst_expenseservice.moc"
