#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>

// The cases' movements at scale, through the classes the movements windows use: a check of many
// records against an index of the benchmark's own on 127.0.0.1, and a record's movements
// opened in a base holding thirty of them for every record.
namespace Bench {

struct CheckFigures {
    bool ran = false;
    int records = 0; // records asked for
    int requests = 0;
    int stored = 0; // movements stored
    double checkMs = 0;
    long peakMB = 0;
    double perSecond() const { return checkMs > 0 ? requests * 1000.0 / checkMs : 0.0; }
};

// --datajud-only: the first `records` records of the base `connectionText` names checked, the
// bench's earlier movements removed first. Prints the figures on one line for runCheck.
int checkOnly(const QString& connectionText, int records);
// Runs checkOnly in a process of its own, so that its peak memory is the check's.
CheckFigures runCheck(const QString& connectionText, int records);

struct OpenFigures {
    bool ran = false;
    qint64 records = 0;
    qint64 movements = 0;
    double fillMs = 0; // the movements generated, when the base did not hold them yet
    double openMs = 0; // a record's movements and its case read, as the window opens: the median
    double slowestMs = 0;
    qint64 sampleRecord = 0;
};
// Gives every record of the base `perRecord` movements (once; reused on the next run), then
// times opening the movements of records spread over the base.
OpenFigures openRecords(const Database& db, int perRecord);
// The statement the sqlite3 shell runs for the same list.
QString openStatement(qint64 record);

void printMovements(const CheckFigures& check, const OpenFigures& open, double toolOpenMs);

} // namespace Bench
