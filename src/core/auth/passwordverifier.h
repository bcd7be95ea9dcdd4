#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <cstddef>

// Verifiers of cashiers' passwords for offline login: Argon2id through libsodium, salted, with
// its parameters in the text it yields (never the password, never a fast hash). The work runs
// on a pool thread: at the standard cost one check takes about 0.17 s and 64 MiB (bench_verifier).
struct VerifierCost
{
    quint64 ops = 8;
    std::size_t memoryBytes = std::size_t(64) << 20;

    static VerifierCost standard() { return {}; }
    // libsodium's floor, for tests that hash many times.
    static VerifierCost cheapest();
};

namespace PasswordVerifier {

// A new verifier ("$argon2id$v=19$m=...,t=...,p=1$salt$hash"). Throws AppError when the
// memory could not be had.
QCoro::Task<QString> make(QString password, VerifierCost cost);
// Whether the password matches the verifier; false for a malformed verifier.
QCoro::Task<bool> check(QString verifier, QString password);
// The same work as a check, for a name that has no verifier: a stranger cannot tell an unknown
// user from a wrong password by the time the answer takes.
QCoro::Task<void> spend(QString password, VerifierCost cost);

// The blocking forms, for the pool thread and the benchmark.
QString makeNow(const QString &password, VerifierCost cost);
bool checkNow(const QString &verifier, const QString &password);

} // namespace PasswordVerifier
