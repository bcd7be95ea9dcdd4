#pragma once

#include "store/box.h"
#include "store/recordadapter.h"

#include <QString>
#include <map>
#include <set>
#include <memory>

// The embedded record store: named boxes in one folder, sharing one record registry.
class RecordStore
{
public:
    // `files`: the file-system calls the boxes use (the system's when none; tests give their own).
    explicit RecordStore(QString directory, StoreFiles *files = nullptr);
    // A reader beside the terminal: every box is opened without its lock and without repair,
    // from the bytes its file holds at opening (a frame half appended by the writer is left
    // out, as the checksums tell), and refuses writes. A box with no file yet is empty.
    static std::unique_ptr<RecordStore> readOnly(QString directory);
    bool isReadOnly() const { return m_readOnly; }
    ~RecordStore();
    RecordStore(const RecordStore &) = delete;
    RecordStore &operator=(const RecordStore &) = delete;

    const QString &directory() const { return m_directory; }
    RecordRegistry &registry() { return m_registry; }
    const RecordRegistry &registry() const { return m_registry; }

    // Opens and loads the box (name is lower-cased), or returns it when it is already open.
    Box &openBox(const QString &name, std::optional<quint8> recordType = std::nullopt);
    // The open box; fails when the box was not opened.
    Box &box(const QString &name) const;
    bool isBoxOpen(const QString &name) const;
    void closeBox(const QString &name);
    void closeAll();

    // True the first time it is asked for a box: the repair of its damage was told.
    bool noteRecoveryTold(const QString &name) { return m_recoveriesTold.insert(name.toLower()).second; }

private:
    QString m_directory;
    StoreFiles *m_files;
    bool m_readOnly = false;
    RecordRegistry m_registry;
    std::map<QString, std::unique_ptr<Box>> m_boxes;
    std::set<QString> m_recoveriesTold;
};
