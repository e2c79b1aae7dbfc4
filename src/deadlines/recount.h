#pragma once

#include "calendarstore.h"
#include "deadlinestore.h"

#include <QDate>
#include <QList>
#include <QString>

// A court's calendar changed (a day added or removed, an act imported): the open deadlines
// of that court whose count crosses a changed day are counted again, and those whose due
// date moves are shown before anything of theirs is written.
namespace DeadlineRecount {

struct Item {
    Deadline deadline; // as stored when the recount was made
    QString recordName;
    QDate newDue;
    QDate newWarning;
    QString newSummary;
};

struct Recount {
    QString court;
    QString reason;           // "dia 25/03/2026 incluído no calendário do TJSP (Sem expediente: ...)"
    int checked = 0;          // open deadlines whose count crosses a changed day
    QList<Item> moved;        // their due date moves
    QList<Item> warningMoved; // only their warning date moves
    QStringList failures;     // deadlines that could not be counted again, and why

    bool isEmpty() const { return moved.isEmpty() && warningMoved.isEmpty() && failures.isEmpty(); }
};

// The open deadlines of `court` whose count crosses one of `days`, counted again on
// `calendars` (which hold the calendar as it is now). A change of one comarca (`comarca` not
// empty) touches the deadlines of that comarca alone. Reads only; throws AppError.
Recount plan(const DeadlineStore& store, const CourtCalendars& calendars, const QString& court,
             const QString& comarca, const QList<QDate>& days, const QString& reason);

// The days whose service differs between two acts of one court and year (either may be
// absent): what importing an act in place of another changes.
QList<QDate> changedDays(const CourtAct* before, const CourtAct* after);

struct Applied {
    int kept = 0;
    QStringList changedElsewhere; // deadlines another station changed since the recount was made
};
// Writes the new due and warning dates of `items`, each with its change in the history,
// in one transaction; a deadline changed or done meanwhile is left as it is and named.
Applied apply(DeadlineStore& store, const QList<Item>& items, const QString& reason);

} // namespace DeadlineRecount
