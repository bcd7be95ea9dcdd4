#pragma once

#include "reference/tax.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

class ApiClient;

// The business's taxes, held in memory only. A download starts when the service is built
// and each time the selling screen opens. Observable; notifications are deferred to right
// after the current step, since downloads start while a screen is being built.
class TaxService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        bool fetchAtConstruction = true;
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

    ApiClient &m_api;
    QList<Tax> m_taxes;
    bool m_isLoading = false;
};
