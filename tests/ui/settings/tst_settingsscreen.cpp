#include "support/appwindow.h"
#include "settings/settingsservice.h"

#include <QtTest>

using test::AppWindow;
using test::QmlTestHelper;

// The settings screen in the main window over the simulator: the form waiting for Save, the
// printer switch writing at once, and logout.
class TestSettingsScreen : public QObject
{
    Q_OBJECT

private slots:
    void settingsSaveAndSwitch()
    {
        AppWindow w;
        QVERIFY(w.start(AppWindow::LoggedIn));
        QVERIFY(w.showing(QStringLiteral("dashboardScreen")));
        QVERIFY(w.qml().click(QStringLiteral("settingsAction")));
        QVERIFY(w.showing(QStringLiteral("settingsScreen")));
        SettingsService &settings = *w.services().settings();
        QVERIFY(w.shown(QStringLiteral("locationField")));
        QVERIFY(!w.shown(QStringLiteral("noLocations")));
        QCOMPARE(w.text(QStringLiteral("syncIntervalText")), QStringLiteral("Sync Interval: 60s"));
        QVERIFY(w.snap(QStringLiteral("settings")));
        QVERIFY(w.scrolledTo(QStringLiteral("syncIntervalSlider")));
        QVERIFY(w.snap(QStringLiteral("settings-lower")));

        // The printer switch writes at once.
        QVERIFY(w.qml().click(w.scrolledTo(QStringLiteral("thermalPrinterSwitchSwitch"))));
        QVERIFY(!settings.useThermalPrinter());
        // So does scanner mode, which then shows its two thresholds.
        QVERIFY(!w.shown(QStringLiteral("scanMinLengthField")));
        QVERIFY(w.qml().click(w.scrolledTo(QStringLiteral("scannerModeSwitchSwitch"))));
        QVERIFY(settings.scannerMode());
        QTRY_VERIFY(w.shown(QStringLiteral("scanMinLengthField")));
        QVERIFY(w.scrolledTo(QStringLiteral("scanKeyGapField")));
        QVERIFY(w.snap(QStringLiteral("settings-scanner")));

        // The form waits for Save.
        auto *name = w.scrolledTo(QStringLiteral("businessNameFieldInput"));
        name->setProperty("text", QString());
        QVERIFY(w.qml().typeText(QStringLiteral("businessNameField"), QStringLiteral("Ada Stores")));
        QCOMPARE(settings.businessName(), QStringLiteral("BRIMTEL"));
        QVERIFY(w.qml().click(QStringLiteral("saveButton")));
        QCOMPARE(settings.businessName(), QStringLiteral("Ada Stores"));
        QCOMPARE(w.notices().text(), QStringLiteral("Settings saved successfully"));

        // Logout leaves only the login screen.
        QVERIFY(w.qml().click(QStringLiteral("settingsLogoutButton")));
        QVERIFY(w.showing(QStringLiteral("loginScreen")));
        QCOMPARE(w.depth(), 1);
    }
};

BRIMTEL_REGISTER_TEST(TestSettingsScreen)
#include "tst_settingsscreen.moc"
