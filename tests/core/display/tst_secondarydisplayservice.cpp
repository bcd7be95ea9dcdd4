#include "common/apperror.h"
#include "display/secondarydisplayservice.h"
#include "display/windowfacility.h"
#include "support/coro.h"
#include "support/logcapture.h"

#include <QCoro/QCoroSignal>
#include <QList>
#include <QtTest>

using nlohmann::ordered_json;

// A window facility that records what is asked of it and fails on demand.
class FakeWindowFacility : public WindowFacility
{
    Q_OBJECT

public:
    // One delivered invokeMethod call, kept in order so that a test can compare the exact text
    // sent to a window.
    struct Call
    {
        QString windowId;
        QString method;
        QString argument;
    };

    QStringList windows;
    QStringList created;        // argument texts of createWindow
    QStringList shown;          // ids passed to showWindow
    QList<Call> calls;
    QString createError;        // non-empty: createWindow throws this
    QStringList showErrors;     // consumed one per showWindow; empty string means success
    QString invokeError;
    int nextId = 0;
    // Holds a launch half-way, so that a second one can be made while the first has no window id
    // yet.
    bool createSuspends = false; // createWindow waits for release()

    // The argument is recorded before the wait and before the error, so created counts attempts
    // and not successes. Ids are "1", "2" and so on; a failed attempt uses none up.
    QCoro::Task<QString> createWindow(QString argument) override
    {
        created.append(argument);
        if (createSuspends)
            co_await qCoro(this, &FakeWindowFacility::released);
        if (!createError.isEmpty())
            throw AppError(createError);
        const QString id = QString::number(++nextId);
        windows.append(id);
        // Emitted after the list is updated but before the id is returned, so a listener reading
        // windowIds() here sees a window whose id the caller has not received yet.
        emit windowsChanged();
        co_return id;
    }

    QCoro::Task<void> showWindow(QString windowId) override
    {
        shown.append(windowId);
        // The first entry is taken off the list whether or not it is an error. With {"window
        // vanished"} the next show fails and the one after it succeeds.
        const QString error = showErrors.isEmpty() ? QString() : showErrors.takeFirst();
        if (!error.isEmpty())
            throw AppError(error);
        co_return;
    }

    QStringList windowIds() const override { return windows; }

    void invokeMethod(const QString &windowId, const QString &method, const QString &argument) override
    {
        // Throws before recording, so calls holds only the deliveries that succeeded.
        if (!invokeError.isEmpty())
            throw AppError(invokeError);
        calls.append({windowId, method, argument});
    }

    // The user closed the window.
    void closeByHand(const QString &id)
    {
        // The id goes first, so that listeners already find it missing. The signal is sent even
        // when the id was not in the list, which lets a test announce a change that changes
        // nothing.
        windows.removeAll(id);
        emit windowsChanged();
    }

    void release() { emit released(); }

Q_SIGNALS:
    void released();
};

namespace {
// ordered_json keeps members in the order written here, and the launch test compares the resulting
// text character by character, so reordering them breaks it.
ordered_json launchMap()
{
    return {{"business_name", "BRIMTEL"}, {"currency", "₦"}, {"carousel_images", ordered_json::array()}};
}

// Prices are text and the quantity is a number; the null variation must survive into the text that
// is sent. Member order matters here as well.
ordered_json oneLineSnapshot()
{
    ordered_json line = {{"product_name", "Rice"}, {"variation", nullptr}, {"quantity", 2},
                         {"unit_price", "75.00"}, {"subtotal", "150.00"}};
    return {{"items", ordered_json::array({line})}, {"subtotal", "150.00"}, {"discount", "0.00"},
            {"tax", "0.00"}, {"total", "150.00"}, {"balance", "0.00"}};
}
}

