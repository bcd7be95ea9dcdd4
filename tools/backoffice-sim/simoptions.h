#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace sim {

// The command line of brimtel-backoffice-sim.
struct SimOptions
{
    quint16 port = 0;
    QString dataFile;
    QString tlsCert;
    QString tlsKey;
    std::optional<qint64> tokenTtl;
    QString adminKey;
    int products = 0;
    int variableProducts = -1;
    std::optional<int> defaultPerPage;
    QString businessShape;
    QString sellLookup;
    bool dumpDemoData = false;
    bool exitOnStdinClose = false;
    bool verbose = false;

    // Parses the arguments; on a mistake returns none and sets `error`.
    static std::optional<SimOptions> parse(const QStringList &arguments, QString *error);
};

} // namespace sim
