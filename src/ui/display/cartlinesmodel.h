#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One cart line as the display draws it.
struct CartLineView
{
    QString name;
    QString variation;
    bool hasVariation = false;
    QString quantityText;
    QString subtotalText;

    bool operator==(const CartLineView &) const = default;
};

// The cart lines of the display. A new snapshot usually differs from the last in one line, so
// only the rows that changed are reported: the screen redraws those and not the whole list.
class CartLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by CustomerDisplayModel")

public:
    enum Role { NameRole = Qt::UserRole + 1, VariationRole, HasVariationRole, QuantityTextRole, SubtotalTextRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLines(QList<CartLineView> lines);
    const QList<CartLineView> &lines() const { return m_lines; }

private:
    QList<CartLineView> m_lines;
};
