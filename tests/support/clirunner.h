#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

namespace test {

struct CliResult
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs brimtel-cli in a private home folder. The event loop keeps turning while it runs, so
// a back office served from the test process itself can answer it.
inline CliResult runCli(const QString &home, const QStringList &args, const QByteArray &stdinText = {},
                        int timeoutMs = 60000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRIMTEL_BIN_DIR "/brimtel-cli"), args);
    if (!p.waitForStarted())
        return {};
    p.write(stdinText);
    p.closeWriteChannel();
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace test
