#pragma once

#include "courtacts.h"
#include "courtday.h"
#include "localholidays.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// What a court's calendar says of one day.
struct DayStatus {
    QDate date;
    bool weekend = false;
    // The strongest of the day's entries (no service before a late start or early end);
    // nothing when the court serves in full, weekends apart.
    std::optional<CourtDay::Kind> closure;
    // Why, the strongest first: the office's own day, then an act's, then the law's.
    QList<CourtDay> entries;

    bool hasService() const { return !weekend && closure != CourtDay::Kind::NoService; }
    bool hasFullService() const { return !weekend && !closure; }
    // "Sábado", "Sem expediente: Carnaval (Provimento CSM nº 2.813/2025)", "Início tardio:
    // Quarta-feira de Cinzas, expediente a partir das 13h (...)"; empty on a day of full
    // service.
    QString why() const;
};

// The days of one court on which it does not serve in full, for any year: the days the law
// gives every court (and the Union courts' own), the court's own days by its law of
// organisation or its practice in the years it has no act (courtorganisation.h), the court's
// acts, and the office's own days, of the whole court or of one comarca. Pure: it holds what it was given and
// computes the rest, and copies share what they have computed. Safe to read from several threads.
class CourtCalendar {
  public:
    // `acts` and `officeDays` are the court's own; of the office's days, those of the whole
    // court and those of `comarca` apply (letter case and accents apart, and the state written
    // after its name). `place` gives the state's and its capital's days by law.
    CourtCalendar(const QString& court, bool ofTheUnion, const QList<CourtAct>& acts = {},
                  const QList<CourtDay>& officeDays = {}, const QString& comarca = {},
                  const LocalHolidays::Place& place = {}, bool labour = false);
    // The calendar of a court of the list of courts, with its acts among `acts`, in the place
    // its comarca names. Throws AppError for a court the list does not know.
    static CourtCalendar forCourt(const QString& court, const CourtActs& acts,
                                  const QList<CourtDay>& officeDays = {}, const QString& comarca = {});

    const QString& court() const;
    bool ofTheUnion() const;
    const QString& comarca() const;
    // The state and capital whose days by law the calendar holds.
    const LocalHolidays::Place& place() const;
    // A labour court: CLT, arts. 775 and 775-A.
    bool labour() const;
    // The court's act for a year; nothing when that year's days are the computed ones alone.
    const CourtAct* act(int year) const;
    // The years from `first` to `last` for which the court has no act: their days are the
    // law's alone.
    QList<int> yearsWithoutAct(int first, int last) const;

    // Every entry of a year, in date order, the strongest of a date first: what the court's
    // calendar lists. A date may come more than once, from the law and from an act.
    QList<CourtDay> days(int year) const;
    // An invalid date has no service.
    DayStatus status(QDate date) const;
    bool hasService(QDate date) const;
    bool hasFullService(QDate date) const;

  private:
    struct Year;
    struct Shared;
    const Year& yearTable(int year) const;
    std::shared_ptr<Shared> m_shared;
};

// "segunda-feira" ... "domingo".
QString weekdayName(QDate date);
// "19/02/2026 (quinta-feira)".
QString dateWithWeekday(QDate date);
