#pragma once

#include "courts/courtday.h"
#include "courts/deadlines.h"
#include "data/basepart.h"
#include "data/historywriter.h"
#include "storage/database.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// The tables the deadlines keep in a base, beside the records, so that every station shares
// them and a backup or a base sent to a server carries them:
//
//   prazos         one row per deadline, keyed by its record's Código: the request as it was
//                  typed, the due date and warning date it was counted to, done or open, and
//                  who entered and who last changed it, when and on which machine
//   dias_forenses  the office's own court days (a comarca's anniversary, an outage the court
//                  certified), of a whole court or of one comarca
//   atos_forenses  court acts the office imported, each as its file's text; one per court and
//                  year, in place of the act the program ships
//
// Dates are kept as text aaaa-mm-dd, so that they order and compare alike in both storages,
// and times as ISO 8601 with their offset, as the history keeps them. They are the part of the
// base "prazos" (part()), the seventh version of the schema: on a server, triggers write their
// history and announce their changes.
namespace DeadlineTables {

const BasePart& part();

inline const QString kDeadlines = QStringLiteral("prazos");
inline const QString kCourtDays = QStringLiteral("dias_forenses");
inline const QString kCourtActs = QStringLiteral("atos_forenses");
// The channel a server announces every change of these tables on.
inline const QString kChangeChannel = QStringLiteral("velmora_prazos");

// The three tables, in the order they are copied.
const QStringList& tables();
// A table's columns after its id, in the order they are copied and compared.
const QStringList& columnsOf(const QString& table);

// Makes the tables and their indexes where they are missing (and on a server the notice of
// their changes and the triggers of their history): called when a base is made and when an
// older one is upgraded.
void create(const Database& db);
// The columns of a deadline its history keeps, after "prazo" (its id).
const QStringList& historyColumns();
// Whether the base has them (a base file of an earlier version may not).
bool present(const Database& db);

// Copies every row of the three tables of `from` (which may not have them) into the empty
// tables of `to`, each with its id, so that a deadline is the same one in both bases, and
// `to` goes on numbering after the highest number `from` ever gave. Gives the rows copied.
// Throws AppError.
qint64 copy(const Database& from, const Database& to);
// Throws AppError naming the table, the row and the column where `to` differs from `from`.
void compare(const Database& from, const Database& to);

// The stored forms of values.
QString dateText(QDate date); // "2026-03-05"; empty for an invalid date
QDate dateOf(const QString& text);
QString timestamp(const QDateTime& when);
QString eventCode(Deadlines::Event event); // "intimacao", "djen", "domicilio"
std::optional<Deadlines::Event> eventOf(const QString& code);
QString countingCode(Deadlines::Counting counting); // "uteis", "corridos"
std::optional<Deadlines::Counting> countingOf(const QString& code);
QString kindCode(CourtDay::Kind kind); // "sem_expediente", "inicio_tardio", "encerramento_antecipado"
std::optional<CourtDay::Kind> kindOf(const QString& code);

// ---- the change history of deadlines ----

// The actions of a deadline's events in its record's history.
inline const QString kAddedEvent = QStringLiteral("prazo incluído");
inline const QString kChangedEvent = QStringLiteral("prazo alterado");
inline const QString kDoneEvent = QStringLiteral("prazo concluído");
inline const QString kDeletedEvent = QStringLiteral("prazo excluído");
const QStringList& historyActions();
// The lines the history window shows for a deadline's event: an added or deleted deadline in
// one line, a change field by field under the deadline's name.
QList<QStringList> historyLines(const History::Event& event);

// A deadline's columns the history keeps, as stored; "prazo" holds its id.
History::Fields storedFields(const Database& db, qint64 id);
// How the history window names a deadline's column and shows its stored value.
QString fieldTitle(const QString& column);
QString shownValue(const QString& column, const QString& stored);
// One line for a deadline's fields: "Contestação — Intimação em 05/03/2026, 15 dias úteis,
// TJSP — vencimento em 26/03/2026 (quinta-feira)".
QString summaryOf(const History::Fields& fields);

// ---- the deadlines of a record ----

// Its open deadlines, each as summaryOf() gives it, by due date.
QStringList openOfRecord(const Database& db, qint64 code);
// Deletes its open deadlines, each written in the history as deleted, inside the caller's
// transaction. Gives how many.
int removeOpenOfRecord(const Database& db, qint64 code);

} // namespace DeadlineTables
