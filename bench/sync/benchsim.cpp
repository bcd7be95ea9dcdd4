/*
 * Runs the simulator as a child process and takes the figures a benchmark prints.
 * SimProcess::start has to succeed before admin is used, since it sets the key and the base
 * address that requests are built from; stop then ends the child. The memory helpers read and
 * reset the calling process through /proc/self, so the simulator's own memory stays out of the
 * figures.
 */
#include "bench/sync/benchsim.h"

#include "common/apperror.h"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QNetworkReply>
#include <cstdio>
#include <malloc.h>

namespace bench {

void result(const char *name, double value, const char *unit)
{
    std::printf("RESULT %s %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives sizes in kB: "VmHWM:   204800 kB" without the field name and padding
        // starts with 204800, which makes 200 MB.
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void resetPeakRss()
{
    ::malloc_trim(0);
    // Writing 5 sets VmHWM back to the current resident size, so the trim has to come first.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

bool SimProcess::start(const QStringList &arguments, QByteArray key, int waitMs)
{
    adminKey = std::move(key);
    process.setProgram(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-backoffice-sim"));
    process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--admin-key"),
                                     QString::fromLatin1(adminKey), QStringLiteral("--exit-on-stdin-close")}
                         + arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted())
        return false;
    QByteArray line;
    // The line can arrive in pieces; waitMs limits each wait for more output, not their sum.
    while (!line.contains('\n')) {
        if (!process.waitForReadyRead(waitMs))
            return false;
        line += process.readAllStandardOutput();
    }
    if (!line.startsWith("LISTENING "))
        return false;
    // The prefix is ten characters long, so "LISTENING 40123" gives port 40123.
    baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(line.mid(10).trimmed().toInt());
    return true;
}

QCoro::Task<Json> SimProcess::admin(QByteArray verb, QString path, Json body)
{
    QNetworkRequest request(QUrl(baseUrl + path));
    request.setRawHeader("X-Admin-Key", adminKey);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray bytes = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, bytes));
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError)
        throw AppError(QStringLiteral("%1 %2 failed: %3").arg(QString::fromLatin1(verb), path, reply->errorString()));
    const QByteArray answer = reply->readAll();
    // With exceptions off, malformed JSON comes back as a discarded value instead of throwing.
    co_return answer.isEmpty() ? Json() : Json::parse(answer.constBegin(), answer.constEnd(), nullptr, false);
}

void SimProcess::stop()
{
    process.closeWriteChannel();
    process.waitForFinished(10000);
}

} // namespace bench
