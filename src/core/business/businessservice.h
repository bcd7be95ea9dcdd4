#pragma once

#include "business/businessdetailssource.h"

#include <QCoro/QCoroTask>

class ApiClient;
class LocalDataOwner;
class StorageService;

// Knows which business the terminal works for: its details and locations, restored from the
// stored login at start and downloaded again at login, at a start with a stored login and at
// the initial sync. A download naming another business than the one held purges local data.
class BusinessService : public BusinessDetailsSource
{
    Q_OBJECT
public:
    BusinessService(ApiClient &api, StorageService &storage, LocalDataOwner &purge, QObject *parent = nullptr);

    std::optional<BusinessDetails> details() const override { return m_details; }
    QList<BusinessLocation> locations() const override { return m_locations; }

    // Restores the stored details and locations; undecodable texts are logged and skipped.
    void init();
    // Downloads the details, then the locations. A failure reaches the caller only while no
    // details are held; otherwise it is logged and swallowed.
    QCoro::Task<void> fetchBusinessDetails();
    // Downloads the locations; failures are logged and keep the current list.
    QCoro::Task<void> fetchBusinessLocations();

private:
    QCoro::Task<void> confirmRestored(std::optional<qint64> businessId);

    ApiClient &m_api;
    StorageService &m_storage;
    LocalDataOwner &m_purge;
    std::optional<BusinessDetails> m_details;
    QList<BusinessLocation> m_locations;
};
