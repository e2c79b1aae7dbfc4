#pragma once

#include "courtday.h"

#include <QDate>
#include <QList>

// The days without service the law gives the courts, computed for any year: the national
// holidays, the movable ones from Easter, the Union courts' own days and the recess.
namespace CourtHolidays {

// Easter Sunday of a Gregorian year (the Gregorian computus).
QDate easterSunday(int year);

// The national days: 1 Jan, Carnival Monday and Tuesday, Good Friday, 21 Apr, 1 May, 7 Sep,
// 12 Oct, 2 Nov, 15 Nov, 20 Nov (from 2024) and 25 Dec. Corpus Christi is none: Lei 9.093/1995
// makes a religious day a holiday only where a city's law declares it, so it comes from the
// city's law or the court's own days (courtorganisation.h).
QList<CourtDay> nationalDays(int year, bool unionCourt);
// Lei 5.010/1966, art. 62, II and IV: Holy Wednesday to Easter Sunday, 11 Aug, 1 Nov, 8 Dec.
QList<CourtDay> unionDays(int year);
// The recess of 20 Dec to 6 Jan in every court: the days of it that fall in the year.
QList<CourtDay> recessDays(int year, bool unionCourt);

// Every computed day of a court's year, one per date, in date order. Where two reasons meet
// on a date, a Union court's Holy Week comes before the national Good Friday, and a holiday
// before the recess.
QList<CourtDay> computedDays(int year, bool unionCourt);

} // namespace CourtHolidays
