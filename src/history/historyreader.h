#pragma once

#include "data/historywriter.h"

#include <QDateTime>
#include <QVector>
#include <optional>

// A record's change history read back: its events with the fields an addition gave it, the
// records deleted and not brought back, and bringing one back with its number.
namespace History {

struct Event {
    qint64 id = 0;
    qint64 code = 0; // the record's Código; 0 for many records at once
    QDateTime when;
    QString station;
    QString user;
    Action action = Action::Added;
    Fields before;
    Fields after;
};

// The events of one record, oldest first, an addition with the fields the record was
// given.
QVector<Event> ofRecord(const Database& db, qint64 code);
// The events of deadlines (entered, changed, done, deleted) that `condition` picks, a
// condition on the history's columns with `values` bound to it, oldest first.
QVector<Event> deadlineEvents(const Database& db, const QString& condition, const QVariantList& values);
// The last deletion of every record that is not in the base now, newest first.
QVector<Event> deletedRecords(const Database& db);
// The fields a record held when it was last deleted; none when the history holds no deletion
// of it.
std::optional<Fields> fieldsWhenDeleted(const Database& db, qint64 code);

// Brings a deleted record back with its old number and the fields it had when it was
// deleted, and writes that in the history. Throws AppError when the record is in the base,
// or the history holds no deletion of it.
void restore(const Database& db, qint64 code);

} // namespace History
