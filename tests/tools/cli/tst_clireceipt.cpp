#include "core/receipts/pdfprobe.h"
#include "core/receipts/receiptfixtures.h"
#include "registers/shiftreport.h"
#include "store/adapters.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/clirunner.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

// brimtel-cli receipt as an operator runs it: on the terminal's own boxes in a private home,
// from a shell with no display.
class TestCliReceipt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    test::CliResult cli(const QStringList &args) { return test::runCli(m_home.path(), args); }

    QString boxFolder() const
    {
        QDirIterator it(m_home.path(), {QStringLiteral("sales_box.box")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).absolutePath() : QString();
    }
    QString outFile(const QString &name) const { return m_home.filePath(QStringLiteral("out/") + name); }

private slots:
    void initTestCase()
    {
        // Nothing to show pages on: the tool must lay them out off screen by itself.
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("out"))));
        QCOMPARE(cli({QStringLiteral("status")}).exitCode, 0); // creates the boxes where the tool keeps them
        const QString folder = boxFolder();
        QVERIFY(!folder.isEmpty());
        RecordStore store(folder);
        StoreSetup(store).init();
        const Sale sale = fixtures::sale();
        store.box(BoxNames::sales).putRecord(sale.localId, sale);
        const Quotation quotation = fixtures::quotation();
        store.box(BoxNames::quotations).putRecord(quotation.localId, quotation);
    }

    void writesTheDocument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale, terminal's default layout") << QStringList{"--sale", fixtures::sale().localId} << 204.0
                                                         << "INV #: 3F2C9A1B";
        QTest::newRow("printed short id, A4") << QStringList{"--sale=3f2c9a1b", "--a4"} << 595.0 << "Invoice #: 3F2C9A1B";
        QTest::newRow("quotation") << QStringList{"--quotation", fixtures::quotation().localId, "--thermal"} << 204.0
                                   << "PAYMENT: QUOTATION";
    }
    void writesTheDocument()
    {
        QFETCH(QStringList, args);
        QFETCH(double, pageWidth);
        QFETCH(QString, expected);
        const QString file = outFile(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".pdf"));
        const test::CliResult r = cli(QStringList{QStringLiteral("receipt")} + args + QStringList{QStringLiteral("--out"), file});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral(" written to ") + file), qPrintable(r.out));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const probe::PdfFile pdf(f.readAll());
        QCOMPARE(pdf.pageSize().width(), pageWidth);
        QVERIFY2(pdf.text().contains(expected), qPrintable(pdf.text()));
    }

    // shift-report writes the kept Z report, or the open shift's X report, as the terminal prints.
    void shiftReports()
    {
        {
            RecordStore store(boxFolder());
            StoreSetup(store).init();
            CashRegister closed;
            closed.id = QStringLiteral("shift-1");
            closed.openedAt = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
            closed.openingAmount = 100;
            closed.status = QStringLiteral("closed");
            closed.closedAt = closed.openedAt.addSecs(3600);
            ShiftReportInput in;
            in.shift = closed;
            in.closing = true;
            in.zNumber = 1;
            in.countedCash = Money::fromReal(100);
            in.cashier = QStringLiteral("Ada");
            closed.zNumber = 1;
            closed.zReport = buildShiftReport(in).toJson();
            CashRegister open = closed;
            open.id = QStringLiteral("shift-2");
            open.openedAt = *closed.closedAt;
            open.status = QStringLiteral("open");
            open.closedAt.reset();
            open.zNumber.reset();
            open.zReport.reset();
            store.box(BoxNames::cashRegisters).putRecord(closed.id, closed);
            store.box(BoxNames::cashRegisters).putRecord(open.id, open);
        }
        const struct
        {
            QStringList args;
            int exitCode;
            QString expected;
        } cases[] = {
            {{"--last"}, 0, "Z REPORT #1"},
            {{"--number", "1", "--a4"}, 0, "Counted cash"},
            {{"--current"}, 0, "X REPORT"},
            {{"--number", "9"}, 1, "no Z report with that number"},
            {{"--last", "--current"}, 2, "give exactly one of"},
        };
        for (const auto &c : cases) {
            const QString file = outFile(QStringLiteral("shift-") + c.args.join(u'_') + QStringLiteral(".pdf"));
            const test::CliResult r = cli(QStringList{QStringLiteral("shift-report")} + c.args
                                          + QStringList{QStringLiteral("--out"), file});
            QVERIFY2(r.exitCode == c.exitCode, qPrintable(r.err));
            if (c.exitCode != 0) {
                QVERIFY2(r.err.contains(c.expected), qPrintable(r.err));
                continue;
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = probe::PdfFile(f.readAll()).text();
            QVERIFY2(text.contains(c.expected), qPrintable(text));
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString file = outFile(QStringLiteral("refused.pdf"));
        QTest::newRow("not stored") << QStringList{"--sale", "0000", "--out", file} << 1 << "No sale with local id 0000";
        QTest::newRow("unknown option") << QStringList{"--sale", "3f2c9a1b", "--colour", "--out", file} << 2
                                        << "Unknown option 'colour'";
        QTest::newRow("no out") << QStringList{"--sale", "3f2c9a1b"} << 2 << "--out is required";
        QTest::newRow("both layouts") << QStringList{"--sale", "3f2c9a1b", "--a4", "--thermal", "--out", file} << 2
                                      << "exclude each other";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const test::CliResult r = cli(QStringList{QStringLiteral("receipt")} + args);
        QTEST(r.exitCode, "code");
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(outFile(QStringLiteral("refused.pdf"))));
    }
};

QTEST_GUILESS_MAIN(TestCliReceipt)
#include "tst_clireceipt.moc"
