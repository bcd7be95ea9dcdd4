#pragma once

#include "common/money.h"
#include "common/moneyformat.h"
#include "sales/salepayment.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// One payment being entered on the checkout. The method never changes once the line is made.
struct _PaymentLine
{
    QString method;
    double amount = 0;
    std::optional<QString> note;
    std::optional<QString> reference;
    std::optional<qint64> accountId;
    QString amountError; // why the typed amount was refused; the amount is then 0
};

// The checkout's payment cards. Edits of a field change the line without touching the text
// the cashier is typing; a new amount from "Fill Remaining" is announced with amountReset.
class PaymentLinesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        MethodRole = Qt::UserRole + 1,
        LabelRole,
        IconRole,
        AmountTextRole, // the amount as the field starts with it: two decimals, empty for 0
        ReferenceLabelRole, // "Cheque Number", "Transaction Reference", or empty
        ReferenceRole,
        NoteRole,
        AccountIdRole, // -1 when none is chosen
        IsBankTransferRole,
    };

    explicit PaymentLinesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<_PaymentLine> &lines() const { return m_lines; }
    Money totalPaid() const;
    // The first refusal of a typed amount, empty when every field reads.
    QString amountError() const;

    void append(const QString &method, double amount);
    void remove(int row);
    void setAmount(int row, double amount, bool announce);
    void setAmountError(int row, const QString &error);
    void setReference(int row, const QString &text);
    void setNote(int row, const QString &text);
    void setAccount(int row, std::optional<qint64> accountId);

    // The methods the chips offer, in order: "id", "label", "icon".
    static QVariantList methods();
    static QString labelOf(const QString &method); // a code outside the table reads "Cash"
    static QString iconOf(const QString &method);
    // The amount as its field shows it, in the business's marks, so it reads back as typed.
    QString amountText(double amount) const;
    void setMoneyFormat(const MoneyFormat &format) { m_format = format; }

    // One payment per line, in line order, amounts as entered (zero lines too).
    QList<SalePayment> payments() const;

signals:
    void countChanged();
    // The amount of a line was set for the cashier (not typed): its field shows `text`.
    void amountReset(int row, const QString &text);

private:
    QList<_PaymentLine> m_lines;
    MoneyFormat m_format;
};
