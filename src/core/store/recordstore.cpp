/*
 * Keeps the open boxes in a map under their lower-cased names, so "Sales" and "sales" reach one
 * Box. openBox fills the map, and box only looks a name up, so opening comes first. Closing erases
 * the entry and destroys the Box, which ends references handed out earlier.
 */
#include "store/recordstore.h"

#include "common/apperror.h"

RecordStore::RecordStore(QString directory, StoreFiles *files) : m_directory(std::move(directory)), m_files(files) {}

std::unique_ptr<RecordStore> RecordStore::readOnly(QString directory)
{
    auto store = std::make_unique<RecordStore>(std::move(directory));
    store->m_readOnly = true;
    return store;
}

RecordStore::~RecordStore()
{
    closeAll();
}

Box &RecordStore::openBox(const QString &name, std::optional<quint8> recordType)
{
    const QString key = name.toLower();
    // For a box already open, `recordType` is not looked at again.
    auto it = m_boxes.find(key);
    if (it != m_boxes.end())
        return *it->second;
    Box::Options options;
    options.files = m_files;
    options.readOnly = m_readOnly;
    options.missingIsEmpty = m_readOnly;
    auto box = Box::open(m_directory, key, &m_registry, recordType, options);
    // Entered only after Box::open returns: an open that throws leaves no entry, and a later call
    // tries again.
    return *m_boxes.emplace(key, std::move(box)).first->second;
}

Box &RecordStore::box(const QString &name) const
{
    auto it = m_boxes.find(name.toLower());
    if (it == m_boxes.end())
        throw AppError(QStringLiteral("Box not found. Did you forget to call openBox()? (%1)").arg(name));
    return *it->second;
}

bool RecordStore::isBoxOpen(const QString &name) const
{
    return m_boxes.count(name.toLower()) != 0;
}

void RecordStore::closeBox(const QString &name)
{
    auto it = m_boxes.find(name.toLower());
    if (it != m_boxes.end()) {
        it->second->close();
        m_boxes.erase(it);
    }
}

void RecordStore::closeAll()
{
    for (auto &[name, box] : m_boxes)
        box->close();
    m_boxes.clear();
}
