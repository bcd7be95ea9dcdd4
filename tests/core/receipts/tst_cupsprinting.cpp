/*
 * Runs the receipt services against a live CUPS scheduler and checks what lands in its queue.
 * initTestCase writes the daemon's configuration, starts it, points this process at its socket and
 * creates a paused printer, or skips the whole class where the tools are absent. The tests then
 * print through the dialog or quick-print service, list the queue with jobs() and compare the
 * spooled bytes with the saved PDF. They share that one queue and run in declaration order, so the
 * exact job counts depend on what earlier tests left there.
 */
#include "printing/dialogprintservice.h"
#include "receipts/printerqueue.h"
#include "receipts/quickprintservice.h"
#include "receipts/receiptservice.h"
#include "registers/cashdrawer.h"
#include "support/fakeprintservice.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "receiptfixtures.h"
#include "support/coro.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cups/cups.h>

// The real print dialog in front of a CUPS daemon of the test's own (private configuration,
// spool and socket in a temporary folder). The queue is a cups-pdf printer kept paused, so a
// submitted job waits in the queue where the test can read its title, and nothing is written
// outside the temporary folder.
class TestCupsPrinting : public QObject
{
    Q_OBJECT

    static constexpr const char *kQueue = "brimtel-test";
    // The short /tmp template keeps the socket path below the limit of about a hundred bytes on
    // UNIX socket names. The folder is declared before the process, so it is destroyed, and its
    // files removed, after the process object.
    QTemporaryDir m_dir{QStringLiteral("/tmp/brimtel-cups-XXXXXX")};
    QProcess m_cupsd;

    // Looks only in the three folders given, not in PATH, because the sbin folders are often
    // missing from a user's PATH. Returns an empty string when nothing is found, which
    // initTestCase turns into a skip.
    static QString tool(const QString &name)
    {
        return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                                     QStringLiteral("/usr/local/sbin")});
    }

    // A program that cannot start, runs over 15 seconds or exits with a non-zero code gives false,
    // with its error output in the test log to explain the failing QVERIFY.
    bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(tool(program), args);
        if (!p.waitForFinished(15000) || p.exitCode() != 0) {
            qWarning().noquote() << program << args << p.readAllStandardError();
            return false;
        }
        return true;
    }

    // The parent folder must exist already, as open() does not create it. An empty text counts as
    // a failure, since zero bytes written is not above 0.
    bool writeFile(const QString &name, const QString &text)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
    }

    struct Job
    {
        int id;
        QString title;
        ipp_jstate_t state;
    };
    // Jobs of the test queue, in every state.
    static QList<Job> jobs()
    {
        cups_job_t *list = nullptr;
        // The 0 asks for the jobs of every user, not just the caller's. A failed query returns -1,
        // which runs the loop zero times and gives the same empty list as an idle queue.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, kQueue, 0, CUPS_WHICHJOBS_ALL);
        QList<Job> out;
        for (int i = 0; i < n; ++i)
            out.append({list[i].id, QString::fromUtf8(list[i].title), list[i].state});
        cupsFreeJobs(n, list);
        return out;
    }

    // Closes the print dialog once it is on screen, as a user pressing Print or Cancel would.
    static void answerDialog(bool print)
    {
        // Has to be armed before the print call: the dialog is opened while that call is being
        // awaited, so a timer running in the event loop has to reach it. It goes on polling every
        // 20 ms until a visible dialog turns up.
        auto *timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, print] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QPrintDialog *>(w);
                if (dialog && dialog->isVisible()) {
                    // Stopped before the dialog is answered, so a further tick cannot answer it
                    // twice while accept() is still at work.
                    timer->stop();
                    timer->deleteLater();
                    print ? dialog->accept() : dialog->reject();
                    return;
                }
            }
        });
        timer->start(20);
    }

