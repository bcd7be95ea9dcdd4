#pragma once

#include "common/moneyformat.h"
#include "store/boxkey.h"

#include <QAbstractListModel>
#include <QPointer>
#include <vector>

class Box;
struct Sale;

// The cards of the sales history: the keys of the sales to show, newest first. A card's texts
// are made from the stored sale only when the list asks for them, so a search over a hundred
// thousand sales costs the keys and nothing more.
class SalesHistoryModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { LocalIdRole = Qt::UserRole + 1, TotalTextRole, ItemsTextRole, DateTextRole, IdTextRole, SyncedRole };

    explicit SalesHistoryModel(QObject *parent = nullptr);

    void setBox(Box *sales) { m_sales = sales; }
    void setMoneyFormat(const MoneyFormat &money);
    void setKeys(std::vector<BoxKey> keys);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The card's texts, as the list shows them.
    static QString idText(const QString &localId);
    static QString itemsText(const Sale &sale);

signals:
    void countChanged();

private:
    QPointer<Box> m_sales;
    std::vector<BoxKey> m_keys;
    MoneyFormat m_money;
};
