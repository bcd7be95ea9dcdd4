/*
 * Loads the real Main.qml and drives it from C++, through its properties, through its stack
 * functions and through script run in its own context. The nested Shell bundles the engine helper,
 * the loaded window and three throwaway screens, and each test makes a new one, so no stack or
 * notice carries over. Shell::load() has to succeed before its other helpers are used, and after a
 * stack call the test waits for settled() before it looks at depth or current screen.
 */
#include "notices/noticecenter.h"
#include "support/qmltesthelper.h"

#include <QQmlComponent>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using test::QmlTestHelper;

// The main window's root: its theme facts, the screen stack helpers, the home view and the
// shared notices.
class TestShell : public QObject
{
    Q_OBJECT

private:
    struct Shell
    {
        // Declared first so that it is destroyed last: the components below are created in its
        // engine and have to go before it.
        QmlTestHelper qml;
        // Borrowed from the helper and null until load() has succeeded; the stack helpers and
        // evaluate() use it without a check.
        QObject *app = nullptr;
        std::unique_ptr<QQmlComponent> screenA, screenB, screenC;

        bool load(const QVariantMap &properties = {})
        {
            app = qml.load(QUrl(QStringLiteral("qrc:/Brimtel/Main.qml")), properties);
            if (!app) {
                qWarning() << qml.errors();
                return false;
            }
            // The components need the engine and are made after the window has loaded, so the
            // tests can push them at once.
            screenA = screen("screenA");
            screenB = screen("screenB");
            screenC = screen("screenC");
            return true;
        }
        // Builds a blank screen from text. The name becomes the objectName of its instances, which
        // is what current() and the lookups compare.
        std::unique_ptr<QQmlComponent> screen(const char *name)
        {
            auto component = std::make_unique<QQmlComponent>(&qml.engine());
            component->setData(QByteArray("import QtQuick\nRectangle { objectName: '") + name + "'; color: 'white' }\n",
                               QUrl(QStringLiteral("qrc:/test/screen.qml")));
            return component;
        }
        QVariant call(const char *method, QQmlComponent *component)
        {
            QVariant result;
            // A QML function is called with QVariant arguments, and their number has to match its
            // parameters. This helper therefore suits functions with two, the second being passed
            // as null here; pop takes none and is invoked directly in stackHelpers.
            QMetaObject::invokeMethod(app, method, Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(component)),
                                      Q_ARG(QVariant, QVariant()));
            return result;
        }
        QObject *stack() const { return app->property("stack").value<QObject *>(); }
        int depth() const { return stack()->property("depth").toInt(); }
        QString current() const
        {
            // With no screen on the stack the name is empty, which matches none of the names the
            // tests expect.
            auto *item = stack()->property("currentItem").value<QQuickItem *>();
            return item ? item->objectName() : QString();
        }
        // Waits out the stack's transition.
        bool settled() const
        {
            return QmlTestHelper::waitFor([this] { return !stack()->property("busy").toBool(); });
        }
        QVariant evaluate(const QString &expression)
        {
            // The window is both context and scope of the expression, so bare names such as
            // locale, confirm and showNotice resolve as they would inside Main.qml.
            QQmlExpression e(qmlContext(app), app, expression);
            return e.evaluate();
        }
    };

