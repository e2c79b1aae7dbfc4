#pragma once

#include <QDate>
#include <QDateTime>

// The program's today. Everything that depends on the day (deadlines due this week, warning
// dates, the day a sheet is printed for) asks one clock, given to it at start-up, instead of
// the system: the environment variable VELMORA_HOJE (dd/mm/aaaa) sets the day for tests and
// demonstrations, and a test may make a clock fixed at any day.
class Clock {
  public:
    // The system's clock.
    Clock() = default;
    static Clock fixedAt(QDate day);
    // The system's clock, or the day VELMORA_HOJE names when it is set and not empty.
    // Throws AppError when it is set to something that is not a date.
    static Clock fromEnvironment();

    // The day VELMORA_HOJE's text names, "5/3/2026" and "05/03/2026" alike; an invalid date
    // for any other text.
    static QDate parseDay(const QString& text);

    bool isFixed() const { return m_day.isValid(); }
    QDate today() const;
    // Today at the system's time of day: a fixed clock's day still has its hours go by.
    QDateTime now() const;

  private:
    QDate m_day;
};
