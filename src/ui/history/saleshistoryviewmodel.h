#pragma once

#include "receipts/receipttemplate.h"
#include "sales/sale.h"
#include "salesindex.h"
#include "saleshistorymodel.h"
#include "shell/screenviewmodel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

// The sales history: the stored sales filtered by their upload state and searched by local id
// or contact id, newest first; a sale's details, its void while it is not uploaded and its
// return once it is.
class SalesHistoryViewModel : public ScreenViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SalesHistoryModel *sales READ sales CONSTANT)
    // "all", "synced" or "unsynced".
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString allText READ allText NOTIFY countsChanged)
    Q_PROPERTY(QString syncedText READ syncedText NOTIFY countsChanged)
    Q_PROPERTY(QString unsyncedText READ unsyncedText NOTIFY countsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY listChanged)

public:
    explicit SalesHistoryViewModel(QObject *parent = nullptr);

    SalesHistoryModel *sales() { return &m_model; }
    QString filter() const;
    void setFilter(const QString &filter);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    QString allText() const;
    QString syncedText() const;
    QString unsyncedText() const;
    bool isEmpty() const { return m_model.rowCount() == 0; }

    Q_INVOKABLE void opened();
    // The details dialog's content: localId, dateText, totalText, statusText, serverIdText
    // (empty without one), synced, itemsTitle and items ({name, amountText, returnedText: "1
    // returned", empty while nothing of the line went back}), customerText, adjustments and
    // payments ({label, value}), paymentText.
    Q_INVOKABLE QVariantMap details(const QString &localId) const;
    // "Void Sale" in the details: true when the user may void (the confirmation follows).
    Q_INVOKABLE bool mayVoid();
    // "Return Items" in the details: with the permission, opens the return dialog for the sale.
    Q_INVOKABLE bool startReturn(const QString &localId);
    // The confirmation's "Void Sale".
    Q_INVOKABLE void voidSale(const QString &localId);
    // "Reprint" in the details: the sale's receipt again, as the printer setting lays it out.
    Q_INVOKABLE void reprint(const QString &localId);

    // The export dialog's first guess: {from, to} as YYYY-MM-DD, this month up to today.
    Q_INVOKABLE QVariantMap exportPeriod() const;
    // "Export": the accountant's four CSV files of the days from..to (YYYY-MM-DD, both
    // included) into <documents>/Exports/<from>_to_<to>; tells where, or why not. True when written.
    Q_INVOKABLE bool exportBooks(const QString &from, const QString &to);
    // Where exports go; tests point it elsewhere.
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }

signals:
    void filterChanged();
    void searchTextChanged();
    void countsChanged();
    void listChanged();

protected:
    AppServices::Services needs() const override
    {
        return AppServices::Store | AppServices::Auth | AppServices::Sales | AppServices::Business | AppServices::Receipts;
    }
    void attach(AppServices &services) override;

private:
    QCoro::Task<void> _voidSale(QString localId);
    QCoro::Task<void> _reprint(Sale sale);
    ReceiptParty partyOf(const Sale &sale) const;
    void refresh();
    std::optional<Sale> saleOf(const QString &localId) const;

    SalesHistoryModel m_model;
    QPointer<SalesIndex> m_index;
    SalesIndex::Filter m_filter = SalesIndex::Filter::All;
    QString m_searchText;
    // A sale's changes come key by key; one redraw serves them all.
    QTimer m_refreshTimer;
    QString m_exportFolder;
};
