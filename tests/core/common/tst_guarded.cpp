/*
 * Runs guarded() over a coroutine that answers or throws after a 10 ms timer, and reads the step
 * it hands back. The owner lives on, dies during the wait, or dies after it. A lost owner and a
 * failed step are separate answers: losing the owner does not count as a failure.
 */
#include "common/apperror.h"
#include "common/guarded.h"
#include "support/coro.h"

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <QtTest>

namespace {

QCoro::Task<int> later(int value, bool fail)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(10);
    co_await timer;
    if (fail)
        throw AppError(QStringLiteral("Exception: no answer"));
    co_return value;
}

} // namespace

// The one owner check after an await: the value or the failure of the step, and whether the
// owner outlived it (asked anew at each call).
class TestGuarded : public QObject
{
    Q_OBJECT

private slots:
    void valueOrFailure()
    {
        QObject owner;
        auto ok = test::await(guarded(&owner, later(7, false)));
        QVERIFY(!ok.ownerGone());
        QVERIFY(!ok.failed());
        QCOMPARE(ok.value(), 7);

        auto refused = test::await(guarded(&owner, later(7, true)));
        QVERIFY(refused.failed());
        // The text was thrown as "Exception: no answer"; failure() gives it without that prefix.
        QCOMPARE(refused.failure(), QStringLiteral("no answer"));
        QVERIFY(refused.error().contains(QStringLiteral("no answer")));
        QVERIFY_THROWS_EXCEPTION(AppError, refused.value());
    }

    void ownerGoneDuringTheWait()
    {
        auto owner = std::make_unique<QObject>();
        // The zero timer fires once the event loop runs, ahead of the 10 ms one, so the owner is
        // deleted while the coroutine is still suspended.
        QTimer::singleShot(0, owner.get(), [&owner] { owner.reset(); });
        auto step = test::await(guarded(owner.get(), later(1, false)));
        QVERIFY(!owner);
        QVERIFY(step.ownerGone());
        QVERIFY(!step.failed());
    }

    void ownerGoneAfterTheWait()
    {
        auto owner = std::make_unique<QObject>();
        auto step = test::await(guarded(owner.get(), later(1, false)));
        QVERIFY(!step.ownerGone());
        owner.reset();
        QVERIFY(step.ownerGone());
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestGuarded)
#include "tst_guarded.moc"
