/*
 * Calls runReceiptCommand in-process on a small store and checks its exit code, its two output
 * streams and the PDF it writes. initTestCase fills the store once with one plain sale, two sales
 * with a common id start and a quotation; both data-driven tests only pass it on after that.
 * writesTheDocument covers the commands that succeed, refusals those that must fail and leave no
 * file.
 */
#include "receipts/receiptcommand.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "records/storedrecords.h"
#include "store/recordstore.h"
#include "store/storesetup.h"
#include "pdfprobe.h"
#include "receiptfixtures.h"

#include <QTemporaryDir>
#include <QTest>

using namespace fixtures;

class TestReceiptCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the folder, so the store is destroyed before its files are removed.
    std::unique_ptr<RecordStore> m_store;
    FakeBusiness m_business;

private slots:
    void initTestCase()
    {
        m_store = std::make_unique<RecordStore>(m_dir.filePath(QStringLiteral("boxes")));
        StoreSetup(*m_store).init();
        const Sale s = sale();
        m_store->box(BoxNames::sales).putRecord(s.localId, s);
        // Two sales share the start "aaaa": a short id must name one record.
        for (const QString &id : {QStringLiteral("aaaa1111-0000-4000-8000-000000000000"),
                                  QStringLiteral("aaaa2222-0000-4000-8000-000000000000")}) {
            Sale other = sale();
            other.localId = id;
            m_store->box(BoxNames::sales).putRecord(id, other);
        }
        const Quotation q = quotation();
        m_store->box(BoxNames::quotations).putRecord(q.localId, q);
        m_business.held = business();
    }

    void writesTheDocument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("setting"); // -1: no settings given
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<QString>("expected");
        const QString saleId = sale().localId;
        QTest::newRow("default thermal") << QStringList{"--sale", saleId} << -1 << 204.0 << "INV #: 3F2C9A1B";
        QTest::newRow("setting says A4") << QStringList{"--sale", saleId} << 0 << 595.0 << "Invoice #: 3F2C9A1B";
        // Setting 0 means A4, so the 204 point width shows that --thermal wins; the next row has
        // --a4 win over setting 1.
        QTest::newRow("flag beats setting") << QStringList{"--thermal", "--sale", saleId} << 0 << 204.0 << "CORNER SHOP";
        QTest::newRow("printed short id") << QStringList{"--sale", "3F2C9A1B", "--a4"} << 1 << 595.0
                                          << "Walk-in Customer";
        QTest::newRow("quotation") << QStringList{"--quotation", quotation().localId} << -1 << 204.0
                                   << "PAYMENT: QUOTATION";
    }
    void writesTheDocument()
    {
        QFETCH(QStringList, args);
        QFETCH(int, setting);
        QFETCH(double, pageWidth);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        if (setting >= 0)
            settings.setUseThermalPrinter(setting == 1);
        const QString file = dir.filePath(QStringLiteral("out/receipt.pdf"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        QString outText, errText;
        QTextStream out(&outText), err(&errText);

        // A row with setting -1 passes no settings at all, and then the thermal layout is
        // expected.
        const int code = runReceiptCommand(args + QStringList{"--out", file}, *m_store, &m_business,
                                           setting >= 0 ? &settings : nullptr, out, err);
        QCOMPARE(code, 0);
        QVERIFY(errText.isEmpty());
        QVERIFY(outText.contains(file));
        // The lambda is called on the spot, so the file is read and closed before the PDF is
        // parsed.
        probe::PdfFile pdf([&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
        QCOMPARE(pdf.pageSize().width(), pageWidth);
        QVERIFY2(pdf.text().contains(expected), qPrintable(pdf.text()));
        // Nothing is saved anywhere else.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList{"receipt.pdf"});
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString out = QStringLiteral("--out");
        const QString file = m_dir.filePath(QStringLiteral("refused.pdf"));
        // Code 2 marks a command line that is itself wrong, code 1 a well-formed one that fails on
        // the record or the file. The id x is not stored either, so the rows that use it and
        // expect 2 also pin that the arguments are checked before the lookup.
        QTest::newRow("no out") << QStringList{"--sale", sale().localId} << 2 << "--out is required";
        QTest::newRow("no record kind") << QStringList{out, file} << 2 << "exactly one of";
        QTest::newRow("both kinds") << QStringList{"--sale", "x", "--quotation", "y", out, file} << 2 << "exactly one of";
        QTest::newRow("both layouts") << QStringList{"--sale", "x", "--a4", "--thermal", out, file} << 2 << "exclude";
        // The word after --sale is another option and must not be taken as the id.
        QTest::newRow("id missing") << QStringList{"--sale", "--a4", out, file} << 2 << "--sale needs a local id";
        QTest::newRow("unknown") << QStringList{"--sale", "x", "--colour", out, file} << 2 << "Unknown option 'colour'";
        QTest::newRow("stray argument") << QStringList{"--sale", "x", "extra", out, file} << 2 << "unexpected argument extra";
        QTest::newRow("out missing its value") << QStringList{"--sale", "x", "--out"} << 2 << "Missing value after '--out'";
        QTest::newRow("not stored") << QStringList{"--sale", "nope", out, file} << 1 << "No sale with local id nope";
        // Ids match by their start and regardless of case: AAAA fits both aaaa1111 and aaaa2222,
        // and the command must not pick one.
        QTest::newRow("ambiguous") << QStringList{"--sale", "AAAA", out, file} << 1 << "2 sales match AAAA";
        // Sales and quotations are looked up apart, so an id that exists as a sale is still
        // unknown here.
        QTest::newRow("sale id as quotation") << QStringList{"--quotation", sale().localId, out, file} << 1
                                              << "No quotation";
        QTest::newRow("unwritable")
            << QStringList{"--sale", sale().localId, out, m_dir.filePath(QStringLiteral("missing/dir/x.pdf"))} << 1
            << "Could not write";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // QTEST compares the result with the column named code, which is why that column is not
        // fetched above.
        QTEST(runReceiptCommand(args, *m_store, nullptr, nullptr, out, err), "code");
        QVERIFY2(errText.contains(message), qPrintable(errText));
        // The folder is shared by the rows, so a file written by one refusal would fail those
        // after it too.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("refused.pdf"))));
    }
};

BRIMTEL_REGISTER_TEST(TestReceiptCommand)
#include "tst_receiptcommand.moc"
