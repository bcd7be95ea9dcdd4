#pragma once

#include <QTest>
#include <nlohmann/json.hpp>

// QCOMPARE for JSON values (and anything a JSON value can be made from); prints both sides
// on a mismatch.
#define QCOMPARE_JSON(actual, expected)                                                                              \
    do {                                                                                                             \
        const nlohmann::ordered_json actual_ = (actual);                                                             \
        const nlohmann::ordered_json expected_ = (expected);                                                         \
        QVERIFY2(actual_ == expected_, qPrintable(QString::fromStdString(actual_.dump() + " != " + expected_.dump()))); \
    } while (false)
