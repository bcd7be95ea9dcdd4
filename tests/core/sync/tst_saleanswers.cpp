/*
 * Uploads stored sales by the background pass and by the after-sale run and checks how the
 * server's answers are treated. Some tests script exact replies: upload() builds a fresh server,
 * store and sale, runs one path and hands everything back, so that the stored sale and the
 * requests can be looked at. Others run against the simulator, where one unusable answer is
 * injected and a later pass must put the sale right. The reply has to be set and the sale stored
 * before a path starts, and a log capture must exist before the messages it is to see.
 */
#include "support/jsoncompare.h"
#include "support/logcapture.h"
#include "support/scriptedserver.h"
#include "support/syncfixture.h"
#include "sales/saleupload.h"

#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// How both upload paths read the server's answer to a sale, and what each sends: exact answer
// shapes from a scripted server.
class TestSaleAnswers : public QObject
{
    Q_OBJECT

    enum class Path { Background, AfterSale };

    // Members are destroyed from last to first, so the fixture goes before the server it calls and
    // the folder it stores in. Keep this order.
    struct Run
    {
        std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
        std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>();
        std::unique_ptr<test::SyncFixture> fx;
        Sale sale;
    };

    // Line i has product i, variation 10 + i and quantity i at 50 each, so the line totals are 50
    // and 100 and the sale comes to 150. The scripted sell lines use the same variations, 11 and
    // 12.
    static Sale twoLineSale(const QString &localId)
    {
        Sale sale;
        sale.localId = localId;
        // The 120 ms show which date format a path sends: one drops them, the other keeps them.
        sale.transactionDate = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9, 120));
        for (qint64 i = 1; i <= 2; ++i) {
            SaleItem line;
            line.productId = i;
            line.variationId = 10 + i;
            line.quantity = i;
            line.unitPrice = 50;
            line.lineTotal = 50.0 * double(i);
            sale.products.append(line);
        }
        sale.finalTotal = 150;
        sale.contactId = 7;
        sale.status = QStringLiteral("final");
        sale.paymentStatus = QStringLiteral("due");
        return sale;
    }

    // One upload of a stored two-line sale by `path`, the server answering `reply` (where
    // {ID} stands for the sale's local id).
    std::unique_ptr<Run> upload(Path path, int status, const QByteArray &body, const QByteArray &contentType = "application/json",
                                const std::function<void(Sale &)> &shape = {})
    {
        // QVERIFY returns without a value and cannot be used here, so a server that does not start
        // gives a null run, which the callers check.
        auto run = std::make_unique<Run>();
        if (!run->server->listen())
            return nullptr;
        // The scripted server knows no login; passes run without one here.
        run->fx = std::make_unique<test::SyncFixture>(run->dir->path(), run->server->baseUrl(), ApiClient::Options{}, false);
        run->sale = twoLineSale(newUuidV4());
        // The caller's changes come before the reply is built and the sale is stored, so both see
        // the final sale.
        if (shape)
            shape(run->sale);
        QByteArray answer = body;
        answer.replace("{ID}", run->sale.localId.toUtf8());
        // The handler runs while the upload is awaited and stays with the server after this method
        // returns, so it holds copies.
        run->server->on("POST", QStringLiteral("/connector/api/sell-sync"), [=](const ScriptedServer::Request &) {
            return ScriptedServer::Reply{status, answer, contentType};
        });
        run->fx->localSales->saveSale(run->sale);
        if (path == Path::Background)
            test::await(run->fx->sync->syncNow());
        else
            test::await(run->fx->sales->syncUnsyncedSales());
        return run;
    }

