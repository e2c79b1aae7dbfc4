#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The change history of a server base, written by the server itself: triggers on the records
// table write every addition, change and deletion, whoever makes it and however (the program,
// psql, a script), with the session's user (session_user), the server's time and the
// station's name (application_name), into a history no member of the staff may write. A base
// file keeps writing its history from the program (historywriter), as a shared folder cannot
// enforce it.
//
// The function the triggers run serves any table whose rows have a number: its first argument
// names the number's column, the others the fields an event keeps. A part of the base whose
// rows belong to records writes their events with triggers of its own, through
// velmora_campos(row, fields, only_filled), which gives fields as the history keeps them.
namespace ServerHistory {

// A text as an SQL literal, for the statements that make functions and triggers.
QString literal(const QString& text);
QString currentSchema(const Database& db);
// The session setting that holds the reason declareReason gave, for a part's trigger to read.
QString reasonSetting();

// The functions and the triggers on table clientes, made or made again (the sixth version of
// the schema on a server): the history, and the server's numbering moved past the numbers
// records were stored with.
void createTriggers(const Database& db);

// What the rows the program inserts next in this transaction are, as the history should tell
// them: one event each (the default), a deleted record brought back with its fields, many
// records as one event with where they came from, or records copied with their own history
// into an empty base (no event; only the base's owner may).
// The reason the rows a part changes next in this transaction are told with in their history
// (a recount of deadlines).

void declareReason(const Database& db, const QString& reason);

enum class Insertion { OneByOne, Restored, Many, Copied };
void declare(const Database& db, Insertion insertion, const QString& source = {});

// A base sent to the server's empty base brings its history, its identity and its numbering:
// three narrow doors, open to the staff only while the server's base holds no record and no
// event but those the same transaction brought. Each throws AppError otherwise.
// Events as History::kEventColumns lists them, a null QVariant for NULL.
void receiveEvents(const Database& db, const QVector<QVariantList>& events);
void receiveIdentity(const Database& db, const QString& identity);
// The numbering moved on past `last` (never back); anyone may.
void numberAfter(const Database& db, qint64 last);

} // namespace ServerHistory
