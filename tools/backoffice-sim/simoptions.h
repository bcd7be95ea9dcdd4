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
    qint64 idOffset = 0; // --id-offset N
    QString businessShape;
    QString sellLookup;
    std::optional<bool> validators;        // --validators on|off
    std::optional<bool> gzip;              // --gzip on|off
    std::optional<bool> stockFollowsSales; // --stock-follows-sales on|off
    bool dumpDemoData = false;
    bool exitOnStdinClose = false;
    bool verbose = false;

    // Parses the arguments; on a mistake returns none and sets `error`. For --help and
    // --version it returns none with the text to print in `error` (see isInfoRequest).
    static std::optional<SimOptions> parse(const QStringList &arguments, QString *error);
    // Whether the arguments ask for the help or the version, which are printed, not refused.
    static bool isInfoRequest(const QStringList &arguments);
};

} // namespace sim
