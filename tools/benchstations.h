#pragma once

#include <QString>

namespace Bench {

// What befalls the server while the stations work: an immediate stop and a start `restartAt`
// seconds in, one station's session killed (kill -9, and the server restarting every session)
// `killAt` seconds in; -1 for none.
struct Faults {
    int restartAt = -1;
    int killAt = -1;
};

// --estacoes N --segundos S --servidor URI [--reinicio S1] [--matar S2]: N stations, each a
// process of its own running the program's classes (the connection, the shared table, the
// grid), adding, changing and searching records of one server base at once for S seconds, the
// server failing as `faults` say; then what each station was told of each save is checked
// against the base: every save acknowledged present once, none told "not written" present,
// every field holding the last value acknowledged for it, the history an event for each save.
// Prints the times of a save and of a search keystroke (median, 95th and 99th percentiles)
// and that accounting. `uri` is the administrator's (a superuser: the base is prepared, and
// filled with `records` records when empty); the stations log in as a member of the staff
// with a password, over TCP, as an office's staff do. Restarting the server and killing a
// session take the server's own user or root on the server's machine. Throws AppError.
int runStations(const QString& uri, int stations, int seconds, int records, const Faults& faults = {});

// --estacao I --rodada R: one station's work (started by runStations) in the run R, what it
// did and what it was told written on stdout; its password comes in PGPASSWORD.
int runStation(const QString& uri, int station, int seconds, const QString& run);

} // namespace Bench
