#pragma once

#include "debtcalculation.h"
#include "storage/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The calculations kept with a record (see calculationtables.h): each what it asked, so that
// it reopens as it was and runs again on the series of the day it is reopened.
namespace CalculationStore {

struct Kept {
    qint64 id = 0;
    qint64 record = 0;
    QString title;
    DebtCalculation::Request request;
    qint64 totalCents = 0;
    QDateTime keptAt;
    QString keptBy;
};

// What a request is kept as, and read back. fromJson throws AppError when the text is not one.
QByteArray toJson(const DebtCalculation::Request& request);
DebtCalculation::Request fromJson(const QByteArray& json);

// Keeps a calculation with record `record`: a new row when `id` is 0, otherwise that row
// changed. Gives its id. Throws AppError.
qint64 keep(const Database& db, const Kept& kept);
// A record's calculations, the last kept first (their requests included).
QList<Kept> ofRecord(const Database& db, qint64 record);
// Throws AppError when it is not in the base.
Kept load(const Database& db, qint64 id);
void remove(const Database& db, qint64 id);

// What the window needs of a record: its client's name and case number; empty when none.
struct RecordNames {
    bool found = false;
    QString client;
    QString caseNumber;
};
RecordNames namesOf(const Database& db, qint64 record);

} // namespace CalculationStore
