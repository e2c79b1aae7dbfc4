#pragma once

#include "courtcalendar.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Deadlines (prazos) counted the way the courts count them. Counting is a pure function of
// a court's calendar and a request: no storage, no clock.
//
// - Business days (CPC art. 219; CLT art. 775; Lei 9.099 art. 12-A) count only the days
//   with service; calendar days (CPP art. 798) count every day, but a count neither begins
//   nor ends on a day without service (CPP art. 798 § 3º; STF Súmula 310).
// - The notice day is left out and the last day counted (CPC art. 224); the count begins on
//   the first day with service after the notice (§ 3º); a notice on a day without service
//   is taken as given on the next day with service.
// - A day whose service starts late or ends early counts in the course of a count but is
//   never its first or last day: either moves to the next day of full service (§ 1º).
// - No day from 20 December to 20 January counts (CPC art. 220, CLT art. 775-A, CPP art.
//   798-A), unless the suspension is lifted for the deadline. A labour court's count cites
//   the CLT (arts. 775 and 775-A), the CPC's rule of a partial day through its art. 769.
namespace Deadlines {

// The notice kinds (ComboEvento).
enum class Event {
    Notice,              // "Intimação": the notice date as typed
    GazetteAvailability, // "Disponibilização no DJEN": published the next day with service
    ElectronicDomicile,  // "Intimação pelo Domicílio Judicial Eletrônico": sent, then opened
};
// "Dias úteis" / "Dias corridos" (ComboContagem).
enum class Counting { BusinessDays, CalendarDays };

QString eventText(Event event);
QString countingText(Counting counting);
// The kinds, in the order the office chooses them.
QList<Event> events();

inline constexpr int kMaxDays = 730;
// How many days with service before its due date a deadline shows as near, unless told.
inline constexpr int kDefaultWarningDays = 2;

struct Request {
    Event event = Event::Notice;
    QDate date;     // the notice, the gazette's availability or the sending, as typed
    QDate openedOn; // "Aberta em": the day an electronic notice was opened; invalid if not
    int days = 0;
    Counting counting = Counting::BusinessDays;
    bool doubled = false;          // Fazenda Pública, MP, Defensoria... (CPC arts. 180, 183, 186, 229)
    bool suspensionLifted = false; // réu preso, Maria da Penha, urgent measures (CPP art. 798-A)
};

// One day of the memory of calculation.
struct MemoryRow {
    enum class Step {
        Event,   // the date typed, when it is not yet the notice
        Waiting, // between the date typed and the notice
        Notice,  // the day the notice is taken as given (for the gazette, its publication)
        Skipped, // a day the count passes over
        Counted, // a day of the count
        Due,     // the due date
    };
    QDate date;
    Step step = Step::Counted;
    int number = 0; // its number in the count; 0 for a day not counted
    QString note;   // why it was skipped, what it is: "Sábado", "Publicação: ..."

    friend bool operator==(const MemoryRow&, const MemoryRow&) = default;
};

// The days a count looks at, from the date typed to the due date: a day of the court's
// calendar outside them, added or removed, cannot move the due date.
struct Span {
    QDate first;
    QDate last;
    bool contains(QDate day) const { return day >= first && day <= last; }
};

struct Result {
    QDate notice;   // the day the notice is taken as given (for the gazette, the publication)
    QDate firstDay; // day 1 of the count
    QDate due;
    int days = 0; // the days counted, doubled when asked
    QList<MemoryRow> memory;
    QString summary; // one paragraph: the request, the notice, the first day and the due date

    Span span() const { return {memory.isEmpty() ? QDate() : memory.front().date, due}; }
};

// The due date and memory of a request on a court's calendar. Throws AppError, in
// Portuguese, for a request that cannot be counted (no date, days out of 1 to kMaxDays, an
// opening before the sending).
Result count(const CourtCalendar& calendar, const Request& request);

// The span of a deadline kept with its request and due date: what a recount checks
// against a day added to or removed from its court's calendar.
inline Span spanOf(const Request& request, QDate due) {
    return {request.date, due};
}
// Of the spans given, the indexes of those a changed day falls in: the deadlines whose
// count must be done again.
QList<qsizetype> crossing(const QList<Span>& spans, QDate changedDay);

// The day from which a deadline shows as near: `serviceDays` days with service before
// its due date (the due date itself for 0); an invalid date for an invalid due date.
QDate warningDate(const CourtCalendar& calendar, QDate due, int serviceDays = kDefaultWarningDays);

// 20 December to 20 January, both included.
bool inYearEndSuspension(QDate date);

// "Sem o ato do tribunal para 2027: dias por lei; confira o calendário do tribunal": what a
// court's calendar of a year without its act is.
QString withoutActText(int year);

// withoutActText, one sentence for each year of a count (its first day to its due date)
// whose court has no act; empty when every year has one.
QString missingActNote(const CourtCalendar& calendar, const Result& result);

// What a calendar of a court whose states' days bind it says when the place of the case is
// unknown (no comarca, or a city of none of its states): that no state's or city's day was
// counted; empty when the place is known, or the court keeps no state's days.
QString unknownPlaceNote(const CourtCalendar& calendar);

} // namespace Deadlines
