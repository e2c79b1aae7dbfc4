#pragma once

#include "data/historywriter.h"

#include <QDateTime>
#include <QVector>
#include <optional>

// A record's change history read back: its events with the fields an addition gave it, the
// records deleted and not brought back, and bringing one back with its number.
namespace History {

// The events of one record, oldest first, an addition with the fields the record was
// given.
QVector<Event> ofRecord(const Database& db, qint64 code);
// The events of the actions named `actions` that `condition` picks, a condition on the
// history's columns (of the table "h") with `values` bound to it, oldest first.
QVector<Event> eventsNamed(const Database& db, const QStringList& actions, const QString& condition,
                           const QVariantList& values);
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
