#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The operating system's per-user credential store. Failures are AppErrors; callers decide
// whether a failure matters.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<void> writeSecret(QString key, QString value) = 0;
    virtual QCoro::Task<std::optional<QString>> readSecret(QString key) = 0; // none when absent
    virtual QCoro::Task<void> deleteSecret(QString key) = 0;                  // absent is fine
};
