#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class RecordRegistry;
class RecordStore;

namespace BoxNames {
inline const QString products = QStringLiteral("products_box");
inline const QString sales = QStringLiteral("sales_box");
inline const QString customers = QStringLiteral("customers_box");
inline const QString cashRegisters = QStringLiteral("cash_registers_box");
inline const QString paymentAccounts = QStringLiteral("payment_accounts_box");
inline const QString suspendedSales = QStringLiteral("suspended_sales_box");
inline const QString quotations = QStringLiteral("quotations_box");
inline const QString expenseCategories = QStringLiteral("expense_categories_box");
inline const QString expenses = QStringLiteral("expenses_box");
inline const QString referenceData = QStringLiteral("reference_data_box");
// The business's taxes as last downloaded, so an offline start offers them.
inline const QString taxes = QStringLiteral("taxes_box");
// The returns the server accepted, keyed by their localId.
inline const QString saleReturns = QStringLiteral("sale_returns_box");
inline const QString voidedSales = QStringLiteral("voided_sales_box");
// What the terminal knows of the pages of the catalogue it holds (validators, digests).
inline const QString cataloguePages = QStringLiteral("catalogue_pages_box");
}

// One box the program keeps and the record type it holds (none for boxes of JSON texts).
struct StoredBox
{
    QString name;
    std::optional<quint8> recordType;
};

// The program's boxes in the order init opens them, and the registration of its record types
// (ids already registered are skipped). Both are defined with the list of stored records
// (records/storedrecords.cpp): the store itself names no record type.
const QList<StoredBox> &storedBoxes();
void registerRecordAdapters(RecordRegistry &registry);

// Prepares the record store at start-up and empties the boxes tied to a login.
class StoreSetup
{
public:
    explicit StoreSetup(RecordStore &store) : m_store(store) {}

    // Registers the record types and opens the boxes, in order. Fails when a box cannot
    // be opened (locked, undecodable, unreadable folder).
    void init();

    // Empties products_box, sales_box (with the returns of its sales) and customers_box, in this
    // order: every sale, uploaded or not. Only the confirmed cache reset may call this directly.
    void clearAllBoxes();

    // The boxes in the order init opens them.
    static QStringList boxNames();
    // The record type a box is opened with by init; none for the boxes of JSON texts and for
    // names that are not among them.
    static std::optional<quint8> recordTypeOf(const QString &boxName);

    // What the cashier is told of boxes whose damage opening repaired, once per opening:
    // "Recovered 19 sales after damage in the sales file; 1 could not be read". Empty after the
    // first call, and when nothing was damaged.
    QStringList takeRecoveryNotices();

    RecordStore &store() const { return m_store; }

private:
    RecordStore &m_store;
};
