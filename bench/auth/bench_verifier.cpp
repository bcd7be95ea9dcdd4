// What an offline login costs the cashier: the time and memory of one verifier check at the
// standard parameters (it must stay between 0.1 and 1 s on a till), with two baselines measured
// in the same run: the same check at libsodium's floor, and one SHA-256 of the password (the
// fast hash the verifier must not be).
#include "auth/passwordverifier.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

template <class F>
double medianMs(int rounds, F work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString password = QStringLiteral("cashier-pw 2027");
    const VerifierCost standard = VerifierCost::standard();

    const long rssBefore = maxRssKb();
    const QString verifier = PasswordVerifier::makeNow(password, standard);
    const long rssAfter = maxRssKb();
    const QString floorVerifier = PasswordVerifier::makeNow(password, VerifierCost::cheapest());

    bool ok = true;
    const double check = medianMs(7, [&] { ok = PasswordVerifier::checkNow(verifier, password) && ok; });
    const double floorCheck = medianMs(7, [&] { ok = PasswordVerifier::checkNow(floorVerifier, password) && ok; });
    const double sha = medianMs(7, [&] {
        for (int i = 0; i < 1000; ++i)
            (void)QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256);
    }) / 1000.0;
    if (!ok) {
        std::fprintf(stderr, "a verifier did not match its password\n");
        return 1;
    }
    std::printf("parameters: %s\n", qPrintable(verifier.section(u'$', 3, 3)));
    std::printf("RESULT verifier_check_standard %.0f ms\n", check);
    std::printf("RESULT verifier_memory_standard %.0f MiB\n", double(standard.memoryBytes) / (1 << 20));
    std::printf("RESULT verifier_peak_rss_growth %.0f MiB\n", double(rssAfter - rssBefore) / 1024.0);
    std::printf("RESULT verifier_check_floor %.2f ms\n", floorCheck);
    std::printf("RESULT verifier_sha256 %.4f ms\n", sha);
    std::printf("RESULT verifier_standard_vs_floor_ratio %.0f x\n", check / floorCheck);
    std::printf("RESULT verifier_standard_vs_sha256_ratio %.0f x\n", check / sha);
    std::printf("RESULT verifier_check_within_0_1_to_1_s %s\n", check >= 100 && check <= 1000 ? "yes" : "no");
    return 0;
}
