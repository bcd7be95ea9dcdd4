/*
 * Keeps the payment lines of the checkout in one list and serves them to QML by role, with the
 * method table above the class supplying labels and icons. Adding and removing rows follows the
 * model's begin/end protocol, while most field edits write into the line silently. totalPaid(),
 * amountError() and payments() work from the lines at each call, so a caller asks again after an
 * edit.
 */
#include "paymentlinesmodel.h"


namespace {

struct Method
{
    const char *id;
    const char *label;
    const char *icon;
};

// Order matters twice: methods() offers the entries in this order, and the first one is the
// fallback of methodOf().
constexpr Method kMethods[] = {
    {"cash", "Cash", "cash"},
    {"card", "Card", "credit-card"},
    {"bank_transfer", "Bank Transfer", "bank"},
    {"cheque", "Cheque", "document"},
    {"other", "Other", "more"},
};

// Matches the id exactly, case included, so "Card" finds nothing and gets the cash entry. The
// reference points into the static table and stays valid.
const Method &methodOf(const QString &id)
{
    for (const Method &m : kMethods)
        if (id == QLatin1String(m.id))
            return m;
    return kMethods[0];
}

} // namespace

PaymentLinesModel::PaymentLinesModel(QObject *parent) : QAbstractListModel(parent) {}

int PaymentLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a row has no children of its own.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant PaymentLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const _PaymentLine &line = m_lines.at(index.row());
    switch (role) {
    case MethodRole:
        return line.method;
    case LabelRole:
        return labelOf(line.method);
    case IconRole:
        return iconOf(line.method);
    case AmountTextRole:
        return amountText(line.amount);
    // Compares the line's raw code instead of going through the table, so an unknown code gets no
    // reference field even though its label reads "Cash".
    case ReferenceLabelRole:
        if (line.method == QLatin1String("cheque"))
            return QStringLiteral("Cheque Number");
        if (line.method == QLatin1String("bank_transfer"))
            return QStringLiteral("Transaction Reference");
        return QString();
    case ReferenceRole:
        return line.reference.value_or(QString());
    case NoteRole:
        return line.note.value_or(QString());
    case AccountIdRole:
        return line.accountId ? *line.accountId : qint64(-1);
    case IsBankTransferRole:
        return line.method == QLatin1String("bank_transfer");
    default:
        return {};
    }
}

QHash<int, QByteArray> PaymentLinesModel::roleNames() const
{
    return {
        {MethodRole, "method"},
        {LabelRole, "label"},
        {IconRole, "iconName"},
        {AmountTextRole, "amountText"},
        {ReferenceLabelRole, "referenceLabel"},
        {ReferenceRole, "reference"},
        {NoteRole, "note"},
        {AccountIdRole, "accountId"},
        {IsBankTransferRole, "isBankTransfer"},
    };
}

// Each amount becomes Money before it is added, so the sum is not made in doubles. A refused line
// holds 0 and adds nothing.
Money PaymentLinesModel::totalPaid() const
{
    Money paid;
    for (const _PaymentLine &line : m_lines)
        paid += Money::fromReal(line.amount);
    return paid;
}

QString PaymentLinesModel::amountError() const
{
    for (const _PaymentLine &line : m_lines)
        if (!line.amountError.isEmpty())
            return line.amountError;
    return QString();
}

void PaymentLinesModel::append(const QString &method, double amount)
{
    const int row = int(m_lines.size());
    // The new row's index is the old size, and views must hear of it before the list grows.
    beginInsertRows({}, row, row);
    // The values follow the field order of _PaymentLine: note, reference and account start unset.
    m_lines.append(_PaymentLine{method, amount, std::nullopt, std::nullopt, std::nullopt, {}});
    endInsertRows();
    emit countChanged();
}

void PaymentLinesModel::remove(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

// A new amount also lifts an earlier refusal of the line. No dataChanged goes out; only `announce`
// makes the field's text change.
void PaymentLinesModel::setAmount(int row, double amount, bool announce)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row].amount = amount;
    m_lines[row].amountError.clear();
    if (announce)
        emit amountReset(row, amountText(amount));
}

void PaymentLinesModel::setAmountError(int row, const QString &error)
{
    if (row < 0 || row >= m_lines.size())
        return;
    // Drops the last good amount: if a line of 50 gets an unreadable text, totalPaid() counts 0
    // for it, not 50.
    m_lines[row].amount = 0;
    m_lines[row].amountError = error;
}

// Once called, the reference is set even if the text is empty; data() shows both cases alike, but
// payments() passes the difference on.
void PaymentLinesModel::setReference(int row, const QString &text)
{
    if (row >= 0 && row < m_lines.size())
        m_lines[row].reference = text;
}

void PaymentLinesModel::setNote(int row, const QString &text)
{
    if (row >= 0 && row < m_lines.size())
        m_lines[row].note = text;
}

void PaymentLinesModel::setAccount(int row, std::optional<qint64> accountId)
{
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines[row].accountId = accountId;
    const QModelIndex at = index(row);
    // Unlike the text fields, the account is reported to the view, and only its own role, so the
    // other fields are not refreshed.
    emit dataChanged(at, at, {AccountIdRole});
}

QVariantList PaymentLinesModel::methods()
{
    QVariantList out;
    for (const Method &m : kMethods)
        out.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(m.id)},
                               {QStringLiteral("label"), QString::fromLatin1(m.label)},
                               {QStringLiteral("icon"), QString::fromLatin1(m.icon)}});
    return out;
}

QString PaymentLinesModel::labelOf(const QString &method)
{
    return QString::fromLatin1(methodOf(method).label);
}

QString PaymentLinesModel::iconOf(const QString &method)
{
    return QString::fromLatin1(methodOf(method).icon);
}

QString PaymentLinesModel::amountText(double amount) const
{
    // The test is made on the amount as Money, so one that converts to zero, or is negative,
    // leaves the field empty.
    return Money::fromReal(amount).isPositive() ? m_format.number(amount) : QString();
}

QList<SalePayment> PaymentLinesModel::payments() const
{
    QList<SalePayment> out;
    out.reserve(m_lines.size());
    for (const _PaymentLine &line : m_lines)
        out.append(SalePayment{line.method, line.amount, line.note, line.reference, line.accountId});
    return out;
}
