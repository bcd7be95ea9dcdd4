#pragma once

#include "inventorymodel.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>

class Box;

// The inventory screen: the stored catalogue as a searchable grid, refreshed from the server
// on request. It changes nothing itself; it follows products_box.
class InventoryViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(InventoryModel *products READ products CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY countsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY countsChanged)
    // The catalogue itself is empty: the empty view offers a download.
    Q_PROPERTY(bool showSyncButton READ showSyncButton NOTIFY countsChanged)

public:
    explicit InventoryViewModel(QObject *parent = nullptr);

    InventoryModel *products() { return &m_model; }
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool busy() const { return m_busy; }
    bool isEmpty() const { return m_model.rowCount() == 0; }
    QString emptyText() const;
    bool showSyncButton() const { return m_model.totalCount() == 0; }

    Q_INVOKABLE void opened();
    // The refresh button and "Sync from server".
    Q_INVOKABLE void refresh();

signals:
    void searchTextChanged();
    void busyChanged();
    void countsChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Api | AppServices::Business | AppServices::LocalProducts | AppServices::Store
            | AppServices::Sync | AppServices::Network;
    }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _refreshInventory();
    void reload();
    void readCurrency();
    void setBusy(bool busy);

    InventoryModel m_model;
    QString m_searchText;
    bool m_busy = false;
    QPointer<Box> m_productsBox;
    // Changes arrive key by key (a sale lowers several stocks); one reload serves them all.
    QTimer m_reloadTimer;
};
