/*
 * Runs the command line tool against boxes that a store in the test keeps open, and checks exit
 * codes, printed text and the contents of the PDF and CSV files it writes. initTestCase proves
 * that the tool copes with no boxes at all, then opens the store and puts in the sale and the
 * quotation that the later tests read. These tests share one home, one store and whatever earlier
 * ones left in the boxes, so their order counts: status expects exactly one unsynced sale. The
 * data-driven tests take the export and receipt commands through arguments they accept and refuse.
 */
#include "core/receipts/pdfprobe.h"
#include "core/receipts/receiptfixtures.h"
#include "records/storedrecords.h"
#include "registers/shiftreport.h"
#include "store/box.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "support/clirunner.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

// brimtel-cli receipt and export as an operator runs them: on the terminal's own boxes in a
// private home, from a shell with no display, while the terminal holds the boxes open.
class TestCliReceipt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // The running terminal: it holds every box's lock for the whole test.
    std::unique_ptr<RecordStore> m_terminal;

    // Each run gets the same private home, so it sees the boxes of m_terminal and the files left
    // by earlier runs.
    test::CliResult cli(const QStringList &args) { return test::runCli(m_home.path(), args); }

    // Must be the folder the tool picks for this home. With another path the terminal would write
    // boxes the tool does not read, and the checks on stored records would fail.
    QString boxFolder() const { return m_home.filePath(QStringLiteral(".local/share/Brimtel/brimtel-pos/boxes")); }
    // Only builds the path; initTestCase makes the out folder itself.
    QString outFile(const QString &name) const { return m_home.filePath(QStringLiteral("out/") + name); }

