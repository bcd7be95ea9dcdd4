/*
 * Serves a list view from a vector of box keys: setKeys swaps the whole vector inside a model
 * reset, and data looks the sale up in the box each time a role is read. No sale is kept here, so
 * a row read again shows the sale as the box then holds it. Until setBox has been given a box,
 * data answers with empty values.
 */
#include "saleshistorymodel.h"

#include "common/formatting.h"
#include "sales/sale.h"
#include "store/box.h"

SalesHistoryModel::SalesHistoryModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void SalesHistoryModel::setMoneyFormat(const MoneyFormat &money)
{
    if (m_money == money)
        return;
    m_money = money;
    // An empty list has no last row to name, so nothing is emitted; of the roles, the total alone
    // uses the format.
    if (!m_keys.empty())
        emit dataChanged(index(0), index(int(m_keys.size()) - 1), {TotalTextRole});
}

void SalesHistoryModel::setKeys(std::vector<BoxKey> keys)
{
    // Compared before the move overwrites the old keys.
    const bool countChanges = keys.size() != m_keys.size();
    beginResetModel();
    m_keys = std::move(keys);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int SalesHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QString SalesHistoryModel::idText(const QString &localId)
{
    // An id under eight characters is kept whole and still gets the dots: "abc" gives "ID:
    // abc...".
    return QStringLiteral("ID: ") + localId.left(8) + QStringLiteral("...");
}

QString SalesHistoryModel::itemsText(const Sale &sale)
{
    // Counts lines, not quantities: one line of three pieces reads "1 item", no lines "0 items".
    return QString::number(sale.products.size()) + (sale.products.size() == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QVariant SalesHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_keys.size()) || !m_sales)
        return {};
    const Value *value = m_sales->getValue(m_keys[size_t(index.row())]);
    const Sale *sale = value ? value->recordAs<Sale>() : nullptr;
    if (!sale)
        return {};
    switch (role) {
    case LocalIdRole:
        return sale->localId;
    case TotalTextRole:
        return m_money(sale->finalTotal);
    case ItemsTextRole:
        return itemsText(*sale);
    case DateTextRole:
        return Format::dateTime(sale->transactionDate, Format::DatePattern::dayAndTime);
    case IdTextRole:
        return idText(sale->localId);
    case SyncedRole:
        return sale->isSynced;
    default:
        return {};
    }
}

QHash<int, QByteArray> SalesHistoryModel::roleNames() const
{
    return {{LocalIdRole, "localId"}, {TotalTextRole, "totalText"}, {ItemsTextRole, "itemsText"},
            {DateTextRole, "dateText"}, {IdTextRole, "idText"}, {SyncedRole, "synced"}};
}
