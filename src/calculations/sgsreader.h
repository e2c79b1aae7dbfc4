#pragma once

#include "indexseries.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <utility>

// The Banco Central's public series (SGS) as its API gives them:
//   GET {address}/dados/serie/bcdata.sgs.{n}/dados?formato=json&dataInicial=dd/mm/aaaa&dataFinal=dd/mm/aaaa
// answers [{"data":"01/01/2024","valor":"0.42"}, ...]; a series given a value a day (the TR, the
// poupança) adds "datafim" and its month's value is the one of its first day.
namespace SgsReader {

constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
constexpr int kMaxEntries = 20000;

// Each month's value, in order. Throws AppError, in Portuguese, naming the series: not a
// list, an entry without its date or value, a date that does not exist, a value that is not a
// number, a month given twice, more than an answer may hold. A day other than the first of a
// daily series is left aside (counted in `leftAside`).
QList<std::pair<QDate, qint64>> parse(const QByteArray& body, const IndexSeries::Definition& series,
                                      int* leftAside = nullptr);

} // namespace SgsReader
