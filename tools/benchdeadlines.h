#pragma once

#include "benchsteps.h"
#include "storage/database.h"

#include <QList>

// The deadlines at an office's scale: three per record, over fourteen years, most of them done,
// and the work the deadline windows do on them.
namespace Bench {

inline constexpr int kDeadlinesPerRecord = 3;
// The deadlines the PDF step prints, beside the agenda of every record.
inline constexpr int kPrintedDeadlines = 100000;

// Writes kDeadlinesPerRecord deadlines for each of the records numbered 1 to `records`, the
// recent ones counted on their courts' calendars, the old ones done; in one transaction,
// their indexes made afterwards.
void generateDeadlines(const Database& db, int records);
qint64 deadlineCount(const Database& db);

// Opening a record's deadlines, counting and storing a new one, and the recount after a day
// is added to TJSP's calendar (then removed again, so the base stays as generated), each
// beside the sqlite3 shell's query for the same rows.
QList<Step> deadlineSteps(const Database& db, int records);

// "Prazos da Semana" as the window opens it on the benchmark's today: the calendars, the
// lawyers, the list and its first screen; for every lawyer and for one.
QList<Step> weekSteps(const Database& db);

// The first `rows` deadlines of the base by due date printed to a PDF as "Salvar PDF" of
// "Prazos da Semana" prints them. Prints "<ms> <peak MB> <rows>".
int deadlinesPdf(const Database& db, const QString& pdfPath, int rows);

} // namespace Bench
