#pragma once

#include "customers/contact.h"

#include <QList>
#include <QObject>

// The customer list the cart chooses from: implemented by CustomerService, faked in tests.
class CustomerSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<Contact> customers() const = 0;

signals:
    void changed();
    // A customer added offline is now known to the server under `contact` (emitted before
    // the changed() that follows).
    void contactReplaced(qint64 temporaryId, const Contact &contact);
};
