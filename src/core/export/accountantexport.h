#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

class Box;
class RecordStore;

// The period's sales, their lines and payments, and the expenses, as four CSV files for the
// shop's accountant, from the local store only. UTF-8, a header row, one row per record,
// ISO 8601 dates, amounts with a decimal point and no grouping, and ids that join the files
// (sale_id in sales.csv, sale_lines.csv and payments.csv).
class AccountantExport
{
public:
    struct Files
    {
        QByteArray sales;
        QByteArray saleLines;
        QByteArray payments;
        QByteArray expenses;
        int saleCount = 0;
        int lineCount = 0;
        int paymentCount = 0;
        int expenseCount = 0;
    };

    static QString salesFile() { return QStringLiteral("sales.csv"); }
    static QString saleLinesFile() { return QStringLiteral("sale_lines.csv"); }
    static QString paymentsFile() { return QStringLiteral("payments.csv"); }
    static QString expensesFile() { return QStringLiteral("expenses.csv"); }

    // Sales and expenses dated from `from` to `to`, both days included (local time), oldest
    // first. `customers` names the buyers; it may be null.
    static Files build(const Box &sales, const Box *customers, const Box &expenses, QDate from, QDate to);

    // Builds from the store's boxes and writes the four files into `folder` (made when missing),
    // each replaced whole or not at all. Returns the paths written; throws AppError on failure.
    static QStringList write(const RecordStore &store, QDate from, QDate to, const QString &folder);

    // A text field as CSV writes it: quoted when it holds a comma, a quote or a line break,
    // quotes doubled.
    static void appendField(QByteArray &row, const QString &text);
};