private slots:
    void initTestCase() { setLogToStderr(false); }

    // Both paths read answers alike: a sale is marked only by an answer about it. Anything
    // else leaves it pending with a log line of the path.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<qint64>("serverId");      // -1: stays unsynced
        QTest::addColumn<QString>("logLine");      // after the path's prefix and before the sale id; empty for none
        QTest::addColumn<QList<qint64>>("lineIds"); // server line ids of the two lines, 0 for none

        const QByteArray json = "application/json";
        const QString rejected = QStringLiteral("Server rejected sale ");
        const QString pending = QStringLiteral("Sale ");
        // The first entry names another sale, so 5 is passed over for 9. The line ids 101 and 102
        // are both taken over, the second although it is sent as text.
        QTest::newRow("data array searched for this sale")
            << 200
            << QByteArray(R"({"success":true,"data":[{"offline_id":"another","id":5},)"
                          R"({"offline_id":"{ID}","id":9,"sell_lines":[{"id":101,"variation_id":11},{"id":"102","variation_id":12}]}]})")
            << json << qint64(9) << QString() << QList<qint64>{101, 102};
        // A 1 counts as true for success, status 201 is accepted like 200, and the text 77 is read
        // as a number.
        QTest::newRow("success 1 with a text transaction_id")
            << 201 << QByteArray(R"({"success":1,"data":{"transaction_id":"77"}})") << json << qint64(77) << QString() << QList<qint64>{0, 0};
        // 12.0 is parsed as a real number, not an integer, so it is skipped and the text 15 gives
        // the id.
        QTest::newRow("status success, real id falls through to the text id")
            << 200 << QByteArray(R"({"status":"success","data":{"id":12.0,"transaction_id":"15"}})") << json << qint64(15) << QString()
            << QList<qint64>{0, 0};
        QTest::newRow("a list of one naming no sale")
            << 200 << QByteArray(R"({"success":true,"data":[{"id":6}]})") << json << qint64(6) << QString() << QList<qint64>{0, 0};
        // Neither id is usable: 3 belongs to another sale, and 4 names no sale in a list of two,
        // so it could be anyone's.
        QTest::newRow("bare array without this sale")
            << 200 << QByteArray(R"([{"offline_id":"another","id":3,"sell_lines":[{"id":31,"variation_id":12}]},{"id":4}])") << json
            << qint64(-1) << pending << QList<qint64>{0, 0};
        QTest::newRow("data list about another sale only")
            << 200 << QByteArray(R"({"success":true,"data":[{"offline_id":"someone-else","id":5}]})") << json << qint64(-1) << pending
            << QList<qint64>{0, 0};
        // A name, where the answer gives one, must be this sale's, in an object as in a list.
        QTest::newRow("an object naming another sale")
            << 200 << QByteArray(R"({"success":true,"data":{"offline_id":"someone-else","id":5}})") << json << qint64(-1) << pending
            << QList<qint64>{0, 0};
        QTest::newRow("an object naming this sale")
            << 200 << QByteArray(R"({"success":true,"data":{"offline_id":"{ID}","id":8}})") << json << qint64(8) << QString()
            << QList<qint64>{0, 0};
        // The body is one JSON string whose content is again JSON, so it has to be parsed twice to
        // reach the 12.
        QTest::newRow("JSON text inside a JSON string")
            << 200 << QByteArray("\"{\\\"success\\\":true,\\\"data\\\":{\\\"id\\\":12}}\"") << json << qint64(12) << QString()
            << QList<qint64>{0, 0};
        QTest::newRow("success false with msg")
            << 200 << QByteArray(R"({"success":false,"msg":"Out of stock"})") << json << qint64(-1) << rejected << QList<qint64>{0, 0};
        QTest::newRow("success false with message")
            << 200 << QByteArray(R"({"success":false,"message":"Denied"})") << json << qint64(-1) << rejected << QList<qint64>{0, 0};
        // The server says it went well but gives no id, so this is logged as pending, not as
        // rejected.
        QTest::newRow("success without any id")
            << 200 << QByteArray(R"({"status":"success","data":[]})") << json << qint64(-1) << pending << QList<qint64>{0, 0};
        QTest::newRow("plain text")
            << 200 << QByteArray("OK") << QByteArray("text/plain") << qint64(-1) << rejected << QList<qint64>{0, 0};
        QTest::newRow("status 202 is no answer")
            << 202 << QByteArray(R"({"success":true,"data":{"id":8}})") << json << qint64(-1) << rejected << QList<qint64>{0, 0};
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(qint64, serverId);
        QFETCH(QString, logLine);
        QFETCH(QList<qint64>, lineIds);

        for (Path path : {Path::Background, Path::AfterSale}) {
            // Made anew for each path, so the count of one log line below cannot include the other
            // path's messages.
            LogCapture log;
            const auto run = upload(path, status, body, contentType);
            QVERIFY(run);
            // An answer that cannot be used is not followed by a second try in the same run.
            QCOMPARE(run->server->count("POST", QStringLiteral("/connector/api/sell-sync")), 1);
            const Sale stored = *run->fx->localSales->getSale(run->sale.localId);
            QCOMPARE(stored.isSynced, serverId >= 0);
            QCOMPARE(stored.serverId, serverId >= 0 ? std::optional<qint64>(serverId) : std::nullopt);
            // Line ids are compared only for a marked sale; value_or(0) turns a missing id into
            // the 0 that the rows use for none.
            if (serverId > 0) {
                for (int i = 0; i < 2; ++i)
                    QCOMPARE(stored.products[i].transactionSellLineId.value_or(0), lineIds[i]);
            }
            const QString prefix = path == Path::Background ? QStringLiteral("SyncService: ") : QStringLiteral("SalesService: ");
            if (logLine.isEmpty()) {
                QVERIFY(!log.contains(QStringLiteral("rejected")) && !log.contains(QStringLiteral("stays pending")));
                QVERIFY(log.contains(QStringLiteral("%1Successfully synced sale %2 -> Server ID %3").arg(prefix, run->sale.localId).arg(serverId)));
            } else {
                QCOMPARE(log.count(prefix + logLine + run->sale.localId), 1);
            }
        }
    }

    // Sell lines of the wrong type are a failure, logged by each path; the sale stays unsynced.
    void malformedSellLines()
    {
        for (Path path : {Path::Background, Path::AfterSale}) {
            LogCapture log;
            // The id 5 would be enough without sell_lines, as the rows above show, but a text
            // where a list belongs spoils the whole answer.
            const auto run = upload(path, 200, R"({"success":true,"data":{"id":5,"sell_lines":"none"}})");
            QVERIFY(run);
            QVERIFY(!run->fx->localSales->getSale(run->sale.localId)->isSynced);
            QCOMPARE(log.count(QStringLiteral("%1FAILURE for sale %2: ")
                                   .arg(path == Path::Background ? QStringLiteral("SyncService: ") : QStringLiteral("SalesService: "),
                                        run->sale.localId)),
                     1);
        }
    }

    // The server's recorded id of a sale, or -1.
    static qint64 recordedId(BackOfficeSim &sim, const QString &localId)
    {
        // The state is kept in a variable because the loop walks a part of it; a temporary would
        // be gone before the first step.
        const Json state = sim.state();
        for (const Json &s : state["sales"])
            if (s["offline_id"] == localId.toStdString())
                return s["id"].get<qint64>();
        return -1;
    }

    // Against the simulator: an answer that does not give this sale's own id leaves it pending,
    // and the next pass finds its id by its offline id (when the server has it) or sends it
    // again (when it does not). Every sale ends with the id the server recorded for it.
    void unusableAnswersThenTheNextPass_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("recorded"); // the server recorded the sale before answering
        // Two posts are needed only if the server never recorded the sale: one that meets the
        // unusable answer and one that gets the real one. A recorded sale is found by a lookup and
        // stays at one post.
        QTest::addColumn<int>("expectedPosts");
        QTest::newRow("success without an id, sale recorded") << QByteArray(R"({"success":true})") << true << 1;
        QTest::newRow("about another sale, sale recorded")
            << QByteArray(R"({"success":true,"data":[{"offline_id":"someone-else","id":5}]})") << true << 1;
        QTest::newRow("an object about another sale, not recorded")
            << QByteArray(R"({"success":true,"data":{"offline_id":"someone-else","id":5}})") << false << 2;
        QTest::newRow("success without an id, not recorded") << QByteArray(R"({"success":true,"data":[]})") << false << 2;
    }

    void unusableAnswersThenTheNextPass()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, recorded);
        QFETCH(int, expectedPosts);
        BackOfficeSim sim;
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), sim.baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QList<Product> products = fx.sellable(1);
        QCOMPARE(products.size(), 1);
        const Sale sale = fx.storeSale({test::SyncFixture::lineOf(products[0], 1)});
        // times(1) limits the injected answer to the first post, so the second pass meets the
        // simulator's own behaviour.
        BackOfficeSim::Fault fault = BackOfficeSim::Fault::status(SaleUpload::kPath, 200, answer).times(1);
        // afterProcessing() lets the simulator record the sale before the injected answer goes
        // out; without it the sale is not recorded in the first pass.
        sim.injectFault(recorded ? fault.afterProcessing() : fault);

        test::await(fx.sync->syncNow());
        QVERIFY(!fx.localSales->getSale(sale.localId)->isSynced);
        QCOMPARE(fx.sync->lastSyncMessage().value_or(QString()), QStringLiteral("Sync partial: 0 sales, 0 registers deployed. Some failed."));

        test::await(fx.sync->syncNow());
        QVERIFY(fx.waitIdle());
        const Sale stored = *fx.localSales->getSale(sale.localId);
        QVERIFY(stored.isSynced);
        // The two fallbacks differ, -2 here and -1 in recordedId(), so an id missing on both sides
        // cannot pass as equal.
        QCOMPARE(stored.serverId.value_or(-2), recordedId(sim, sale.localId));
        // Where only one post was made, the line ids can have come only from the lookup, since the
        // injected answer had none.
        QVERIFY(stored.products[0].transactionSellLineId.has_value());
        QCOMPARE(sim.requestCount(QStringLiteral("POST"), SaleUpload::kPath), expectedPosts);
        QCOMPARE(sim.requestCount(QStringLiteral("GET"), QStringLiteral("/connector/api/sell")), 1);
        QCOMPARE(sim.state()["sales"].size(), 1u);
    }

    // An id the server already gave another local sale marks nothing: two local sales never
    // share a server id.
    void anIdAnotherSaleHoldsMarksNothing()
    {
        BackOfficeSim sim;
        QVERIFY2(sim.isRunning(), qPrintable(sim.errorString()));
        QTemporaryDir dir;
        test::SyncFixture fx(dir.path(), sim.baseUrl().toString());
        fx.loginAs(BackOfficeSim::admin());
        fx.downloadCatalogue();
        const QList<Product> products = fx.sellable(2);
        QCOMPARE(products.size(), 2);
        // The first sale is synced in the normal way, which gives a real id that is already taken.
        const Sale first = fx.storeSale({test::SyncFixture::lineOf(products[0], 1)});
        test::await(fx.sync->syncNow());
        const qint64 firstId = fx.localSales->getSale(first.localId)->serverId.value_or(-1);
        QCOMPARE(firstId, recordedId(sim, first.localId));

        LogCapture log;
        const Sale second = fx.storeSale({test::SyncFixture::lineOf(products[1], 1)});
        // The reply is well formed and names no sale, so only the clash of ids can turn it down.
        // The simulator does not record the second sale here, which leaves it to be sent by the
        // next pass.
        sim.injectFault(BackOfficeSim::Fault::status(SaleUpload::kPath, 200, QStringLiteral(R"({"success":true,"data":{"id":%1}})").arg(firstId).toUtf8()).times(1));
        test::await(fx.sales->uploadNewSale(second.localId));
        QVERIFY(!fx.localSales->getSale(second.localId)->isSynced);
        QVERIFY(log.contains(QStringLiteral("SalesService: Sale %1 stays pending: the server gave it the id %2, which sale %3 already holds")
                                 .arg(second.localId).arg(firstId).arg(first.localId)));

        test::await(fx.sync->syncNow());
        const Sale stored = *fx.localSales->getSale(second.localId);
        QVERIFY(stored.isSynced);
        QCOMPARE(stored.serverId.value_or(-1), recordedId(sim, second.localId));
        QVERIFY(*stored.serverId != firstId);
    }

    // What each path sends: the sale's own status and payment status (a draft and a credit
    // sale arrive as what they are), the background path's plain date text, the location last,
    // and a cash payment of the total only for a paid sale that has none.
    void requestBodies_data()
    {
        // The path travels as an int, which QTest columns can hold without registering the private
        // enum, and is cast back in requestBodies().
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("paymentStatus");
        QTest::addColumn<bool>("withPayment");
        for (Path path : {Path::Background, Path::AfterSale}) {
            const char *name = path == Path::Background ? "background" : "after-sale";
            QTest::addRow("%s: credit sale", name) << int(path) << "final" << "due" << false;
            QTest::addRow("%s: draft", name) << int(path) << "draft" << "due" << false;
            QTest::addRow("%s: paid, no payments", name) << int(path) << "final" << "paid" << false;
            QTest::addRow("%s: partial with its payment", name) << int(path) << "final" << "partial" << true;
        }
    }

    void requestBodies()
    {
        QFETCH(int, path);
        QFETCH(QString, status);
        QFETCH(QString, paymentStatus);
        QFETCH(bool, withPayment);
        const auto run = upload(Path(path), 200, R"({"success":true,"data":{"id":1}})", "application/json", [&](Sale &sale) {
            sale.status = status;
            sale.paymentStatus = paymentStatus;
            if (withPayment)
                sale.payments = {SalePayment{QStringLiteral("card"), 40, std::nullopt, QStringLiteral("T-1"), std::nullopt}};
        });
        QVERIFY(run);
        Json body;
        // Other requests of the run are skipped by path. If no sale was sent, body stays null and
        // the size check fails.
        for (const ScriptedServer::Request &r : run->server->requests())
            if (r.path == QLatin1String("/connector/api/sell-sync"))
                body = r.json();
        QCOMPARE(body["sells"].size(), 1u);
        const Json &sent = body["sells"][0];
        const bool background = Path(path) == Path::Background;
        QCOMPARE_JSON(sent["status"], status.toStdString());
        QCOMPARE_JSON(sent["payment_status"], paymentStatus.toStdString());
        // The background path cuts the .120 and puts a space for the T; the after-sale path sends
        // the full ISO text.
        QCOMPARE_JSON(sent["transaction_date"], background ? "2024-05-01 14:03:09" : "2024-05-01T14:03:09.120");
        QCOMPARE_JSON(sent["offline_id"], run->sale.localId.toStdString());
        QCOMPARE_JSON(sent["contact_id"], 7);
        if (withPayment) {
            QCOMPARE(sent["payments"].size(), 1u);
            QCOMPARE_JSON(sent["payments"][0]["method"], "card");
            QCOMPARE_JSON(sent["payments"][0]["amount"], 40.0);
        } else if (paymentStatus == QLatin1String("paid")) {
            // The added cash payment covers the whole 150, and its paid_on has the plain form in
            // both paths, even where transaction_date is ISO text.
            QCOMPARE_JSON(sent["payments"], Json::array({Json{{"amount", 150.0}, {"method", "cash"}, {"note", "POS Sale"},
                                                              {"paid_on", "2024-05-01 14:03:09"}}}));
        } else {
            QCOMPARE_JSON(sent["payments"], Json::array());
        }
        // The last member can be asked for because ordered_json keeps the order in which members
        // came; plain json would sort them by name.
        QCOMPARE(QString::fromStdString((--sent.end()).key()), QStringLiteral("location_id"));
        QCOMPARE_JSON(sent["location_id"], 1);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSaleAnswers)
#include "tst_saleanswers.moc"
