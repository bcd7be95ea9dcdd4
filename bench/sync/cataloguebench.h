#pragma once

#include <QCoro/QCoroTask>

// The catalogue download at 100,000 products (bench_catalogue.cpp); 0 when it ran.
QCoro::Task<int> runCatalogueBench();
