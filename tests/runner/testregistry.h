#pragma once

// Included ahead of every test file that shares its folder's executable (see tests/CMakeLists.txt).
// A test file still ends in QTEST_MAIN or QTEST_GUILESS_MAIN; here that macro, instead of a main(),
// makes a function that does exactly what Qt's main would and registers it under the file's name.
// The folder's one main (testmain.cpp) runs the test named by its first argument.

#include <QtTest/qtest.h>

namespace brimteltest {
using Runner = int (*)(int argc, char *argv[]);
bool registerTest(const char *sourceFile, Runner run);
} // namespace brimteltest

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    static int brimtelRunTest(int argc, char *argv[])                                              \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    [[maybe_unused]] static const bool brimtelTestRegistered =                                     \
        brimteltest::registerTest(__FILE__, &brimtelRunTest);
