#include "sales/salejson.h"
#include "records/storedrecords.h"
#include "sales/salereturns.h"
#include "store/box.h"
#include "store/storesetup.h"
#include "support/jsoncompare.h"
#include "support/logcapture.h"
#include "support/syncfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;

// Lookups, returns, voids and quotations of SalesService, and the after-sale upload, against the
// back-office simulator.
class TestSaleReturns : public QObject
{
    Q_OBJECT

    std::unique_ptr<BackOfficeSim> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::SyncFixture> m_fx;
    QList<Product> m_products;

    test::SyncFixture &fx() { return *m_fx; }

    double stockOf(const Product &p)
    {
        for (const Product &s : fx().localProducts->getProducts())
            if (s.lineKey() == p.lineKey())
                return s.currentStock;
        return -1;
    }

    // A sale made at the checkout and uploaded right after.
    Sale soldAndUploaded(QList<SaleItem> lines)
    {
        double total = 0;
        for (const SaleItem &l : lines)
            total += l.lineTotal;
        const Sale sale = test::await(fx().sales->createSale(SaleDraft{.items = std::move(lines), .finalTotal = total}));
        fx().waitIdle();
        return *fx().localSales->getSale(sale.localId);
    }

private slots:
    void initTestCase()
    {
        setLogToStderr(false);
        m_sim = std::make_unique<BackOfficeSim>();
        QVERIFY2(m_sim->isRunning(), qPrintable(m_sim->errorString()));
    }

    void init()
    {
        m_sim->reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_fx = std::make_unique<test::SyncFixture>(m_dir->path(), m_sim->baseUrl().toString());
        fx().loginAs(BackOfficeSim::admin());
        fx().downloadCatalogue();
        m_products = fx().sellable(2);
        QCOMPARE(m_products.size(), 2);
    }

    void cleanup()
    {
        m_fx.reset();
        m_dir.reset();
    }

