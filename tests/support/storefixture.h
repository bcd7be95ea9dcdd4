#pragma once

#include "store/recordstore.h"
#include "store/storesetup.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A record store with its ten boxes open in a temporary folder. reopen() closes the store and
// opens the same folder again in a fresh RecordStore, as a restart would.
class StoreFixture
{
public:
    StoreFixture() { reopen(); }

    RecordStore &store() { return *m_store; }
    Box &box(const QString &name) { return m_store->box(name); }
    QString path() const { return m_dir.path(); }

    void reopen()
    {
        m_store.reset();
        m_store = std::make_unique<RecordStore>(m_dir.path());
        StoreSetup(*m_store).init();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RecordStore> m_store;
};