private slots:
    void initTestCase()
    {
        if (tool(QStringLiteral("cupsd")).isEmpty() || tool(QStringLiteral("lpadmin")).isEmpty())
            QSKIP("cupsd or lpadmin is not installed (packages cups, cups-client)");
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (!QFile::exists(ppd))
            QSKIP("the cups-pdf driver is not installed (package printer-driver-cups-pdf)");

        const QString base = m_dir.path();
        for (const char *sub : {"conf", "spool", "cache", "state", "tmp", "log", "home"})
            QVERIFY(QDir(base).mkpath(QString::fromLatin1(sub)));
        const QString socket = base + QStringLiteral("/cups.sock");
        QVERIFY(writeFile(QStringLiteral("conf/cups-files.conf"),
                          QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                         "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                         "Printcap %1/state/printcap\nServerBin /usr/lib/cups\n"
                                         "DataDir /usr/share/cups\n")
                              .arg(base)));
        QVERIFY(writeFile(QStringLiteral("conf/cupsd.conf"),
                          QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                         "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                         "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                         "  </Limit>\n</Policy>\n")
                              .arg(socket)));

        // Every CUPS client of this process (the dialog, the submission, lpadmin) talks to it;
        // a home of its own keeps the user's printer options out.
        qputenv("CUPS_SERVER", socket.toUtf8());
        qputenv("HOME", (base + QStringLiteral("/home")).toUtf8());

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // Started after the environment is set, because a child takes its environment at launch.
        // The -f keeps cupsd in the foreground; if it detached, m_cupsd would report it as
        // finished and the wait below would stop early.
        m_cupsd.start(tool(QStringLiteral("cupsd")), {QStringLiteral("-f"), QStringLiteral("-c"), base + QStringLiteral("/conf/cupsd.conf"),
                                                      QStringLiteral("-s"), base + QStringLiteral("/conf/cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000))
            QSKIP("cupsd could not be started");
        (void)QTest::qWaitFor([&] { return QFile::exists(socket) || m_cupsd.state() != QProcess::Running; }, 10000);
        // The wait ends on the socket or on the daemon's exit, so a missing socket covers both an
        // early exit and a timeout. The merged output then gives the reason in the skip text.
        if (!QFile::exists(socket)) {
            const QByteArray why = m_cupsd.readAll();
            QSKIP(qPrintable(QStringLiteral("cupsd did not start: ") + QString::fromLocal8Bit(why).trimmed()));
        }

        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), QString::fromLatin1(kQueue), QStringLiteral("-E"),
                                                QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd}));
        // The dialog tests only press Print and choose no printer, so they count on this queue
        // being the default.
        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QString::fromLatin1(kQueue)}));
        // Paused: jobs are accepted and wait in the queue.
        QVERIFY(run(QStringLiteral("cupsdisable"), {QString::fromLatin1(kQueue)}));
        // printedJobArrivesWithItsTitle expects exactly one job, so the queue has to start out
        // empty.
        QVERIFY(jobs().isEmpty());
    }

    void cancelledDialogPrintsNothingAndSaves()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        fixtures::FakeBusiness business;
        DialogPrintService print;
        ReceiptService receipts(business, settings, print, dir.filePath(QStringLiteral("Documents")));

        answerDialog(false);
        const QString path = test::await(receipts.printSale(fixtures::sale()));
        // Cancelling stops the printing only: the PDF is still saved and its path returned.
        QVERIFY(QFile::exists(path));
        QVERIFY(jobs().isEmpty());
    }

    void printedJobArrivesWithItsTitle()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        fixtures::FakeBusiness business;
        DialogPrintService print;
        ReceiptService receipts(business, settings, print, dir.filePath(QStringLiteral("Documents")));

        answerDialog(true);
        const QString path = test::await(receipts.printQuotation(fixtures::quotation()));
        QVERIFY(QFile::exists(path));
        const QList<Job> queued = jobs();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued[0].title, QStringLiteral("Quotation_9e8d7c6b"));
        QVERIFY(queued[0].state == IPP_JSTATE_PENDING || queued[0].state == IPP_JSTATE_HELD);
        // The spooled document is the saved one, byte for byte: no re-rendering on the way.
        QFile spooled(m_dir.filePath(QStringLiteral("spool/d%1-001").arg(queued[0].id, 5, 10, QLatin1Char('0'))));
        QFile saved(path);
        QVERIFY(spooled.open(QIODevice::ReadOnly) && saved.open(QIODevice::ReadOnly));
        QCOMPARE(spooled.readAll(), saved.readAll());
    }

    // Content of the job's first document, read from the spool, where CUPS names it by a
    // five-digit job number: job 7 is d00007-001. An unreadable file gives an empty array.
    QByteArray spooled(int job) const
    {
        QFile f(m_dir.filePath(QStringLiteral("spool/d%1-001").arg(job, 5, 10, QLatin1Char('0'))));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Quick print to the real queue: no dialog, the saved PDF spooled as it is; the drawer's
    // pulse goes to the same queue as a raw job of its five bytes.
    void quickPrintAndDrawerReachTheQueue()
    {
        cupsCancelJob(kQueue, CUPS_JOBID_ALL);
        // Taken after the cancel, because jobs() also lists cancelled jobs. With one left from the
        // test before, the sale makes two and the pulse three.
        const int before = int(jobs().size());
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        settings.setReceiptPrinter(QString::fromLatin1(kQueue));
        settings.setCashDrawer(true);
        CupsPrinterQueue queue;
        QVERIFY(queue.hasPrinter(QString::fromLatin1(kQueue)));
        QVERIFY(!queue.hasPrinter(QStringLiteral("no-such-printer")));
        FakePrintService dialog;
        QuickPrintService quick(settings, queue, dialog);
        fixtures::FakeBusiness business;
        ReceiptService receipts(business, settings, quick, dir.filePath(QStringLiteral("Documents")));

        const QString path = test::await(receipts.printSale(fixtures::sale()));
        QVERIFY(dialog.calls.isEmpty());
        QList<Job> queued = jobs();
        QCOMPARE(queued.size(), before + 1);
        QVERIFY(queued.last().title.startsWith(QStringLiteral("Receipt_")));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(spooled(queued.last().id), saved.readAll());

        CashDrawer drawer(settings, queue);
        QVERIFY(drawer.open(QStringLiteral("No Sale"), QStringLiteral("Ada")));
        queued = jobs();
        QCOMPARE(queued.size(), before + 2);
        QCOMPARE(queued.last().title, QStringLiteral("CashDrawer"));
        QCOMPARE(spooled(queued.last().id), CashDrawer::pulse());
    }

    void cleanupTestCase()
    {
        // True when setup skipped before starting the daemon, or when it has exited since.
        if (m_cupsd.state() == QProcess::NotRunning)
            return;
        cupsCancelJob(kQueue, CUPS_JOBID_ALL);
        // terminate() asks cupsd to shut down by itself; kill() follows after five seconds without
        // an exit, and the last wait lets the process be reaped before the folder goes.
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(2000);
    }
};

BRIMTEL_REGISTER_TEST(TestCupsPrinting)
#include "tst_cupsprinting.moc"
