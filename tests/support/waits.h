#pragma once

#include <QTest>

// The two waits a test may spend without a condition. Whatever must happen is waited on instead
// (QTRY_*, QSignalSpy::wait, QTest::qWaitFor).
namespace test {

// For a check that something does NOT happen: runs the event loop for ms so that a wrong write,
// signal or screen change gets its chance to show before the test looks.
inline void letFaultsShow(int ms) { QTest::qWait(ms); }

// For a test about time itself (a token falling due, a clock restarted, paced or jittered steps):
// lets ms pass with the event loop running.
inline void letTimePass(int ms) { QTest::qWait(ms); }

} // namespace test
