#pragma once

#include "reference/refitem.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

class ApiClient;
class NetworkChecker;
class RecordStore;

// The four reference lists the cart and checkout choose from (price groups, types of service,
// service staff, commission agents), downloaded by the sync loop and cached in
// reference_data_box as JSON text, one entry per list. Observable.
class ReferenceDataService : public QObject
{
    Q_OBJECT
public:
    static inline const QString kPriceGroupsKey = QStringLiteral("ref_price_groups");
    static inline const QString kTypesOfServiceKey = QStringLiteral("ref_types_of_service");
    static inline const QString kServiceStaffKey = QStringLiteral("ref_service_staff");
    static inline const QString kCommissionAgentsKey = QStringLiteral("ref_commission_agents");

    ReferenceDataService(ApiClient &api, RecordStore &store, NetworkChecker &network, QObject *parent = nullptr);

    QList<RefItem> priceGroups() const { return m_priceGroups; }
    QList<RefItem> typesOfService() const { return m_typesOfService; }
    QList<RefItem> serviceStaff() const { return m_serviceStaff; }
    QList<RefItem> commissionAgents() const { return m_commissionAgents; }

    // Loads the four cached lists (an unreadable cache gives an empty list), then notifies.
    void init();
    // Offline: nothing. Otherwise downloads the four lists at once and notifies once when all
    // have finished; a list whose download fails keeps its contents and its cache.
    QCoro::Task<void> fetchAll();

signals:
    void changed();

private:
    using ListMember = QList<RefItem> ReferenceDataService::*;

    QCoro::Task<void> _fetchList(QString key, QString path, ListMember list);
    void _saveCache(const QString &key, const QList<RefItem> &list);
    QList<RefItem> _loadCache(const QString &key) const;

    ApiClient &m_api;
    RecordStore &m_store;
    NetworkChecker &m_network;
    QList<RefItem> m_priceGroups;
    QList<RefItem> m_typesOfService;
    QList<RefItem> m_serviceStaff;
    QList<RefItem> m_commissionAgents;
};