private slots:
    void initTestCase()
    {
        // Nothing to show pages on: the tool must lay them out off screen by itself.
        qunsetenv("QT_QPA_PLATFORM");
        // These are taken out of the test's own environment and are not put back afterwards.
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("out"))));
        // Before the terminal ever ran the tool finds no boxes, and reads them as empty.
        const test::CliResult none = cli({QStringLiteral("status")});
        // A home without boxes is no error: exit code 0 and a count of 0. Both streams are shown
        // on failure, as the cause may be in either.
        QVERIFY2(none.exitCode == 0 && none.out.contains(QStringLiteral("\"sales_unsynced\": 0")), qPrintable(none.err + none.out));
        // Has to be checked before the store below is opened on the same path; after that, the
        // folder's existence would no longer tell whether status had made it.
        QVERIFY(!QFile::exists(boxFolder()));
        // Opened only after the checks on an empty home, and kept open from here on, so that later
        // runs of the tool meet boxes in use.
        m_terminal = std::make_unique<RecordStore>(boxFolder());
        StoreSetup(*m_terminal).init();
        const Sale sale = fixtures::sale();
        // The key is the record's own local id, the one writesTheDocument later hands to --sale.
        // The quotation is stored the same way.
        m_terminal->box(BoxNames::sales).putRecord(sale.localId, sale);
        const Quotation quotation = fixtures::quotation();
        m_terminal->box(BoxNames::quotations).putRecord(quotation.localId, quotation);
    }

    void statusReadsBesideTheTerminal()
    {
        const test::CliResult r = cli({QStringLiteral("status")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // The 1 is the fixture sale from initTestCase. It waits for no particular cashier, so the
        // second count is 0.
        QVERIFY2(r.out.contains(QStringLiteral("\"sales_unsynced\": 1")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("\"waiting_for_their_cashier\": 0")), qPrintable(r.out));

        // A cashier's unsent sale waits for that cashier's online login: nobody is logged in here.
        Sale theirs = fixtures::sale();
        theirs.localId = QStringLiteral("theirs-1");
        theirs.isSynced = false;
        theirs.userId = 42;
        // This sale differs from the stored one only in the id, sync mark and user id set above,
        // so a count that moves from 0 to 1 comes from those.
        m_terminal->box(BoxNames::sales).putRecord(theirs.localId, theirs);
        const test::CliResult after = cli({QStringLiteral("status")});
        // Deleted before the check, because a failing QVERIFY2 leaves the function at once and the
        // extra sale would stay behind for the later tests.
        m_terminal->box(BoxNames::sales).deleteKey(theirs.localId);
        QVERIFY2(after.out.contains(QStringLiteral("\"waiting_for_their_cashier\": 1")), qPrintable(after.out));
    }

    // What the terminal appends after the tool has opened its copy is the next run's.
    void exportsTheDayBesideTheTerminal()
    {
        const QString folder = m_home.filePath(QStringLiteral("out/books"));
        // The same day is given as first and last, so the range must include its end: the sale of
        // 14:03 on that day has to be in the file.
        const test::CliResult r = cli({QStringLiteral("export"), QStringLiteral("--from"), QStringLiteral("2024-05-01"),
                                       QStringLiteral("--to"), QStringLiteral("2024-05-01"), QStringLiteral("--out"), folder});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        // SkipEmptyParts drops the empty piece after the final newline, so 4 is the number of
        // lines that hold text.
        QCOMPARE(r.out.split(u'\n', Qt::SkipEmptyParts).size(), 4);
        QFile sales(folder + QStringLiteral("/sales.csv"));
        QVERIFY(sales.open(QIODevice::ReadOnly));
        // Matches the sale's local id, two empty columns and the time in ISO form. The closing
        // comma makes sure that no milliseconds or zone follow the seconds.
        QVERIFY(sales.readAll().contains("3f2c9a1b-5d4e-4c1a-9b7e-0a1b2c3d4e5f,,,2024-05-01T14:03:22,"));
        // The terminal still owns its boxes: it keeps writing.
        m_terminal->box(BoxNames::quotations).putRecord(QStringLiteral("later"), fixtures::quotation());
    }

    // Each row breaks one rule: --out is missing, the date is in another form than YYYY-MM-DD, or
    // the range ends before it starts.
    void exportRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no out") << QStringList{"--from", "2024-05-01", "--to", "2024-05-01"} << "--out is required";
        QTest::newRow("not a date") << QStringList{"--from", "01/05/2024", "--to", "2024-05-01", "--out", "x"}
                                    << "YYYY-MM-DD";
        QTest::newRow("backwards") << QStringList{"--from", "2024-05-02", "--to", "2024-05-01", "--out", "x"}
                                   << "--from comes after --to";
    }
    void exportRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const test::CliResult r = cli(QStringList{QStringLiteral("export")} + args);
        // 2 stands for arguments that cannot be used. A well-formed request that finds nothing
        // ends with 1 instead, as in shiftReports and refusals.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // Widths are in points: A4 is 210 mm wide, and 210 / 25.4 * 72 is about 595. The first row
    // names no layout and the last asks for --thermal, yet both expect 204, so the default here is
    // the thermal one.
    void writesTheDocument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale, terminal's default layout") << QStringList{"--sale", fixtures::sale().localId} << 204.0
                                                         << "INV #: 3F2C9A1B";
        // The id is just the first eight characters of the local id, and is joined to its option
        // by an equals sign. The page prints it in capitals.
        QTest::newRow("printed short id, A4") << QStringList{"--sale=3f2c9a1b", "--a4"} << 595.0 << "Invoice #: 3F2C9A1B";
        QTest::newRow("quotation") << QStringList{"--quotation", fixtures::quotation().localId, "--thermal"} << 204.0
                                   << "PAYMENT: QUOTATION";
    }
    void writesTheDocument()
    {
        QFETCH(QStringList, args);
        QFETCH(double, pageWidth);
        QFETCH(QString, expected);
        // The row's name gives each row a file of its own: "printed short id, A4" becomes
        // printed-short-id,-A4.pdf.
        const QString file = outFile(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + QStringLiteral(".pdf"));
        const test::CliResult r = cli(QStringList{QStringLiteral("receipt")} + args + QStringList{QStringLiteral("--out"), file});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral(" written to ") + file), qPrintable(r.out));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const probe::PdfFile pdf(f.readAll());
        // QCOMPARE allows doubles only a tiny relative difference, so a page of 595.28 points
        // would fail against 595.
        QCOMPARE(pdf.pageSize().width(), pageWidth);
        QVERIFY2(pdf.text().contains(expected), qPrintable(pdf.text()));
    }

    // shift-report writes the kept Z report, or the open shift's X report, as the terminal prints.
    void shiftReports()
    {
        {
            // Kept by the running terminal: the tool reads them beside it.
            RecordStore &store = *m_terminal;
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
            // The report is kept as JSON in the closed shift's own record, beside its number; this
            // is the only place the test puts it for --last and --number 1 to find.
            closed.zReport = buildShiftReport(in).toJson();
            // Starts as a copy of the closed shift, so whatever marks a shift as closed has to be
            // undone: status, closing time, Z number and report. It opens at 09:00, the moment the
            // first one closed.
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
            // Looked for in the PDF's text when exitCode is 0, and in the error output otherwise.
            QString expected;
        } cases[] = {
            {{"--last"}, 0, "Z REPORT #1"},
            {{"--number", "1", "--a4"}, 0, "Counted cash"},
            {{"--current"}, 0, "X REPORT"},
            {{"--number", "9"}, 1, "no Z report with that number"},
            {{"--last", "--current"}, 2, "give exactly one of"},
        };
        // The cases share the two shifts stored above. The first failing check ends the whole
        // test, so the cases after it do not run.
        for (const auto &c : cases) {
            // The arguments make the name: --number 1 --a4 writes shift---number_1_--a4.pdf.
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
        // Shared by the rows that name an output, so refusals can check one path after each. A row
        // that did write it would make the rows after it fail as well.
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
        // QTEST fetches the code column by itself, which is why there is no QFETCH for it.
        QTEST(r.exitCode, "code");
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused run must not leave a file behind, not even an empty one.
        QVERIFY(!QFile::exists(outFile(QStringLiteral("refused.pdf"))));
    }
};

BRIMTEL_REGISTER_GUILESS_TEST(TestCliReceipt)
#include "tst_clireceipt.moc"
