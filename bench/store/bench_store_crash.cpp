// The crash test at length: a writer killed with SIGKILL at random moments, many rounds over
// the same boxes. The baseline is the same run's count of rounds: every round must verify.
//
// usage: bench_store_crash [ROUNDS [FOLDER]]

#include "core/store/crashharness.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    if (crash::isChild())
        return crash::childMain();
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir tmp;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    crash::Runner runner(QCoreApplication::applicationFilePath(), dir);
    std::mt19937 rng(7);
    int failures = 0;
    QElapsedTimer clock;
    clock.start();
    for (int round = 1; round <= rounds; ++round) {
        const int killAfterMs = 5 + int(rng() % 250);
        const QString error = runner.round(quint32(round), killAfterMs, round % 2 == 0);
        if (!error.isEmpty()) {
            ++failures;
            std::fprintf(stderr, "round %d: %s\n", round, qPrintable(error));
            break; // the boxes no longer match the model; later rounds would only repeat it
        }
    }
    const crash::Stats &s = runner.stats();
    std::printf("RESULT crash_rounds %d rounds\n", s.rounds);
    std::printf("RESULT crash_rounds_failed %d rounds\n", failures);
    std::printf("RESULT crash_rounds_verified_ratio %.4f ratio\n", s.rounds ? double(s.rounds - failures) / s.rounds : 0.0);
    std::printf("RESULT crash_confirmed_calls %d calls\n", s.confirmedCalls);
    std::printf("RESULT crash_kills_inside_a_call %d rounds\n", s.killedInCall);
    std::printf("RESULT crash_kills_after_the_write_landed %d rounds\n", s.killedMidWrite);
    std::printf("RESULT crash_kills_inside_a_call_reached_file %d rounds\n", s.inFlightApplied);
    std::printf("RESULT crash_compactions %d compactions\n", s.compactions);
    std::printf("RESULT crash_torn_tails_repaired %d opens\n", s.repairsSeen);
    std::printf("RESULT crash_run_time %.1f s\n", clock.elapsed() / 1000.0);
    return failures ? 1 : 0;
}
