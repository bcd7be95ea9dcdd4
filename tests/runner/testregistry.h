#pragma once

// Included ahead of every test file that shares its folder's executable (see tests/CMakeLists.txt).
// Such a file ends in BRIMTEL_REGISTER_TEST(Class) (screens, dialogs: a GUI application) or
// BRIMTEL_REGISTER_GUILESS_TEST(Class) (a QCoreApplication) instead of a main of its own: the
// class is registered under the file's name with a runner that does what QtTest's own main does,
// and the folder's one main (testmain.cpp) runs the test named by its first argument.

#include <QtTest/qtest.h>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#endif

namespace brimteltest {

using Runner = int (*)(int argc, char *argv[]);
bool registerTest(const char *sourceFile, Runner run);

// The application QtTest's main would make for a test that needs one with a screen.
#if defined(QT_WIDGETS_LIB)
using GuiApplication = QApplication;
#elif defined(QT_GUI_LIB)
using GuiApplication = QGuiApplication;
#else
using GuiApplication = QCoreApplication;
#endif

// The class's initMain(), the application at 96 dpi, then the test object, as in QtTest's main.
template <class TestObject, class Application>
int run(int argc, char *argv[])
{
    QTest::Internal::callInitMain<TestObject>();
    Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace brimteltest

#define BRIMTEL_REGISTER_TEST(TestObject)                                                          \
    [[maybe_unused]] static const bool brimtelTestRegistered = brimteltest::registerTest(           \
        __FILE__, &brimteltest::run<TestObject, brimteltest::GuiApplication>);
#define BRIMTEL_REGISTER_GUILESS_TEST(TestObject)                                                  \
    [[maybe_unused]] static const bool brimtelTestRegistered = brimteltest::registerTest(           \
        __FILE__, &brimteltest::run<TestObject, QCoreApplication>);