class TestSecondaryDisplayService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void launchCreatesAndShowsOneWindow()
    {
        FakeWindowFacility facility;
        SecondaryDisplayService service(facility);
        // Constructing the service opens nothing; a window comes only with a launch.
        QVERIFY(!service.isSecondaryWindowOpen());

        test::await(service.launchCustomerDisplay(launchMap()));
        QVERIFY(service.isSecondaryWindowOpen());
        QCOMPARE(facility.created,
                 QStringList{QStringLiteral(R"({"business_name":"BRIMTEL","currency":"₦","carousel_images":[]})")});
        QCOMPARE(facility.shown, QStringList{"1"});

        // Again: the same window is brought forward, nothing is created or sent.
        test::await(service.launchCustomerDisplay(launchMap()));
        QCOMPARE(facility.created.size(), 1);
        QCOMPARE(facility.shown, (QStringList{"1", "1"}));
        QVERIFY(facility.calls.isEmpty());
    }

    void showFailureRecreates()
    {
        FakeWindowFacility facility;
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(launchMap()));

        LogCapture log;
        // One error is queued. Showing the held window "1" uses it up, so showing the replacement
        // "2" succeeds and the launch ends with a window.
        facility.showErrors = {QStringLiteral("window vanished")};
        test::await(service.launchCustomerDisplay(launchMap()));
        QCOMPARE(log.lines(), QStringList{"Failed to show existing window, re-creating: window vanished"});
        QCOMPARE(facility.created.size(), 2);
        QCOMPARE(service.windowId(), std::optional<QString>("2"));
    }

    void launchFailureLeavesNoWindow_data()
    {
        QTest::addColumn<QString>("createError");
        QTest::addColumn<QStringList>("showErrors");
        QTest::addColumn<QString>("logged");
        // Creation throws, so no window ever exists and showWindow is not reached.
        QTest::newRow("create fails") << "no display" << QStringList{}
                                      << "Failed to launch secondary window: no display";
        // An empty createError lets window "1" be created, and the failure comes from showing it.
        // The service must then not keep the id it was just given.
        QTest::newRow("show after create fails") << "" << QStringList{"gone at once"}
                                                 << "Failed to launch secondary window: gone at once";
    }

    void launchFailureLeavesNoWindow()
    {
        QFETCH(QString, createError);
        QFETCH(QStringList, showErrors);
        QFETCH(QString, logged);
        FakeWindowFacility facility;
        facility.createError = createError;
        facility.showErrors = showErrors;
        SecondaryDisplayService service(facility);
        LogCapture log;

        test::await(service.launchCustomerDisplay(launchMap()));
        QVERIFY(!service.isSecondaryWindowOpen());
        QCOMPARE(log.lines(), QStringList{logged});

        // With no window held, an update must be dropped quietly and not sent to the id from the
        // failed launch.
        service.updateCart(oneLineSnapshot());
        QVERIFY(facility.calls.isEmpty());
    }

    void updateCartSendsTheSnapshotText()
    {
        FakeWindowFacility facility;
        SecondaryDisplayService service(facility);

        service.updateCart(oneLineSnapshot()); // no window: nothing is sent
        QVERIFY(facility.calls.isEmpty());

        test::await(service.launchCustomerDisplay(launchMap()));
        service.updateCart(oneLineSnapshot());
        QCOMPARE(facility.calls.size(), 1);
        QCOMPARE(facility.calls[0].windowId, QStringLiteral("1"));
        QCOMPARE(facility.calls[0].method, QStringLiteral("updateCart"));
        // The whole text is compared, so this fixes member order, the null and the money strings
        // as the window receives them.
        QCOMPARE(facility.calls[0].argument,
                 QStringLiteral(R"({"items":[{"product_name":"Rice","variation":null,"quantity":2,)"
                                R"("unit_price":"75.00","subtotal":"150.00"}],"subtotal":"150.00",)"
                                R"("discount":"0.00","tax":"0.00","total":"150.00","balance":"0.00"})"));
    }

    void deliveryFailureDropsTheWindow()
    {
        FakeWindowFacility facility;
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(launchMap()));
        LogCapture log;

        // The error is thrown inside updateCart itself. It must be caught there, since the test
        // calls updateCart with no guard around it.
        facility.invokeError = QStringLiteral("pipe broken");
        service.updateCart(oneLineSnapshot());
        QVERIFY(!service.isSecondaryWindowOpen());
        QCOMPARE(log.lines(), QStringList{"Error updating cart on secondary display: pipe broken"});

        // Dropped, not closed: the next launch opens another window.
        facility.invokeError.clear();
        test::await(service.launchCustomerDisplay(launchMap()));
        QCOMPARE(facility.created.size(), 2);
        // Window "1" is still in the facility, because nothing closed it when the service let go
        // of it. Together with the new "2" that makes two.
        QCOMPARE(facility.windows.size(), 2);
    }

    void laterFailureDropsOnlyItsWindow()
    {
        FakeWindowFacility facility;
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(launchMap()));
        LogCapture log;

        // Stands for a failure reported after invokeMethod has already returned. The id decides:
        // "7" is not the held window, so nothing is dropped or logged.
        emit facility.callFailed(QStringLiteral("7"), QStringLiteral("not ours"));
        QVERIFY(service.isSecondaryWindowOpen());
        QVERIFY(log.lines().isEmpty());

        emit facility.callFailed(QStringLiteral("1"), QStringLiteral("peer went away"));
        QVERIFY(!service.isSecondaryWindowOpen());
        QCOMPARE(log.lines(), QStringList{"Async error updating cart on secondary display: peer went away"});
    }

    void windowClosedByHand()
    {
        FakeWindowFacility facility;
        SecondaryDisplayService service(facility);
        test::await(service.launchCustomerDisplay(launchMap()));
        LogCapture log;

        // Another window appearing or going leaves the held one alone.
        facility.windows.append(QStringLiteral("9"));
        // Appending to windows sends no signal, so the service first hears of a change here, when
        // "9" is gone again and "1" is still listed.
        facility.closeByHand(QStringLiteral("9"));
        QVERIFY(service.isSecondaryWindowOpen());

        facility.closeByHand(QStringLiteral("1"));
        QVERIFY(!service.isSecondaryWindowOpen());
        QCOMPARE(log.lines(), QStringList{"Customer Display window closed and cleaned up."});

        // The id is already gone, yet windowsChanged is emitted again. The service holds no window
        // by now, so it must not log the closing a second time.
        facility.closeByHand(QStringLiteral("1")); // said once only
        QCOMPARE(log.lines().size(), 1);

        test::await(service.launchCustomerDisplay(launchMap()));
        QCOMPARE(service.windowId(), std::optional<QString>("2"));
    }

    void pressingTwiceWhileStartingOpensOneWindow()
    {
        FakeWindowFacility facility;
        facility.createSuspends = true;
        SecondaryDisplayService service(facility);

        // QCoro tasks run at once up to their first suspension, so this call is already waiting
        // inside createWindow when the next line starts the second launch.
        auto first = service.launchCustomerDisplay(launchMap());
        auto second = service.launchCustomerDisplay(launchMap());
        // Awaited before anything is released: the second launch has to finish by itself. If it
        // waited for the first, this line would never return.
        test::await(std::move(second));
        // The zero timer fires from the event loop, so the release arrives while the first launch
        // is being awaited.
        QTimer::singleShot(0, &facility, &FakeWindowFacility::release);
        test::await(std::move(first));

        QCOMPARE(facility.created.size(), 1);
        QCOMPARE(facility.windows, QStringList{"1"});
        QVERIFY(service.isSecondaryWindowOpen());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestSecondaryDisplayService)
#include "tst_secondarydisplayservice.moc"
