#pragma once

#include "net/jsonfields.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>

// What the sync benchmarks share: the simulator as a process of their own, its admin calls,
// and the figures they print.
namespace bench {

// "RESULT <name> <value> <unit>", flushed.
void result(const char *name, double value, const char *unit);
// A line of /proc/self/status in MB ("VmHWM:" the peak resident size, "VmRSS:" the current).
double statusMb(const char *field);
// A new measure of the peak resident size, from what is resident now; freed heap kept by the
// allocator from the run before is given back first, so that it does not count.
void resetPeakRss();

struct SimProcess
{
    QProcess process;
    QString baseUrl;
    QNetworkAccessManager network;
    QByteArray adminKey;

    // Starts the simulator on a free port with these arguments besides the port and the key;
    // false when it did not say where it listens within `waitMs`.
    bool start(const QStringList &arguments, QByteArray key, int waitMs = 300000);
    // An admin call; the answer decoded (null when empty). Fails with an AppError.
    QCoro::Task<Json> admin(QByteArray verb, QString path, Json body = Json());
    // The simulator exits when its input closes.
    void stop();
};

} // namespace bench
