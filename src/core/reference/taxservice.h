#pragma once

#include "reference/tax.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

class ApiClient;
class RecordStore;

// The business's taxes: read back from taxes_box when the service is built, replaced there by
// each download. A download starts when the service is built and each time the selling screen
// opens. Observable; notifications are deferred to right
// after the current step, since downloads start while a screen is being built.
class TaxService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool fetchAtConstruction = true;
        // Where the taxes are kept; without one they live in memory only.
        RecordStore *store = nullptr;
    };

    explicit TaxService(ApiClient &api, QObject *parent = nullptr);
    TaxService(ApiClient &api, Options options, QObject *parent = nullptr);

    QList<Tax> taxes() const { return m_taxes; }
    bool isLoading() const { return m_isLoading; }

    // Returns at once while a download runs. A failed download keeps the current taxes and
    // is not reported.
    QCoro::Task<void> fetchTaxes();

signals:
    void changed();

private:
    void notifyDeferred();
    void loadKept();
    void keep(const QList<Tax> &taxes);

    ApiClient &m_api;
    RecordStore *m_store = nullptr;
    QList<Tax> m_taxes;
    bool m_isLoading = false;
};
