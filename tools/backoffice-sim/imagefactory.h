#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace sim {

// Small generated PNG pictures for products, carousel slides and logos: a pattern and colours
// derived from the name, so each picture is stable and different from its neighbours.
class ImageFactory
{
public:
    QByteArray png(const QString &folder, const QString &name);

private:
    QHash<QString, QByteArray> m_cache;
};

} // namespace sim
