/*
 * Drives receipt printing and cash drawer opening end to end with fake print dialogs and printer
 * queues, so no real device is needed. A sale or quotation fixture becomes a PDF that is first
 * offered to the printer and then kept in a "Receipts" folder. The tests compare what the fake
 * received with the saved file, the page text and the log. Settings decide the route: quick print
 * or dialog, thermal or A4 page, local or server letterhead. Each test builds its own temporary
 * folder and settings file, so no state passes from one to the next.
 */
#include "receipts/printerhelper.h"
#include "receipts/quickprintservice.h"
#include "receipts/receiptservice.h"
#include "registers/cashdrawer.h"
#include "support/fakeprinterqueue.h"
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

// A file that cannot be opened reads as empty, just like a file with no content. A test that
// relies on the bytes therefore has to check that they are not empty, or compare them with known
// data.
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
        // The order of these members matters. Each one is built from those above it, and
        // destruction runs in reverse, so the folder is removed last, after everything that refers
        // to it is gone.
        QTemporaryDir dir;
        SettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
        SettingsService settings{store};
        FakeBusiness business;
        FakePrintService print;
        QString documents = dir.filePath(QStringLiteral("home/Documents")); // not there yet
        ReceiptService receipts{business, settings, print, documents};

        // Sorted by name, regular files only. The list is empty while the folder does not exist.
        QStringList savedFiles() const
        {
            return QDir(documents + QStringLiteral("/Receipts")).entryList(QDir::Files, QDir::Name);
        }
    };

