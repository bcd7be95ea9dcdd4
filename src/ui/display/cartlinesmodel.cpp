/*
 * Keeps the cart rows of the display and updates them by position from a new list. setLines
 * rewrites the differing rows that both lists share, then adds or removes the rest at the end, so
 * views hear about just those rows.
 */
#include "cartlinesmodel.h"

int CartLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant CartLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const CartLineView &line = m_lines.at(index.row());
    switch (role) {
    case NameRole:
        return line.name;
    case VariationRole:
        return line.variation;
    case HasVariationRole:
        return line.hasVariation;
    case QuantityTextRole:
        return line.quantityText;
    case SubtotalTextRole:
        return line.subtotalText;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLinesModel::roleNames() const
{
    return {{NameRole, "name"},
            {VariationRole, "variation"},
            {HasVariationRole, "hasVariation"},
            {QuantityTextRole, "quantityText"},
            {SubtotalTextRole, "subtotalText"}};
}

void CartLinesModel::setLines(QList<CartLineView> lines)
{
    // With five old rows and three new ones this is 3: rows 0 to 2 are compared, 3 and 4 removed.
    // Rows are not matched by content, so taking out the first line shifts the later ones and
    // reports those that differ.
    const int common = int(std::min(m_lines.size(), lines.size()));
    for (int row = 0; row < common; ++row) {
        if (m_lines[row] == lines[row])
            continue;
        m_lines[row] = std::move(lines[row]);
        emit dataChanged(index(row), index(row));
    }
    if (lines.size() > common) {
        // The last index is inclusive, hence the minus one.
        beginInsertRows({}, common, int(lines.size()) - 1);
        for (qsizetype row = common; row < lines.size(); ++row)
            m_lines.append(std::move(lines[row]));
        endInsertRows();
    } else if (m_lines.size() > common) {
        beginRemoveRows({}, common, int(m_lines.size()) - 1);
        m_lines.resize(common);
        endRemoveRows();
    }
}
