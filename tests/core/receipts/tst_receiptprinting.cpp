#include "receipts/printerhelper.h"
#include "receipts/receiptservice.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "pdfprobe.h"
#include "receiptfixtures.h"
#include "support/coro.h"
#include "support/fakeprintservice.h"
#include "support/filesizelimit.h"
#include "support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace fixtures;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestReceiptPrinting : public QObject
{
    Q_OBJECT

    // A fresh terminal: settings file and documents folder of its own, no business details.
    struct Terminal
    {
        QTemporaryDir dir;
        SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
        SettingsService settings{store};
        FakeBusiness business;
        FakePrintService print;
        QString documents = dir.filePath(QStringLiteral("home/Documents")); // not there yet
        ReceiptService receipts{business, settings, print, documents};

        QStringList savedFiles() const
        {
            return QDir(documents + QStringLiteral("/Receipts")).entryList(QDir::Files, QDir::Name);
        }
    };

private slots:
    void routingFollowsTheSetting_data()
    {
        QTest::addColumn<int>("setting"); // -1: never set
        QTest::addColumn<double>("pageWidth");
        QTest::newRow("never set: thermal") << -1 << 204.0;
        QTest::newRow("true: thermal") << 1 << 204.0;
        QTest::newRow("false: A4") << 0 << 595.0;
    }
    void routingFollowsTheSetting()
    {
        QFETCH(int, setting);
        Terminal t;
        if (setting >= 0)
            t.settings.setUseThermalPrinter(setting == 1);
        LogCapture log;

        const QString path = test::await(t.receipts.printSale(sale()));

        QCOMPARE(t.print.calls.size(), 1);
        QCOMPARE(t.print.calls[0].jobName, QStringLiteral("Receipt_3f2c9a1b"));
        // The copy kept is the document offered to the printer, byte for byte.
        QCOMPARE(readFile(path), t.print.calls[0].pdf);
        probe::PdfFile pdf(t.print.calls[0].pdf);
        QTEST(pdf.pageSize().width(), "pageWidth");
        // No business details held: the defaults print.
        QVERIFY(probe::inOrder(pdf.text(), {QStringLiteral("BRIMTEL"), QStringLiteral("₦ 750.00")}));

        // The "Receipts" folder and its missing parents were created; forward slashes throughout.
        QCOMPARE(QFileInfo(path).absolutePath(), t.documents + QStringLiteral("/Receipts"));
        QVERIFY(!path.contains(u'\\'));
        static const QRegularExpression name(
            QStringLiteral("^Receipt_3f2c9a1b_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.\\d{6}\\.pdf$"));
        QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Receipt saved to: ") + path});
    }

    void quotationAndBusinessDetails()
    {
        Terminal t;
        t.business.held = business();
        t.settings.setUseThermalPrinter(false);
        const QString path = test::await(t.receipts.printQuotation(quotation()));
        QCOMPARE(t.print.calls[0].jobName, QStringLiteral("Quotation_9e8d7c6b"));
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Quotation_9e8d7c6b_")));
        QVERIFY(probe::inOrder(probe::PdfFile(readFile(path)).text(),
                               {QStringLiteral("QUOTATION"), QStringLiteral("CORNER SHOP"), QStringLiteral("Tel: 08012345678"),
                                QStringLiteral("Payment Method: QUOTATION")}));
    }

    void twoPrintsMakeTwoFiles()
    {
        Terminal t;
        const QString first = test::await(t.receipts.printSale(sale()));
        const QString second = test::await(t.receipts.printSale(sale()));
        QVERIFY(first != second);
        QCOMPARE(t.savedFiles().size(), 2);
        QCOMPARE(t.print.calls.size(), 2);
    }

    void exactFileName()
    {
        QTemporaryDir dir;
        FakePrintService print;
        const QDateTime local(QDate(2024, 5, 1), QTime(14, 3, 22));
        PrinterHelper helper(print, dir.path(), [&] {
            return std::chrono::system_clock::time_point(
                std::chrono::microseconds(local.toSecsSinceEpoch() * 1'000'000 + 517'204));
        });
        QDir().mkpath(dir.filePath(QStringLiteral("Receipts")));
        const QString path = test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), true));
        QCOMPARE(path, dir.path() + QStringLiteral("/Receipts/Receipt_3f2c9a1b_2024-05-01T14-03-22.517204.pdf"));
        // The same moment again replaces the file of that name.
        test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), false));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Receipts"))).entryList(QDir::Files).size(), 1);
        QCOMPARE(probe::PdfFile(readFile(path)).pageSize().width(), 595.0);
    }

    void idsCannotLeaveTheFolder()
    {
        Terminal t;
        Sale s = sale();
        s.localId = QStringLiteral("../../x");
        const QString path = test::await(t.receipts.printSale(s));
        QCOMPARE(t.print.calls[0].jobName, QStringLiteral("Receipt_../../x"));
        QCOMPARE(QFileInfo(path).absolutePath(), t.documents + QStringLiteral("/Receipts"));
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Receipt_______x_")));
    }

    void failuresAreLoggedAndPassedOn_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("dialog fails") << QStringLiteral("dialog");
        QTest::newRow("no documents folder") << QStringLiteral("nodocuments");
        QTest::newRow("folder not creatable") << QStringLiteral("blocked");
    }
    void failuresAreLoggedAndPassedOn()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        FakePrintService print;
        QString documents = dir.filePath(QStringLiteral("docs"));
        if (failure == QStringLiteral("dialog"))
            print.failWith = QStringLiteral("no dialog today");
        if (failure == QStringLiteral("nodocuments"))
            documents.clear();
        if (failure == QStringLiteral("blocked")) {
            QFile blocker(documents); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        PrinterHelper helper(print, documents);
        LogCapture log;

        QString message;
        try {
            test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), true));
        } catch (const AppError &e) {
            message = e.message();
        }
        QVERIFY(!message.isEmpty());
        if (failure == QStringLiteral("dialog"))
            QCOMPARE(message, QStringLiteral("no dialog today"));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error saving receipt: ") + message});
        // The printer is offered the document before anything is saved; a failed print saves nothing.
        QCOMPARE(print.calls.size(), 1);
        QVERIFY(!QFileInfo::exists(documents + QStringLiteral("/Receipts")));
    }

    // A copy that cannot be written (here: past a file size limit, as on a full disk) fails
    // with the system's reason, and leaves no part of a file behind.
    void aFullDiskIsNamed()
    {
        QTemporaryDir dir;
        FakePrintService print;
        PrinterHelper helper(print, dir.filePath(QStringLiteral("docs")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("docs/Receipts"))));
        LogCapture log;
        QString message;
        {
            FileSizeLimit full(100);
            QVERIFY(full.isSet());
            try {
                test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), true));
            } catch (const AppError &e) {
                message = e.message();
            }
        }
        QVERIFY2(message.startsWith(QStringLiteral("Could not write ")) && message.endsWith(QStringLiteral(": File too large")),
                 qPrintable(message));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error saving receipt: ") + message});
        QCOMPARE(QDir(dir.filePath(QStringLiteral("docs/Receipts"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

BRIMTEL_REGISTER_TEST(TestReceiptPrinting)
#include "tst_receiptprinting.moc"