private slots:
    // Quick print: a chosen printer that the system has gets the document with no dialog; no
    // choice, or a printer gone missing (the cashier is told), brings the dialog back.
    void quickPrint_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("told");
        QTest::newRow("none chosen") << QString() << QStringList{QStringLiteral("TM-T20")} << false << false;
        QTest::newRow("chosen and present") << QStringLiteral("TM-T20") << QStringList{QStringLiteral("TM-T20")} << true << false;
        // Only this row expects a notice. Choosing no printer is a normal state and goes to the
        // dialog silently, while a chosen printer that is not in the system list needs explaining.
        QTest::newRow("chosen but missing") << QStringLiteral("TM-T20") << QStringList{QStringLiteral("Office")} << false << true;
    }
    void quickPrint()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, system);
        QFETCH(bool, direct);
        QFETCH(bool, told);
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        settings.setReceiptPrinter(chosen);
        FakePrinterQueue queue;
        queue.printers = system;
        FakePrintService dialog;
        // Captured by reference in the callback below, so it has to be declared before the service
        // and outlive it.
        QStringList notices;
        QuickPrintService quick(settings, queue, dialog, [&](const QString &text) { notices << text; });
        FakeBusiness business;
        // The quick service stands where other tests pass the fake dialog, so the receipt service
        // itself does not know which route the document takes.
        ReceiptService receipts(business, settings, quick, dir.filePath(QStringLiteral("Documents")));

        const QString path = test::await(receipts.printSale(sale()));
        QCOMPARE(readFile(path).isEmpty(), false);
        // Exactly one of the two routes gets the document: one job and no dialog call when direct,
        // no job and one dialog call otherwise.
        QCOMPARE(queue.jobs.size(), direct ? 1 : 0);
        QCOMPARE(dialog.calls.size(), direct ? 0 : 1);
        // The job list is empty in the other rows, and first() must not be called on an empty
        // list.
        if (direct) {
            QCOMPARE(queue.jobs.first().printer, chosen);
            QCOMPARE(queue.jobs.first().bytes, readFile(path));
            // The PDF goes as an ordinary document. Raw is for bytes meant for the device itself,
            // as in the cash drawer test.
            QVERIFY(!queue.jobs.first().raw);
        }
        QCOMPARE(notices.size(), told ? 1 : 0);
        if (told)
            QCOMPARE(notices.first(), QStringLiteral("The receipt printer \"TM-T20\" is not available. Choose a printer in the dialog."));
    }

    // The drawer opens only when set up, with the five pulse bytes as a raw job, and says who
    // opened it and when.
    void cashDrawerPulse()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        FakePrinterQueue queue;
        queue.printers = {QStringLiteral("TM-T20")};
        // A fixed clock makes the time in the log line predictable to the second.
        CashDrawer drawer(settings, queue, [] { return QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22)); });
        LogCapture log;

        QVERIFY(!drawer.open(QStringLiteral("No Sale"), QStringLiteral("Ada"))); // off by default
        settings.setCashDrawer(true);
        QVERIFY(!drawer.open(QStringLiteral("No Sale"), QStringLiteral("Ada"))); // no printer chosen
        // Neither refusal may leave a job behind. This also makes the count of one below belong to
        // the successful call alone.
        QVERIFY(queue.jobs.isEmpty());

        settings.setReceiptPrinter(QStringLiteral("TM-T20"));
        QVERIFY(drawer.open(QStringLiteral("No Sale"), QStringLiteral("Ada")));
        QCOMPARE(queue.jobs.size(), 1);
        // Ten hex digits make five bytes, compared exactly, so an added or missing byte fails the
        // test.
        QCOMPARE(queue.jobs.first().bytes, QByteArray::fromHex("1b700019fa"));
        QVERIFY(queue.jobs.first().raw);
        QCOMPARE(queue.jobs.first().printer, QStringLiteral("TM-T20"));
        QVERIFY(log.contains(QStringLiteral("Cash drawer opened: No Sale by Ada at 2024-05-01 14:03:22")));

        // The settings stay valid here. Only the queue refuses the job, so open() must return
        // false and put the queue's reason after the colon in the log.
        queue.failWith = QStringLiteral("offline");
        QVERIFY(!drawer.open(QStringLiteral("No Sale"), QStringLiteral("Ada")));
        QVERIFY(log.contains(QStringLiteral("Cash drawer failed to open (No Sale): offline")));
    }

    // What the settings screen saved heads the receipt, each line when set; the server's
    // details fill the rest.
    void terminalLetterhead_data()
    {
        QTest::addColumn<QStringList>("saved"); // name, address, phone; empty: never saved
        QTest::addColumn<QStringList>("flow");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("nothing saved") << QStringList{} << QStringList{"CORNER SHOP", "12 Market Road, Ikeja", "TEL: 08012345678"}
                                       << QStringList{"BRIMTEL"};
        // All three lines come from the settings, and the server's values must not appear anywhere
        // in the text, not even as additional lines.
        QTest::newRow("all saved") << QStringList{"Mama Put", "3 Ring Road", "+234 801 000 0000"}
                                   << QStringList{"MAMA PUT", "3 Ring Road", "TEL: +234 801 000 0000"}
                                   << QStringList{"CORNER SHOP", "Ikeja", "08012345678"};
        // Here the setters do run, with empty strings for address and phone. A saved empty value
        // must count as not set, so those two lines fall back to the server's details.
        QTest::newRow("name only") << QStringList{"Mama Put", "", ""}
                                   << QStringList{"MAMA PUT", "12 Market Road, Ikeja", "TEL: 08012345678"}
                                   << QStringList{"CORNER SHOP"};
    }
    void terminalLetterhead()
    {
        QFETCH(QStringList, saved);
        QFETCH(QStringList, flow);
        QFETCH(QStringList, absent);
        Terminal t;
        t.business.held = business();
        // An empty list means the setters are not called at all, which is a different case from
        // saving empty strings.
        if (!saved.isEmpty()) {
            t.settings.setBusinessName(saved[0]);
            t.settings.setBusinessAddress(saved[1]);
            t.settings.setBusinessPhone(saved[2]);
        }
        // The text is taken from the saved copy, so this covers the whole path from settings to
        // file.
        const QString text = probe::PdfFile(readFile(test::await(t.receipts.printSale(sale())))).text();
        QString missing;
        // On failure the message shows the text that was not found, followed by everything the
        // page contains.
        QVERIFY2(probe::inOrder(text, flow, &missing), qPrintable(missing + u'\n' + text));
        for (const QString &a : absent)
            QVERIFY2(!text.contains(a), qPrintable(a));
    }

    void routingFollowsTheSetting_data()
    {
        // The value -1 keeps the default apart from an explicit true, although both must lead to
        // the thermal page. Widths are in PDF points.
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
        // Started after the setup, because the last check compares the whole captured list with a
        // single line.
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
        // The real clock is used here, so only the shape of the name can be checked: job name,
        // date, time with hyphens, six digits of fraction. The exact value is tested in
        // exactFileName.
        static const QRegularExpression name(
            QStringLiteral("^Receipt_3f2c9a1b_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.\\d{6}\\.pdf$"));
        QVERIFY2(name.match(QFileInfo(path).fileName()).hasMatch(), qPrintable(path));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Receipt saved to: ") + path});
    }

    // The A4 page labels the phone "Tel:", while the thermal page in terminalLetterhead has
    // "TEL:". The order of the strings is checked too, not just their presence.
    void quotationAndBusinessDetails()
    {
        Terminal t;
        t.business.held = business();
        t.settings.setUseThermalPrinter(false);
        const QString path = test::await(t.receipts.printQuotation(quotation()));
        QCOMPARE(t.print.calls[0].jobName, QStringLiteral("Quotation_9e8d7c6b"));
        QVERIFY(QFileInfo(path).fileName().startsWith(QStringLiteral("Quotation_9e8d7c6b_")));
        QVERIFY(probe::inOrder(probe::PdfFile(readFile(path)).text(),
                               {QStringLiteral("CORNER SHOP"), QStringLiteral("QUOTATION"), QStringLiteral("Tel: 08012345678"),
                                QStringLiteral("Payment Method: QUOTATION")}));
    }

    // The same sale printed twice gives the same job name, so only the time stamp, with its
    // microseconds, keeps the second copy from replacing the first.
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
            // Built from local time, so the expected name holds in whatever time zone the test
            // runs. For example, 14:03:22 in whole microseconds plus 517,204 ends in
            // "14-03-22.517204".
            return std::chrono::system_clock::time_point(
                std::chrono::microseconds(local.toSecsSinceEpoch() * 1'000'000 + 517'204));
        });
        QDir().mkpath(dir.filePath(QStringLiteral("Receipts")));
        const QString path = test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), true));
        QCOMPARE(path, dir.path() + QStringLiteral("/Receipts/Receipt_3f2c9a1b_2024-05-01T14-03-22.517204.pdf"));
        // The same moment again replaces the file of that name.
        test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), false));
        QCOMPARE(QDir(dir.filePath(QStringLiteral("Receipts"))).entryList(QDir::Files).size(), 1);
        // The first print passed true and the second false, so the A4 width shows that the
        // remaining file holds the second document and not the first.
        QCOMPARE(probe::PdfFile(readFile(path)).pageSize().width(), 595.0);
    }

    // The id "../../x" has seven characters, so shortening leaves it whole. The job name keeps it
    // unchanged, but in the file name each of the six dots and slashes becomes an underscore. With
    // the one after "Receipt" that makes seven underscores before the x.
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
            // The file stays on disk after this object closes it, so no folder can be created at
            // or below that path.
            QFile blocker(documents); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        PrinterHelper helper(print, documents);
        LogCapture log;

        // Stays empty if nothing is thrown, so the check after the catch also proves that the
        // failure reached the caller.
        QString message;
        try {
            test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), true));
        } catch (const AppError &e) {
            message = e.message();
        }
        QVERIFY(!message.isEmpty());
        // Only the dialog's text is known in advance and must arrive unchanged. For the other rows
        // it is enough that the log and the exception agree.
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
        // The folder is made before the limit applies, so writing the file is the step that fails.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("docs/Receipts"))));
        LogCapture log;
        QString message;
        {
            // The inner block ends the limit before the checks below run, so it covers nothing but
            // the print.
            FileSizeLimit full(100);
            QVERIFY(full.isSet());
            try {
                test::await(helper.printReceipt(ReceiptTemplate::forSale(sale(), std::nullopt), true));
            } catch (const AppError &e) {
                message = e.message();
            }
        }
        // Only the start and end are fixed, because the middle of the message varies with the
        // temporary folder.
        QVERIFY2(message.startsWith(QStringLiteral("Could not write ")) && message.endsWith(QStringLiteral(": File too large")),
                 qPrintable(message));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error saving receipt: ") + message});
        // Hidden files are listed as well, so a partial file under a dot name would be noticed.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("docs/Receipts"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

BRIMTEL_REGISTER_TEST(TestReceiptPrinting)
#include "tst_receiptprinting.moc"
