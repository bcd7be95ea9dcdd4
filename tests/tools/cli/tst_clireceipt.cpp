#include "core/receipts/pdfprobe.h"
#include "core/receipts/receiptfixtures.h"
#include "records/storedrecords.h"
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
