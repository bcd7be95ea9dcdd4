#pragma once

#include "settings/secretstore.h"

// SecretStore over QtKeychain (Secret Service on Linux, Keychain on macOS, Credential Manager
// on Windows). Entries are filed under one service name.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Brimtel Desktop POS"));
    QCoro::Task<void> writeSecret(QString key, QString value) override;
    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<void> deleteSecret(QString key) override;

private:
    QString m_service;
};
