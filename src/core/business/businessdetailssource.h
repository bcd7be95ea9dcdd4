#pragma once

#include "business/businessdetails.h"
#include "business/businesslocation.h"

#include <QList>
#include <QObject>
#include <optional>

// What the cart, the receipts and the uploads read of the business: implemented by
// BusinessService, faked in tests.
class BusinessDetailsSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<BusinessDetails> details() const = 0;
    virtual QList<BusinessLocation> locations() const = 0;

signals:
    void changed();
};
