/*
 * Checks a set of themed QML controls by loading a gallery page, or creating a single control, and
 * then acting on it with clicks, keys and property writes. Qt Test runs the private slots as
 * tests, and a slot with a matching _data function runs once for each row of that table. Each run
 * builds its own QmlTestHelper and page, so counters and field texts start fresh and no test
 * depends on another. Results are read back through the property system: the gallery counts
 * clicks, toggles, confirms and cancels, while the controls are found by object name.
 */
#include "support/qmltesthelper.h"

#include <QAccessible>
#include <QColor>
#include <QQuickItem>
#include <QtTest>

using test::QmlTestHelper;

// The themed controls, driven through the gallery page like a person would.
class TestControls : public QObject
{
    Q_OBJECT

private:
    // Returns null when the page fails to load, after printing the QML errors. The check is left
    // to the caller because QVERIFY returns only from the function it stands in, so a failure in
    // here would not stop the test slot.
    static QObject *loadGallery(QmlTestHelper &qml)
    {
        // The path is joined at compile time from a string macro and read as a local file, so the
        // source tree has to be present when the test runs.
        QObject *root = qml.load(QUrl::fromLocalFile(QStringLiteral(BRIMTEL_SOURCE_DIR "/tests/ui/controls/Gallery.qml")),
                                 {}, QSize());
        if (!root)
            qWarning() << qml.errors();
        return root;
    }

