/*
 * Opens the boxes at start-up from the single list that storedBoxes() gives, empties a fixed set
 * of them on request, and turns repaired damage into sentences for the cashier. The name and type
 * lookups walk that same list, so they agree with what init opens. The notices read the reports
 * left by opening, so they have something to say only after init.
 */
#include "store/storesetup.h"

#include "store/recordstore.h"

void StoreSetup::init()
{
    // The adapters go in first, since boxes are opened by record type.
    registerRecordAdapters(m_store.registry());
    for (const StoredBox &box : storedBoxes())
        m_store.openBox(box.name, box.recordType);
}

void StoreSetup::clearAllBoxes()
{
    m_store.box(BoxNames::products).clear();
    // Page validators describe the products cleared above; left behind, they would vouch for a
    // catalogue no longer held.
    m_store.box(BoxNames::cataloguePages).clear();
    m_store.box(BoxNames::taxes).clear();
    m_store.box(BoxNames::sales).clear();
    m_store.box(BoxNames::saleReturns).clear();
    m_store.box(BoxNames::voidedSales).clear();
    m_store.box(BoxNames::customers).clear();
}

QStringList StoreSetup::boxNames()
{
    QStringList names;
    for (const StoredBox &box : storedBoxes())
        names.append(box.name);
    return names;
}

std::optional<quint8> StoreSetup::recordTypeOf(const QString &boxName)
{
    // Only the argument is lowered, so "Sales_Box" finds "sales_box" as long as listed names are
    // lower case.
    const QString name = boxName.toLower();
    for (const StoredBox &box : storedBoxes()) {
        if (box.name == name)
            return box.recordType;
    }
    return std::nullopt;
}

QStringList StoreSetup::takeRecoveryNotices()
{
    QStringList notices;
    for (const QString &name : boxNames()) {
        if (!m_store.isBoxOpen(name))
            continue;
        Box &box = m_store.box(name);
        const Box::OpenReport &r = box.openReport();
        // noteRecoveryTold comes last: short-circuiting keeps it from being called for boxes with
        // nothing to tell.
        if (r.tailSavedTo.isEmpty() || r.recoveredFrames == 0 || !m_store.noteRecoveryTold(name))
            continue;
        // "sales_box" is "the sales file"; its entries are sales, other boxes' are entries.
        QString file = name;
        // "sale_returns_box" becomes "sale returns".
        file.remove(QStringLiteral("_box")).replace(u'_', u' ');
        const QString what = name == BoxNames::sales ? QStringLiteral("sales") : QStringLiteral("entries");
        notices.append(QStringLiteral("Recovered %1 %2 after damage in the %3 file; %4 could not be read")
                           .arg(r.recoveredKeys)
                           .arg(what, file)
                           .arg(r.lostFrames));
    }
    return notices;
}
