/*
 * Makes and checks password verifiers with libsodium's Argon2id. The blocking makeNow and checkNow
 * do the hashing; make, check and spend run them on a pool thread and resume their caller with the
 * outcome. Nothing thrown leaves the pool lambdas, so a failure has to travel as an ordinary value
 * or be dropped there.
 */
#include "auth/passwordverifier.h"

#include "common/apperror.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <sodium.h>

namespace {

void ensureSodium()
{
    // Thread-safe and idempotent in libsodium.
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("The password hashing library could not start."));
}

} // namespace

VerifierCost VerifierCost::cheapest()
{
    return {crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

namespace PasswordVerifier {

QString makeNow(const QString &password, VerifierCost cost)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    // The size counts the terminating zero that libsodium writes, so the buffer can be read back
    // as a C string.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), cost.ops, cost.memoryBytes,
                              crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw AppError(QStringLiteral("The password verifier could not be made (not enough memory)."));
    return QString::fromLatin1(out);
}

bool checkNow(const QString &verifier, const QString &password)
{
    ensureSodium();
    const QByteArray stored = verifier.toLatin1();
    // The prefix turns away verifiers of other algorithms, "$argon2i$" included, and the length
    // test leaves room for the terminating zero.
    if (!verifier.startsWith(QLatin1String("$argon2id$")) || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    // Salt and cost are read from the stored text, so verifiers made at an older cost still match.
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

QCoro::Task<QString> make(QString password, VerifierCost cost)
{
    // Only QExceptions cross the pool thread's boundary: the failure comes back as an empty text.
    // A named future, not a temporary in the co_await: GCC 12 destroys such temporaries twice.
    QFuture<QString> work = QtConcurrent::run([password, cost] {
        try {
            return makeNow(password, cost);
        } catch (...) {
            return QString();
        }
    });
    const QString made = co_await work;
    // A made verifier starts with "$argon2id$", so an empty text can only mean failure.
    if (made.isEmpty())
        throw AppError(QStringLiteral("The password verifier could not be made (not enough memory)."));
    co_return made;
}

QCoro::Task<bool> check(QString verifier, QString password)
{
    QFuture<bool> work = QtConcurrent::run([verifier, password] {
        try {
            return checkNow(verifier, password);
        } catch (...) {
            // A library that cannot start thus answers like a wrong password.
            return false;
        }
    });
    const bool matches = co_await work;
    co_return matches;
}

QCoro::Task<void> spend(QString password, VerifierCost cost)
{
    // Only the time spent matters, so both the verifier and a failure are dropped.
    QFuture<void> work = QtConcurrent::run([password, cost] {
        try {
            (void)makeNow(password, cost);
        } catch (...) {
        }
    });
    co_await work;
}

} // namespace PasswordVerifier
