/*
 * Prints a sale in a process whose application object is a plain QGuiApplication, and checks the
 * error thrown, the log line and the absence of a receipts folder. It has its own main because the
 * application type is the very condition under test.
 */
#include "common/apperror.h"
#include "printing/dialogprintservice.h"
#include "receipts/receiptservice.h"
#include "settings/settingsservice.h"
#include "settings/settingsstore.h"
#include "receiptfixtures.h"
#include "support/coro.h"
#include "support/logcapture.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// A program without a widget application cannot show the print dialog: the print fails with
// a message, is logged, and nothing is saved.
class TestPrintDialogFailure : public QObject
{
    Q_OBJECT
private slots:
    void dialogCannotBeShown()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
        SettingsService settings(store);
        fixtures::FakeBusiness business;
        DialogPrintService print;
        ReceiptService receipts(business, settings, print, dir.filePath(QStringLiteral("Documents")));
        LogCapture log;

        // Stays empty if nothing is thrown, and then the startsWith check below fails.
        QString message;
        try {
            test::await(receipts.printSale(fixtures::sale()));
        } catch (const AppError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("The print dialog cannot be shown")), qPrintable(message));
        // Comparing the whole list also fails on a second log line, so the error has to be logged
        // exactly once.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("Error saving receipt: ") + message});
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("Documents/Receipts"))));
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestPrintDialogFailure test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printdialogfailure.moc"
