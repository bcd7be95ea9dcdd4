/*
 * Backs the secret store with a map in memory and logs its calls for tests to check. Each method
 * logs first, then throws if `unavailable` is set, and only then touches the map, so a failed call
 * still shows in `calls` but leaves `entries` unchanged.
 */
#pragma once

#include "common/apperror.h"
#include "settings/secretstore.h"

#include <QMap>
#include <QStringList>

// An in-memory secret store; `unavailable` makes every call fail like a missing keyring.
class FakeSecretStore : public SecretStore
{
public:
    QMap<QString, QString> entries;
    QStringList calls; // "write <key>", "read <key>", "delete <key>"
    bool unavailable = false;

    QCoro::Task<void> writeSecret(QString key, QString value) override
    {
        calls.append(QStringLiteral("write ") + key);
        if (unavailable)
            throw AppError(QStringLiteral("No secret service"));
        entries.insert(key, value);
        // Makes this a coroutine: the AppError above is held in the task and reaches the caller
        // when it awaits.
        co_return;
    }
    QCoro::Task<std::optional<QString>> readSecret(QString key) override
    {
        calls.append(QStringLiteral("read ") + key);
        if (unavailable)
            throw AppError(QStringLiteral("No secret service"));
        if (!entries.contains(key))
            co_return std::nullopt;
        co_return entries.value(key);
    }
    QCoro::Task<void> deleteSecret(QString key) override
    {
        calls.append(QStringLiteral("delete ") + key);
        if (unavailable)
            throw AppError(QStringLiteral("No secret service"));
        entries.remove(key);
        co_return;
    }
};