    // The after-sale upload marks the sale with the server's ids, line ids included, so that a
    // return names the server's lines.
    void afterSaleUploadAndServerReturn()
    {
        const Sale sale = soldAndUploaded({test::SyncFixture::lineOf(m_products[0], 3), test::SyncFixture::lineOf(m_products[1], 1)});
        QVERIFY(sale.isSynced);
        QVERIFY(sale.serverId.value_or(0) > 0);
        QVERIFY(sale.products[0].transactionSellLineId && sale.products[1].transactionSellLineId);
        QCOMPARE(m_sim->receiveCount(sale.localId), 1);
        const double stockAfterSale = stockOf(m_products[0]);

        SaleItem back = sale.products[0];
        back.quantity = 2;
        const ReturnOutcome made = test::await(fx().sales->processReturn(
            sale, {back}, ReturnDetails{.refundMethod = QStringLiteral("card"), .registerId = QStringLiteral("reg-1"), .userId = 7}));
        QVERIFY(made);
        const Json returns = m_sim->state()["returns"];
        QCOMPARE(returns.size(), 1u);
        QCOMPARE_JSON(returns[0]["received"],
                      (Json{{"transaction_id", *sale.serverId},
                            {"products", Json::array({Json{{"sell_line_id", *back.transactionSellLineId}, {"quantity", 2},
                                                            {"unit_price_inc_tax", 100.0}}})}}));
        // Recorded as the server made it: its credit note, the lines, the refund and how.
        const QList<SaleReturn> recorded = fx().localSales->getReturnsOf(sale);
        QCOMPARE(recorded.size(), 1);
        const SaleReturn &r = recorded.first();
        QCOMPARE(r, *made.record);
        QCOMPARE(r.invoiceNo, std::optional<QString>(QString::fromStdString(returns[0]["return"]["invoice_no"].get<std::string>())));
        QCOMPARE(r.serverId, std::optional<qint64>(returns[0]["return"]["id"].get<qint64>()));
        QCOMPARE(r.saleLocalId, sale.localId);
        QCOMPARE(r.saleServerId, sale.serverId);
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0].quantity, 2);
        QCOMPARE(r.lines[0].lineTotal, 200.0);
        QCOMPARE(r.refundAmount, 200.0);
        QCOMPARE(r.refundMethod, QStringLiteral("card"));
        QCOMPARE(r.registerId, std::optional<QString>(QStringLiteral("reg-1")));
        QCOMPARE(r.userId, std::optional<qint64>(7));
        QVERIFY(r.transactionDate.isValid());

        // A server return leaves the local sale as it was; the returned units are back on the
        // shelf at once, and the next catalogue agrees with the server's count.
        QCOMPARE(*fx().localSales->getSale(sale.localId), sale);
        QCOMPARE(stockOf(m_products[0]), stockAfterSale + 2);
        fx().downloadCatalogue();
        QCOMPARE(stockOf(m_products[0]), m_sim->stockAt(m_products[0].lineKey()));
        QCOMPARE(stockOf(m_products[0]), stockAfterSale + 2);

        // More than is left: refused here, before the server is asked.
        LogCapture log;
        const ReturnOutcome refused = test::await(fx().sales->processReturn(sale, {back}));
        QVERIFY(!refused);
        QCOMPARE(refused.refusal, QStringLiteral("Only 1 of %1 is left to return.").arg(back.productName));
        QVERIFY(log.contains(QStringLiteral("Return failed: ")));
        QCOMPARE(m_sim->state()["returns"].size(), 1u);

        // A terminal that does not know of the first return is refused by the server, in its words.
        fx().login.store.box(BoxNames::saleReturns).clear();
        const ReturnOutcome serverRefused = test::await(fx().sales->processReturn(sale, {back}));
        QVERIFY(!serverRefused);
        QVERIFY2(serverRefused.refusal.contains(QStringLiteral("at most what was sold and not yet returned")),
                 qPrintable(serverRefused.refusal));
        QVERIFY(fx().localSales->getReturns().isEmpty());
    }

    // A sale looked up by its invoice number carries the server's count of what went back.
    void lookupCarriesReturnedQuantities()
    {
        const Sale sale = soldAndUploaded({test::SyncFixture::lineOf(m_products[0], 3)});
        SaleItem back = sale.products[0];
        back.quantity = 1;
        QVERIFY(test::await(fx().sales->processReturn(sale, {back})));
        fx().login.store.box(BoxNames::saleReturns).clear();
        const std::optional<Sale> found = test::await(fx().sales->getSaleByInvoiceNo(sale.localId.left(8).toUpper()));
        QVERIFY(found);
        QCOMPARE(found->products[0].quantityReturned, 1);
        QCOMPARE(ReturnRules::leftPerLine(*found, {}), QList<qint64>{2});
    }

    // Lines without the server's ids are sent as null, which the server refuses.
    void returnWithoutLineIds()
    {
        Sale sale = soldAndUploaded({test::SyncFixture::lineOf(m_products[0], 1)});
        sale.products[0].transactionSellLineId.reset();
        LogCapture log;
        QVERIFY(!test::await(fx().sales->processReturn(sale, sale.products)));
        QVERIFY(log.contains(QStringLiteral("Return failed: ")));
        QCOMPARE_JSON(m_sim->state()["request_counts"]["POST /connector/api/sell-return"], 1);
    }

    // A sale never uploaded is voided whole, whatever lines were chosen: both lines go back
    // into stock and the sale is gone.
    void voidOfUnsyncedSale()
    {
        fx().connectivity.setReachable(false);
        const double before0 = stockOf(m_products[0]);
        const double before1 = stockOf(m_products[1]);
        const Sale sale = soldAndUploaded({test::SyncFixture::lineOf(m_products[0], 3), test::SyncFixture::lineOf(m_products[1], 2)});
        QVERIFY(!sale.isSynced);
        QCOMPARE(stockOf(m_products[0]), before0 - 3);
        QSignalSpy changes(fx().sales.get(), &SalesService::changed);
        QVERIFY(test::await(fx().sales->processReturn(sale, {sale.products[1]}, ReturnDetails{.registerId = QStringLiteral("shift-1"), .userId = 7})));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(stockOf(m_products[0]), before0);
        QCOMPARE(stockOf(m_products[1]), before1);
        QVERIFY(!fx().localSales->getSale(sale.localId));
        QVERIFY(m_sim->state()["sales"].empty());
        // A note of the void stays for the shift's reports.
        const QList<VoidedSale> voids = fx().localSales->getVoids();
        QCOMPARE(voids.size(), 1);
        QCOMPARE(voids[0].saleLocalId, sale.localId);
        QCOMPARE(voids[0].amount, sale.finalTotal);
        QCOMPARE(voids[0].registerId, std::optional<QString>(QStringLiteral("shift-1")));
        QCOMPARE(voids[0].userId, std::optional<qint64>(7));
    }

    // A void must not delete a sale the server has or is receiving: the server would keep a
    // sale the terminal forgot.
    void noVoidOfSaleBeingUploaded()
    {
        fx().connectivity.setReachable(false);
        const Sale sale = soldAndUploaded({test::SyncFixture::lineOf(m_products[0], 1)});
        fx().connectivity.setReachable(true);
        const double stock = stockOf(m_products[0]);
        m_sim->injectFault(BackOfficeSim::Fault::delay(QStringLiteral("/connector/api/sell-sync"), 300).times(1));
        auto upload = fx().sales->syncUnsyncedSales();
        QVERIFY(fx().inFlight.contains(sale.localId));
        LogCapture log;
        QVERIFY(!test::await(fx().sales->processReturn(sale, sale.products)));
        QVERIFY(log.contains(QStringLiteral("Return failed: ")));
        test::await(std::move(upload));
        // Uploaded meanwhile: the stale copy (isSynced false) cannot void it either.
        QVERIFY(fx().localSales->getSale(sale.localId)->isSynced);
        QVERIFY(!test::await(fx().sales->processReturn(sale, sale.products)));
        QVERIFY(fx().localSales->getSale(sale.localId));
        QCOMPARE(stockOf(m_products[0]), stock);
    }

    void lookup()
    {
        const Sale sale = soldAndUploaded({test::SyncFixture::lineOf(m_products[0], 2)});
        const QString invoice = sale.localId.left(8).toUpper();
        const std::optional<Sale> found = test::await(fx().sales->getSaleByInvoiceNo(invoice));
        QVERIFY(found);
        QCOMPARE(found->serverId, sale.serverId);
        QVERIFY(found->isSynced);
        QCOMPARE(found->products.size(), 1);
        QCOMPARE(found->products[0].transactionSellLineId, sale.products[0].transactionSellLineId);
        QCOMPARE(found->products[0].quantity, qint64(2));

        QVERIFY(!test::await(fx().sales->getSaleByInvoiceNo(QStringLiteral("NOSUCH00"))));

        // A server that carries lines only under "sell_lines" cannot be read: nothing, logged.
        m_sim->setConfig(Json{{"sell_lookup", "server"}});
        LogCapture log;
        QVERIFY(!test::await(fx().sales->getSaleByInvoiceNo(invoice)));
        QVERIFY(log.contains(QStringLiteral("Error looking up sale %1: ").arg(invoice)));
    }

    void quotation()
    {
        fx().fixedNow = QDateTime(QDate(2024, 6, 2), QTime(10, 0));
        QSignalSpy changes(fx().sales.get(), &SalesService::changed);
        const Quotation q = test::await(fx().sales->createQuotation(
            QuotationDraft{.contactId = 5,
                           .discountType = QStringLiteral("percentage"),
                           .expiryDate = QDateTime(QDate(2024, 6, 30), QTime(0, 0)),
                           .items = {test::SyncFixture::lineOf(m_products[0], 4)},
                           .discountAmount = 10,
                           .finalTotal = 360,
                           .quotationNote = QStringLiteral("valid a month")}));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(q.localId.size(), 36);
        QCOMPARE(q.status, QStringLiteral("open"));
        QCOMPARE(q.transactionDate, *fx().fixedNow);
        QCOMPARE(fx().login.store.box(BoxNames::quotations).get<Quotation>(q.localId), std::optional<Quotation>(q));
        QCOMPARE(m_sim->state()["request_counts"].contains("POST /connector/api/sell-sync"), false);
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSaleReturns)
#include "tst_salereturns.moc"