    // The border is a grouped property that is itself an object, so it is read in two steps by
    // name. Nothing is checked on the way: the frame must be non-null and have a border.
    static QColor borderColor(QObject *frame) { return frame->property("border").value<QObject *>()->property("color").value<QColor>(); }
    static qreal borderWidth(QObject *frame) { return frame->property("border").value<QObject *>()->property("width").toReal(); }

private slots:
    void galleryLoadsCleanly()
    {
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));
        // Checked before anything is typed, so it covers the warnings from loading the page, and
        // the failure message lists them all.
        QVERIFY2(qml.warnings().isEmpty(), qPrintable(qml.warnings().join('\n')));
        // The focused state is part of the picture.
        QVERIFY(qml.typeText(QStringLiteral("search"), QStringLiteral("abc")));
        QVERIFY(!qml.screenshot(QStringLiteral("controls-gallery")).isEmpty());
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expectedHit"); // empty: the click must do nothing

        QTest::newRow("filled") << "filled" << "filled";
        // The name in the second column is what the page writes to lastClicked, which for these
        // rows is the object name of the target.
        QTest::newRow("filled danger") << "filledDanger" << "filledDanger";
        QTest::newRow("filled disabled") << "filledDisabled" << "";
        QTest::newRow("filled busy") << "filledBusy" << "";
        QTest::newRow("outlined") << "outlined" << "outlined";
        QTest::newRow("outlined danger") << "outlinedDanger" << "outlinedDanger";
        QTest::newRow("outlined disabled") << "outlinedDisabled" << "";
        QTest::newRow("text") << "text" << "text";
        QTest::newRow("text danger") << "textDanger" << "textDanger";
        QTest::newRow("text disabled") << "textDisabled" << "";
        QTest::newRow("icon flat") << "iconFlat" << "iconFlat";
        QTest::newRow("icon filled") << "iconFilled" << "iconFilled";
        QTest::newRow("icon busy") << "iconBusy" << "";
        QTest::newRow("icon disabled") << "iconDisabled" << "";
        QTest::newRow("chip") << "chipDrinks" << "chipDrinks";
        QTest::newRow("quick action") << "actionPos" << "actionPos";
        QTest::newRow("clickable tile") << "versionTile" << "versionTile";
        // In this row and the next two the button sits on a larger surface. Since exactly one
        // click is expected, a press that was also counted for the surface around it would fail
        // the test.
        QTest::newRow("button inside a tile") << "tileLogout" << "tileLogout";
        QTest::newRow("button inside a status card") << "syncNow" << "syncNow";
        QTest::newRow("button inside an alert") << "tryAgain" << "tryAgain";
        // The one row where the two names differ: the button is clicked by its own name, but the
        // hit is reported under the name of the component that holds it.
        QTest::newRow("empty state action") << "emptyStateAction" << "emptyState";
    }

    void clicks()
    {
        QFETCH(QString, target);
        QFETCH(QString, expectedHit);
        QmlTestHelper qml;
        QObject *gallery = loadGallery(qml);
        QVERIFY(gallery);

        // A click on a disabled or busy control has to return true as well, since it fails only
        // for a target that is missing or hidden. For "filled busy" the click goes through, and
        // then lastClicked must be empty and clicks must be 0.
        QVERIFY2(qml.click(target), qPrintable(target + " not found or hidden"));
        QCOMPARE(gallery->property("lastClicked").toString(), expectedHit);
        QCOMPARE(gallery->property("clicks").toInt(), expectedHit.isEmpty() ? 0 : 1);
    }

    // Only properties of the gallery are written here, never the button's own enabled property,
    // because a direct write from outside would replace the binding that this test is about.
    void busyHandsBackTheCallersEnabledBinding()
    {
        QmlTestHelper qml;
        QObject *gallery = loadGallery(qml);
        QVERIFY(gallery);
        QQuickItem *button = qml.item(QStringLiteral("filledBusy"));
        QVERIFY(button);

        // The page starts with busy on, so the button is off although the caller's own condition
        // would allow it.
        QVERIFY(!button->isEnabled());
        gallery->setProperty("busy", false);
        QVERIFY(button->isEnabled());
        // The caller's own binding is live again, not a frozen copy.
        gallery->setProperty("userEnabled", false);
        QVERIFY(!button->isEnabled());
        gallery->setProperty("userEnabled", true);
        QVERIFY(button->isEnabled());
        QVERIFY(qml.click(button));
        QCOMPARE(gallery->property("clicks").toInt(), 1);

        gallery->setProperty("busy", true);
        QVERIFY(!button->isEnabled());
        // The click is delivered but must have no effect: the counter stays at the 1 reached while
        // the button was enabled.
        QVERIFY(qml.click(button));
        QCOMPARE(gallery->property("clicks").toInt(), 1);
    }

    void typingKeepsTheTextAsTyped()
    {
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));

        // The spaces around the name are the point: trimming in the field would turn this into
        // "alice" and fail the comparison.
        QVERIFY(qml.typeText(QStringLiteral("username"), QStringLiteral("  alice ")));
        QCOMPARE(qml.find(QStringLiteral("username"))->property("text").toString(), QStringLiteral("  alice "));

        QObject *password = qml.find(QStringLiteral("password"));
        // Emptied first so that the comparison below sees only what is typed here.
        password->setProperty("text", QString());
        QVERIFY(qml.typeText(QStringLiteral("password"), QStringLiteral(" p ss ")));
        QCOMPARE(password->property("text").toString(), QStringLiteral(" p ss "));
        QCOMPARE(qml.find(QStringLiteral("passwordInput"))->property("echoMode").toInt(), 2); // TextInput.Password

        // The naira sign and other non-ASCII characters arrive whole.
        QVERIFY(qml.typeText(QStringLiteral("amount"), QStringLiteral("₦12.50")));
        QCOMPARE(qml.find(QStringLiteral("amount"))->property("text").toString(), QStringLiteral("₦12.50"));

        // A disabled field takes no focus and no text.
        QVERIFY(!qml.typeText(QStringLiteral("disabledField"), QStringLiteral("x")));
        QCOMPARE(qml.find(QStringLiteral("disabledField"))->property("text").toString(), QStringLiteral("Headquarter"));
    }

    void fieldBorders_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QColor>("color");

        QTest::newRow("idle") << "username" << false << 1.0 << QColor(0xDD, 0xE4, 0xE4);
        // Focus changes both width and colour. The error rows below show which one wins: the error
        // colour stays under focus, while the width still grows from 1 to 2.
        QTest::newRow("focused") << "username" << true << 2.0 << QColor(0x0F, 0x17, 0x2A);
        QTest::newRow("error") << "businessName" << false << 1.0 << QColor(0xD6, 0x6A, 0x6A);
        QTest::newRow("error and focused") << "businessName" << true << 2.0 << QColor(0xD6, 0x6A, 0x6A);
    }

    void fieldBorders()
    {
        QFETCH(QString, field);
        QFETCH(bool, focused);
        QFETCH(qreal, width);
        QFETCH(QColor, color);
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));

        // The parts of a field are named after it, so "username" gives "usernameInput" to click
        // and "usernameFrame" to measure.
        if (focused)
            QVERIFY(qml.click(field + QStringLiteral("Input")));
        QObject *frame = qml.find(field + QStringLiteral("Frame"));
        QVERIFY(frame);
        QCOMPARE(borderWidth(frame), width);
        QCOMPARE(borderColor(frame), color);
    }

    void errorTextShowsUnderTheField()
    {
        QmlTestHelper qml;
        QObject *gallery = loadGallery(qml);
        QVERIFY(gallery);
        QObject *field = qml.find(QStringLiteral("businessName"));
        // The page starts with an error on this field, so this is the taller height. It must be
        // read before the text is cleared, as it is what the later height is compared with.
        const qreal withError = qobject_cast<QQuickItem *>(field)->implicitHeight();
        field->setProperty("errorText", QString());
        // Polls instead of checking once, because the layout may need a turn of the event loop to
        // settle. The border must then be back to the idle colour of the table above.
        QTRY_VERIFY(qobject_cast<QQuickItem *>(field)->implicitHeight() < withError);
        QCOMPARE(borderColor(qml.find(QStringLiteral("businessNameFrame"))), QColor(0xDD, 0xE4, 0xE4));
    }

    void clearCrossEmptiesTheField()
    {
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));
        QQuickItem *cross = qml.item(QStringLiteral("searchClear"));
        QVERIFY(cross);
        QVERIFY(!QmlTestHelper::isShown(cross));

        QVERIFY(qml.typeText(QStringLiteral("search"), QStringLiteral("abc")));
        QVERIFY(QmlTestHelper::isShown(cross));
        // Created after the typing and just before the click, so it counts only signals caused by
        // the cross. The string form of SIGNAL is needed because the object is held as a plain
        // QObject, which has no such member to point to.
        QSignalSpy cleared(qml.find(QStringLiteral("search")), SIGNAL(cleared()));
        QVERIFY(qml.click(cross));
        // A null QString compares equal to an empty one, so this holds for either.
        QCOMPARE(qml.find(QStringLiteral("search"))->property("text").toString(), QString());
        QCOMPARE(cleared.count(), 1);
        QVERIFY(!QmlTestHelper::isShown(cross));
    }

    void checkAndSwitchToggle()
    {
        QmlTestHelper qml;
        QObject *gallery = loadGallery(qml);
        QVERIFY(gallery);

        QObject *remember = qml.find(QStringLiteral("remember"));
        QVERIFY(!remember->property("checked").toBool());
        QVERIFY(qml.click(QStringLiteral("remember")));
        QVERIFY(remember->property("checked").toBool());

        // The whole row toggles, and so does the switch itself; each press reports once.
        QObject *thermal = qml.find(QStringLiteral("thermal"));
        QVERIFY(thermal->property("checked").toBool());
        QVERIFY(qml.click(QStringLiteral("thermal")));
        QVERIFY(!thermal->property("checked").toBool());
        // The check box was clicked earlier, yet one toggle is expected: that click is not part of
        // this count.
        QCOMPARE(gallery->property("toggles").toInt(), 1);
        QVERIFY(qml.click(QStringLiteral("thermalSwitch")));
        QVERIFY(thermal->property("checked").toBool());
        QCOMPARE(gallery->property("toggles").toInt(), 2);

        // Set from outside: shown, but not reported as a user's toggle.
        thermal->setProperty("checked", false);
        QCOMPARE(gallery->property("toggles").toInt(), 2);
    }

    void dropDownChoosesByValue()
    {
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));
        QObject *branch = qml.find(QStringLiteral("branch"));
        // No entry is chosen at the start, so the later index of 1 can come only from the click.
        QCOMPARE(branch->property("currentIndex").toInt(), -1);
        QSignalSpy activated(branch, SIGNAL(activated(int)));

        QVERIFY(qml.click(QStringLiteral("branchCombo")));
        // The option is looked up again on every try, since it may not exist until the list has
        // opened.
        QVERIFY(QmlTestHelper::waitFor([&] { return QmlTestHelper::isShown(qml.item(QStringLiteral("branchOption1"))); }));
        QVERIFY(!qml.screenshot(QStringLiteral("controls-dropdown-open")).isEmpty());
        QVERIFY(qml.click(QStringLiteral("branchOption1")));

        QCOMPARE(branch->property("currentIndex").toInt(), 1);
        // Index 1 and value 4 differ on purpose of the check: code that mixed up position and
        // value would fail one of these two lines.
        QCOMPARE(branch->property("currentValue").toInt(), 4);
        QCOMPARE(branch->property("currentText").toString(), QStringLiteral("Ikeja Branch"));
        QCOMPARE(activated.count(), 1);
        QVERIFY(QmlTestHelper::waitFor([&] { return !branch->property("popup").value<QObject *>()->property("visible").toBool(); }));

        // A value no entry holds shows nothing rather than a wrong entry.
        QMetaObject::invokeMethod(branch, "selectValue", Q_ARG(QVariant, 99));
        QCOMPARE(branch->property("currentIndex").toInt(), -1);
        QMetaObject::invokeMethod(branch, "selectValue", Q_ARG(QVariant, 7));
        QCOMPARE(branch->property("currentText").toString(), QStringLiteral("Lekki Branch"));
    }

    void sliderStaysOnItsSteps()
    {
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));
        QObject *slider = qml.find(QStringLiteral("interval"));
        QObject *text = qml.find(QStringLiteral("intervalText"));

        // A stored value off the grid is shown as it is until the slider is moved.
        slider->setProperty("value", 45);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Sync Interval: 45s"));
        // Key presses reach the slider only while it has the focus.
        qobject_cast<QQuickItem *>(slider)->forceActiveFocus();
        qml.pressKey(Qt::Key_Right);
        // The key has to move the value from 45 up to a multiple of 10, rather than adding a step
        // to give 55.
        QCOMPARE(slider->property("value").toInt() % 10, 0);
        QVERIFY(slider->property("value").toInt() > 45);
        qml.pressKey(Qt::Key_End);
        QCOMPARE(slider->property("value").toInt(), 300);
        // Besides checking the lower end, this puts the handle at the far left, where the drag
        // below starts. Without it the press would land away from the handle.
        qml.pressKey(Qt::Key_Home);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Sync Interval: 30s"));

        // Dragging shows the value over the handle and lands on a step.
        auto *item = qobject_cast<QQuickItem *>(slider);
        QQuickItem *bubble = qml.item(QStringLiteral("valueBubble"));
        QVERIFY(bubble);
        QVERIFY(!QmlTestHelper::isShown(bubble));
        const qreal y = item->height() / 2;
        const QPointF start = item->mapToScene(QPointF(item->property("leftPadding").toReal() + 2, y));
        // With ends of 30 and 300, a point at 43% of the width lies near 30 + 0.43 * 270, about
        // 146. This is well away from both ends and, as a rule, off the grid, so the checks after
        // the release show that the value was snapped.
        const QPointF middle = item->mapToScene(QPointF(item->width() * 0.43, y));
        // Press, move and release are sent separately because the bubble is visible only during
        // the drag and has to be examined before the button goes up.
        QTest::mousePress(qml.window(), Qt::LeftButton, {}, start.toPoint());
        QTest::mouseMove(qml.window(), middle.toPoint());
        QTRY_VERIFY(QmlTestHelper::isShown(bubble));
        QCOMPARE(slider->property("valueText").toString(),
                 QString::number(slider->property("value").toInt()) + QStringLiteral("s"));
        QTest::mouseRelease(qml.window(), Qt::LeftButton, {}, middle.toPoint());
        QTRY_VERIFY(!QmlTestHelper::isShown(bubble));
        const int value = slider->property("value").toInt();
        QVERIFY(value > 30 && value < 300);
        QCOMPARE(value % 10, 0);
    }

    void confirmDialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("confirms");
        QTest::addColumn<int>("cancels");

        QTest::newRow("confirm") << "resetDialogConfirm" << 1 << 0;
        QTest::newRow("cancel") << "resetDialogCancel" << 0 << 1;
        // Not an object name like the two above: this row presses the Escape key, which must count
        // as one cancel.
        QTest::newRow("escape") << "escape" << 0 << 1;
    }

    void confirmDialog()
    {
        QFETCH(QString, action);
        QFETCH(int, confirms);
        QFETCH(int, cancels);
        QmlTestHelper qml;
        QObject *gallery = loadGallery(qml);
        QVERIFY(gallery);
        QObject *dialog = qml.find(QStringLiteral("resetDialog"));
        QVERIFY(dialog);

        QMetaObject::invokeMethod(dialog, "open");
        // In a Qt Quick popup, opened turns true only once the enter transition has finished, so
        // the click below does not hit a dialog that is still moving.
        QVERIFY(QmlTestHelper::waitFor([&] { return dialog->property("opened").toBool(); }));
        QVERIFY(QmlTestHelper::isShown(qml.item(QStringLiteral("resetDialogConfirm"))));
        if (action == QLatin1String("confirm") || QTest::currentDataTag() == QLatin1String("confirm"))
            QVERIFY(!qml.screenshot(QStringLiteral("controls-confirm-dialog")).isEmpty());

        if (action == QLatin1String("escape"))
            qml.pressKey(Qt::Key_Escape);
        else
            QVERIFY(qml.click(action));

        // Waits until the dialog has gone before reading the counters, and so also proves that
        // each of the three ways out closes it.
        QVERIFY(QmlTestHelper::waitFor([&] { return !dialog->property("visible").toBool(); }));
        QCOMPARE(gallery->property("confirms").toInt(), confirms);
        QCOMPARE(gallery->property("cancels").toInt(), cancels);
    }

    void progressFill_data()
    {
        QTest::addColumn<qreal>("value");
        QTest::addColumn<qreal>("expectedFraction"); // of the bar's width; -1: one bar height

        // The numbers need their decimal point: the column type is qreal, and Qt Test rejects a
        // row whose value has another type, such as the int 0.
        QTest::newRow("empty") << 0.0 << 0.0;
        QTest::newRow("tiny value keeps round ends") << 0.01 << -1.0;
        QTest::newRow("partly") << 0.6 << 0.6;
        QTest::newRow("full") << 1.0 << 1.0;
        QTest::newRow("above one is full") << 1.7 << 1.0;
        QTest::newRow("below zero is empty") << -0.3 << 0.0;
    }

    void progressFill()
    {
        QFETCH(qreal, value);
        QFETCH(qreal, expectedFraction);
        QmlTestHelper qml;
        QObject *bar = qml.create(QStringLiteral("LinearProgress"), {{QStringLiteral("width"), 300}});
        QVERIFY(bar);
        bar->setProperty("value", value);
        QQuickItem *fill = qml.item(QStringLiteral("progressFill"));
        // The bar is 300 wide and its fill 10 high. A value of 0.6 gives 180, while 0.01 would
        // give 3, too narrow for round ends, so a width of 10 is expected instead.
        const qreal expected = expectedFraction < 0 ? 10.0 : expectedFraction * 300;
        // Retries until the width matches, as the fill may take a moment to reach its new size.
        QTRY_COMPARE(fill->width(), expected);
        QCOMPARE(fill->height(), 10.0);
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("name");

        QTest::newRow("filled button") << "filled" << "Sync Now";
        QTest::newRow("outlined button") << "outlined" << "Logout";
        QTest::newRow("text button") << "text" << "Cancel";
        QTest::newRow("icon button") << "iconOutlined" << "Customer Display";
        QTest::newRow("field") << "username" << "Username";
        // The outer field and the input inside it must give the same name, whichever of the two a
        // screen reader lands on. The switch row and its switch follow the same rule.
        QTest::newRow("field input") << "usernameInput" << "Username";
        QTest::newRow("field by its hint") << "search" << "Search by product name, SKU, or barcode...";
        QTest::newRow("check box") << "remember" << "Remember Me";
        QTest::newRow("switch row") << "thermal" << "Use Thermal Printer";
        QTest::newRow("switch") << "thermalSwitch" << "Use Thermal Printer";
        QTest::newRow("drop-down") << "branch" << "Active Branch / Location";
        // The slider is named by its value text, so this row also relies on the page starting at
        // 60.
        QTest::newRow("slider") << "interval" << "60s";
        QTest::newRow("chip") << "chipDrinks" << "Drinks";
        QTest::newRow("quick action") << "actionPos" << "Point of Sale";
        QTest::newRow("tile") << "versionTile" << "Version";
        QTest::newRow("status card") << "totalSales" << "Total Sales";
        QTest::newRow("alert") << "loginError" << "Login failed: Invalid user credentials";
    }

    void accessibleNames()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, name);
        QmlTestHelper qml;
        QVERIFY(loadGallery(qml));
        QQuickItem *item = qml.item(objectName);
        QVERIFY2(item, qPrintable(objectName));
        QCOMPARE(QmlTestHelper::accessibleName(item), name);
    }

    // A screen reader hears a disabled control as unavailable, and as available again once it is
    // enabled: the state, not only the drawing.
    void disabledIsReportedToAccessibility_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QVariantMap>("properties");

        QTest::newRow("filled button") << "FilledButton" << QVariantMap{{"text", "CONFIRM TRANSACTION"}};
        QTest::newRow("outlined button") << "OutlinedButton" << QVariantMap{{"text", "Logout"}};
        QTest::newRow("text button") << "TextButton" << QVariantMap{{"text", "Cancel"}};
        QTest::newRow("icon button") << "IconButton" << QVariantMap{{"iconName", "close"}, {"toolTip", "Close"}};
        QTest::newRow("check box") << "CheckOption" << QVariantMap{{"text", "Remember Me"}};
        // The only type created without a text or tool tip, since only its state is examined here
        // and not its name.
        QTest::newRow("switch") << "ToggleSwitch" << QVariantMap{};
    }

    void disabledIsReportedToAccessibility()
    {
        QFETCH(QString, typeName);
        QFETCH(QVariantMap, properties);
        QmlTestHelper qml;
        // Added to the local copy made by QFETCH, so the row itself is unchanged. The control is
        // thus created disabled instead of being switched off later.
        properties.insert(QStringLiteral("enabled"), false);
        auto *control = qobject_cast<QQuickItem *>(qml.create(typeName, properties));
        QVERIFY2(control, qPrintable(qml.errors().join('\n')));
        // The interface is fetched once and kept, while state() is asked again after each change.
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(control);
        QVERIFY(a11y);
        QVERIFY(a11y->state().disabled);
        // This must come before the parent is turned off: with the control's own flag on, the last
        // check can pass only through the state inherited from the parent.
        control->setEnabled(true);
        QVERIFY(!a11y->state().disabled);
        // Turned off from above, as a form that is busy turns off its buttons.
        control->parentItem()->setEnabled(false);
        QVERIFY(a11y->state().disabled);
    }
};

// The class uses Q_OBJECT but is defined in a .cpp file, so the moc output has to be included
// below, after the full class definition.
BRIMTEL_REGISTER_TEST(TestControls)
#include "tst_controls.moc"
