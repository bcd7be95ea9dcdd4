#include "common/logfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The diagnostic log's file: lines with their time, moved aside at the size limit so the files
// together stay small, across restarts, and a file that cannot be written costs nothing.
class TestLogFile : public QObject
{
    Q_OBJECT

    static QStringList linesOf(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    // The text after the time stamp.
    static QStringList messagesOf(const QString &path)
    {
        QStringList messages;
        for (const QString &line : linesOf(path))
            messages.append(line.section(u' ', 1));
        return messages;
    }

private slots:
    void linesCarryTheirTimeInAFolderMadeForThem()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/Brimtel/brimtel-pos.log"));
        LogFile log(path);
        log.write(QStringLiteral("SyncService: Sync failed: offline"));
        log.write(QStringLiteral("Screen: Dashboard"));
        const QStringList lines = linesOf(path);
        QCOMPARE(lines.size(), 2);
        static const QRegularExpression stamp(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} )"));
        QVERIFY2(stamp.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QCOMPARE(messagesOf(path), (QStringList{"SyncService: Sync failed: offline", "Screen: Dashboard"}));
    }

    // Written far past the limit: only the newest lines stay, each file within the limit, no
    // line cut in two and none lost between the files that are kept.
    void rotatesWithinTheLimit_data()
    {
        QTest::addColumn<int>("keptFiles");
        QTest::newRow("two kept") << 2;
        QTest::newRow("one kept") << 1;
        QTest::newRow("none kept") << 0;
    }
    void rotatesWithinTheLimit()
    {
        QFETCH(int, keptFiles);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pos.log"));
        const qint64 limit = 400;
        LogFile log(path, {.maxBytes = limit, .keptFiles = keptFiles});
        const int written = 200;
        for (int i = 0; i < written; ++i)
            log.write(QStringLiteral("line %1").arg(i, 3, 10, QLatin1Char('0')));

        QStringList files{path};
        for (int i = 1; i <= keptFiles; ++i)
            files.prepend(path + u'.' + QString::number(i));
        QStringList kept;
        for (const QString &file : files) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            QVERIFY(QFileInfo(file).size() <= limit);
            kept += messagesOf(file);
        }
        QVERIFY(!QFile::exists(path + u'.' + QString::number(keptFiles + 1)));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), keptFiles + 1);
        // The kept lines are the last ones written, in order and whole.
        QVERIFY(kept.size() >= (keptFiles + 1) * 5);
        for (qsizetype i = 0; i < kept.size(); ++i)
            QCOMPARE(kept[i], QStringLiteral("line %1").arg(written - kept.size() + i, 3, 10, QLatin1Char('0')));
    }

    void aRestartKeepsTheLimit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pos.log"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(390, 'x') + '\n');
        }
        LogFile log(path, {.maxBytes = 400, .keptFiles = 1});
        log.write(QStringLiteral("after the restart"));
        QCOMPARE(messagesOf(path), QStringList{"after the restart"});
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), 391);
    }

    void aFileThatCannotBeWrittenIsSkipped()
    {
        QTemporaryDir dir;
        // A plain file where the folder should be.
        QFile blocker(dir.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogFile log(dir.filePath(QStringLiteral("data/pos.log")));
        log.write(QStringLiteral("lost"));
        log.write(QStringLiteral("lost too"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("data/pos.log"))));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestLogFile)
#include "tst_logfile.moc"
