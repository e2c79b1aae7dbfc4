#pragma once

#include "schema.h"
#include "storage/database.h"

#include <QDateTime>
#include <QMap>
#include <QString>

// Where the change history is written: every record added, changed, deleted or brought back,
// with its time, the station, the user, and the fields' old and new values, in a table of its
// own (historico) written in the same transaction as the change. Many records stored at once
// (a transfer, a conversion, a base sent to a server) are one event, without their fields.
// What a part of the base keeps for a record (its deadlines, the movements of its case seen)
// is told in the record's history too, as events of the part's own, which it names and words.
// Reading a record's history and bringing a deleted record back live in src/history.
namespace History {

inline const QString kTable = QStringLiteral("historico");

// What happened to the record's fields; OfPart: an event of a part of the base, named by it.
enum class Action {
    Added,
    Changed,
    Deleted,
    Restored,
    ManyAdded,
    OfPart,
};
// The action's name as the table keeps it and the history window shows it (none for OfPart).
QString actionName(Action action);

// Field name -> text; the empty text of a field is not kept.
using Fields = QMap<QString, QString>;

// One event as the history keeps it.
struct Event {
    qint64 id = 0;
    qint64 code = 0; // the record's Código; 0 for many records at once
    QDateTime when;
    QString station;
    QString user;
    Action action = Action::Added;
    QString actionName; // as the table keeps it: a part's own name for its events
    Fields before;
    Fields after;
};

// The columns of an event as the table keeps them, after its id.
inline const QString kEventColumns =
    QStringLiteral("\"Código\", quando, estacao, usuario, acao, antes, depois");

// A record's fields that hold text, the number left out (the event has it).
Fields filled(const Schema::Record& record);

// The table and its indexes, in a base that has none.
void createTable(const Database& db);

// Writes one event for a record: a restored record's fields (an added one's are the
// record's own, worked out when its history is read), a deleted one's last fields, or the
// fields a change changed (old and new). Throws AppError.
void recordAdded(const Database& db, qint64 code, const Schema::Record& record,
                 Action action = Action::Added);
void recordChanged(const Database& db, qint64 code, const Schema::Record& before,
                   const Schema::Record& after);
void recordDeleted(const Database& db, qint64 code, const Schema::Record& record);
// Many records stored at once, with what they came from.
void recordManyAdded(const Database& db, qint64 count, const QString& source);
// An event of a part of the base for record `code`, under the part's own name for it, with the
// fields before and after, at `when`; on a base file only: on a server the part's triggers
// write its events.
void partEvent(const Database& db, qint64 code, const QString& action, const Fields& before,
               const Fields& after, const QDateTime& when);

// Copies every event of the history of `from` into the empty history of `to`, oldest first,
// with numbers of their own; a base of the first format has none. Gives the events copied.
qint64 copyEvents(const Database& from, const Database& to);

// The station and the user an event is written with.
QString stationName();
QString userName(const Database& db);

} // namespace History
