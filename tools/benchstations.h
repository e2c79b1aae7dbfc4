#pragma once

#include <QString>

namespace Bench {

// --estacoes N --segundos S --servidor URI: N stations, each a process of its own running the
// program's classes (the connection, the shared table, the grid), adding, changing and
// searching records of one server base at once for S seconds; then every save the server
// acknowledged is looked for in the base, and every field a station changed is checked to hold
// the last value the server acknowledged for it. Prints the times of a save and of a search
// keystroke (median, 95th and 99th percentiles). `uri` is the administrator's (the base is
// prepared, and filled with `records` records when empty); the stations connect as a member of
// the staff when the administrator can make one. Throws AppError.
int runStations(const QString& uri, int stations, int seconds, int records);

// --estacao I --rodada R: one station's work (started by runStations) in the run R, what it
// did written on stdout.
int runStation(const QString& uri, int station, int seconds, const QString& run);

} // namespace Bench
