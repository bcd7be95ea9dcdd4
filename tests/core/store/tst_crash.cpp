#include "core/store/crashharness.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

// A writer killed with SIGKILL at random moments, again and again on the same boxes: after
// every kill both boxes open and hold every value whose write call had returned, and nothing
// that was never written.
class TestCrash : public QObject
{
    Q_OBJECT
private slots:
    void killedWriterLosesNothingConfirmed()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        crash::Runner runner(QCoreApplication::applicationFilePath(), dir.path());
        std::mt19937 rng(20240301);
        for (quint32 round = 1; round <= 30; ++round) {
            // Early kills land while the child starts and repairs, later ones mid-burst (after
            // a number of confirmed calls, so a slow disk does not make the rounds short);
            // every other round waits for a write that reached the file but was not confirmed.
            const int killAfterMs = 5 + int(rng() % 30);
            const int minCalls = round % 5 == 1 ? 0 : int(rng() % 50);
            const QString error = runner.round(round, killAfterMs, round % 2 == 0, minCalls);
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(error)));
        }
        const crash::Stats &s = runner.stats();
        qInfo("%d rounds, %d confirmed calls, %d kills inside a call (%d after its write landed, %d of them "
              "reached the file), %d compactions, %d torn tails repaired",
              s.rounds, s.confirmedCalls, s.killedInCall, s.killedMidWrite, s.inFlightApplied, s.compactions, s.repairsSeen);
        QVERIFY(s.confirmedCalls > 100);
        QVERIFY(s.compactions > 0);
        // The kills really landed inside write calls, between the bytes and their confirmation.
        QVERIFY(s.killedMidWrite >= 10);
        QVERIFY(s.inFlightApplied >= 10);
    }
};

int main(int argc, char **argv)
{
    if (crash::isChild())
        return crash::childMain();
    QCoreApplication app(argc, argv);
    TestCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
