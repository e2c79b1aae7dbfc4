#pragma once

#include "benchsteps.h"
#include "storage/database.h"

#include <functional>

class SharedTable;

// The word search in the benchmark: searches as users type them, timed through the shared
// table and the results grid, beside the other tool running the very statement the program
// runs; and what the word index costs.
namespace Bench {

// Each search a median of this many runs, here and in the other tool, taken in turns after one
// run of each to warm up, so that both meet the same machine.
constexpr int kWordSearchRuns = 9;

// The other tool running statements on the same base: the time of each, in ms.
using ToolTimes = std::function<QList<double>(const QStringList& statements)>;

struct Measured {
    QString name;
    double ms;
    double toolMs;
    QString note;
};
QList<Measured> timeWordSearches(SharedTable& table, const Database& db, const ToolTimes& toolTimes);

// How much the word index adds to the base: its size beside the base's without it.
QString wordIndexSize(const Database& db);

// The index of every record built anew, as an upgrade builds it, in a transaction rolled back.
double wordIndexBuildMs(const Database& db);

} // namespace Bench