private slots:
    void windowCarriesTheThemeFacts()
    {
        Shell shell;
        QVERIFY(shell.load());
        QVERIFY2(shell.qml.warnings().isEmpty(), qPrintable(shell.qml.warnings().join('\n')));
        QCOMPARE(shell.qml.window()->title(), QStringLiteral("Brimtel Desktop POS"));
        QCOMPARE(shell.qml.window()->color(), QColor(0xF1, 0xF5, 0xF5));
        QCOMPARE(shell.evaluate(QStringLiteral("locale.name")).toString(), QStringLiteral("en_US"));
        QCOMPARE(shell.evaluate(QStringLiteral("font.family")).toString(), QStringLiteral("Inter"));

        // Until the home view follows the login state it shows a neutral placeholder.
        QCOMPARE(shell.depth(), 1);
        QVERIFY(QmlTestHelper::isShown(shell.qml.item(QStringLiteral("placeholderScreen"))));
        QVERIFY(!shell.qml.screenshot(QStringLiteral("shell-placeholder")).isEmpty());
    }

    void stackHelpers()
    {
        Shell shell;
        QVERIFY(shell.load());

        // Depth through this test: home and A make 2, replacing A by B keeps 2, pushing A again
        // makes 3, replaceAll leaves 1, and pop leaves it at 1.
        shell.call("push", shell.screenA.get());
        QVERIFY(shell.settled());
        QCOMPARE(shell.depth(), 2);
        QCOMPARE(shell.current(), QStringLiteral("screenA"));

        // replace swaps the top screen only; the home view stays under it.
        shell.call("replace", shell.screenB.get());
        QVERIFY(shell.settled());
        QCOMPARE(shell.depth(), 2);
        QCOMPARE(shell.current(), QStringLiteral("screenB"));
        QVERIFY(shell.qml.find(QStringLiteral("homeView")));
        // The replaced screen must be gone from the window and not just hidden. The push below
        // then makes a new instance from the same component.
        QVERIFY(!shell.qml.find(QStringLiteral("screenA")));

        // replaceAll leaves nothing to go back to.
        shell.call("push", shell.screenA.get());
        QVERIFY(shell.settled());
        QCOMPARE(shell.depth(), 3);
        shell.call("replaceAll", shell.screenC.get());
        QVERIFY(shell.settled());
        QCOMPARE(shell.depth(), 1);
        QCOMPARE(shell.current(), QStringLiteral("screenC"));
        // The removed home view may be deleted a little after the transition has ended, hence the
        // wait instead of a single look.
        QVERIFY(QmlTestHelper::waitFor([&] { return !shell.qml.find(QStringLiteral("homeView")); }));

        // pop never empties the stack.
        QVariant popped;
        QMetaObject::invokeMethod(shell.app, "pop", Q_RETURN_ARG(QVariant, popped));
        QVERIFY(shell.settled());
        QCOMPARE(shell.depth(), 1);
        QCOMPARE(shell.current(), QStringLiteral("screenC"));
    }

    void homeFollowsItsScreenUnlessHeld()
    {
        Shell shell;
        QVERIFY(shell.load());
        // Asks the home view for its item at each call, as the item changes with the screen. No
        // wait follows the property changes below, so the switch has to happen within
        // setProperty().
        auto homeItem = [&] {
            auto *item = shell.qml.find(QStringLiteral("homeView"))->property("item").value<QQuickItem *>();
            return item ? item->objectName() : QString();
        };

        shell.app->setProperty("homeScreen", QVariant::fromValue<QObject *>(shell.screenA.get()));
        QCOMPARE(homeItem(), QStringLiteral("screenA"));

        // While a login finishes on its own screen, a change of the login state waits.
        shell.app->setProperty("holdHome", true);
        // The hold has to be set before this change, or the home view would switch at once.
        shell.app->setProperty("homeScreen", QVariant::fromValue<QObject *>(shell.screenB.get()));
        QCOMPARE(homeItem(), QStringLiteral("screenA"));
        // Releasing the hold applies the screen set in the meantime, with no second change of
        // homeScreen needed.
        shell.app->setProperty("holdHome", false);
        QCOMPARE(homeItem(), QStringLiteral("screenB"));
    }

    void noticesComeFromTheCenterItIsGiven()
    {
        // Declared before the shell so that it outlives the window that uses it.
        NoticeCenter center;
        Shell shell;
        QVERIFY(shell.load({{QStringLiteral("notices"), QVariant::fromValue(&center)}}));

        // A view-model raises it from C++ without knowing QML.
        center.show(QStringLiteral("Cache reset successfully"));
        QQuickItem *bubble = shell.qml.item(QStringLiteral("noticeBubble"));
        QTRY_COMPARE(bubble->opacity(), 1.0);
        QCOMPARE(shell.qml.find(QStringLiteral("noticeText"))->property("text").toString(),
                 QStringLiteral("Cache reset successfully"));

        // And QML screens through the window.
        shell.evaluate(QStringLiteral("showNotice('Sync failed: timeout', NoticeCenter.Red)"));
        // The script runs to its end inside evaluate(), so the center can be read at once. It is
        // the same C++ object, which shows that both routes end in one place.
        QCOMPARE(center.text(), QStringLiteral("Sync failed: timeout"));
        QCOMPARE(center.kind(), NoticeCenter::Red);
        QCOMPARE(center.durationMs(), 4000);
    }

    void confirmHelper_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("notice");

        // The first column is the objectName of the button to press, the second the notice raised
        // by the callback that belongs to it.
        QTest::newRow("confirm") << "confirmDialogConfirm" << "confirmed";
        QTest::newRow("cancel") << "confirmDialogCancel" << "cancelled";
    }

    void confirmHelper()
    {
        QFETCH(QString, press);
        QFETCH(QString, notice);
        Shell shell;
        QVERIFY(shell.load());

        // The callbacks raise a notice each, which turns the choice made in QML into a text that
        // C++ can read.
        shell.evaluate(QStringLiteral(
            "confirm({ title: 'Reset Sales Cache?', text: 'This will delete all unsynced sales currently stored on this "
            "device. Use this only if you want to clear data from other accounts.', cancelText: 'Cancel', "
            "confirmText: 'Reset Now', destructive: true, "
            "onConfirmed: () => showNotice('confirmed'), onCancelled: () => showNotice('cancelled') })"));
        // Filled in by the wait below, since the dialog may not exist at the first try. It points
        // to freed memory once the dialog has removed itself, so it is not used after the click.
        QObject *dialog = nullptr;
        QVERIFY(QmlTestHelper::waitFor([&] {
            dialog = shell.qml.find(QStringLiteral("confirmDialog"));
            return dialog && dialog->property("opened").toBool();
        }));
        QCOMPARE(dialog->property("confirmText").toString(), QStringLiteral("Reset Now"));
        QVERIFY(dialog->property("destructive").toBool());
        // Both rows look alike up to the click, so one picture is enough.
        if (notice == QLatin1String("confirmed"))
            QVERIFY(!shell.qml.screenshot(QStringLiteral("shell-confirm")).isEmpty());

        QVERIFY(shell.qml.click(press));
        // No center was passed to load() here, so this is the one the window has by itself.
        auto *notices = shell.app->property("notices").value<NoticeCenter *>();
        // Read without waiting: the callback has to have run by the time click() returns.
        QCOMPARE(notices->text(), notice);
        // The dialog removes itself once closed.
        QVERIFY(QmlTestHelper::waitFor([&] { return !shell.qml.find(QStringLiteral("confirmDialog")); }));
    }
};

BRIMTEL_REGISTER_TEST(TestShell)
#include "tst_shell.moc"
