#pragma once

#include "common/clock.h"
#include "courts/courtacts.h"
#include "courts/courtcalendar.h"
#include "stamp.h"
#include "storage/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// A day the office added to a court's calendar, as the base keeps it.
struct OfficeDay {
    qint64 id = 0;
    QString court;
    CourtDay day; // its comarca empty for the whole court
    Stamp entered;
};

// An act the office imported in place of the one the program ships for its court and year.
struct ImportedAct {
    QString court;
    int year = 0;
    QString fileName;
    Stamp entered;
};

// The court calendars of a base: the acts the program ships, those the office imported in
// their place, and the office's own days, all kept in the base so that every station counts
// alike and an update of the program's files leaves the office's own alone. Read once, then
// a value: a count, a window or a recount works on one reading.
class CourtCalendars {
  public:
    // The shipped acts alone, no office days.
    CourtCalendars();
    // What the base holds. Throws AppError when it cannot be read, or an act it keeps cannot.
    static CourtCalendars read(const Database& db);

    const CourtActs& acts() const { return m_acts; }
    // The office's days of a court, of every comarca, in date order.
    QList<OfficeDay> officeDays(const QString& court) const;
    // The acts the office imported, by court and year.
    const QList<ImportedAct>& imported() const { return m_imported; }
    std::optional<ImportedAct> importedAct(const QString& court, int year) const;
    // The comarcas the court's acts and office days name, in order, each once.
    QStringList comarcas(const QString& court) const;

    // The calendar of a court of the list of courts for one comarca (empty: the days of the
    // whole court alone). Throws AppError for a court the list does not know.
    CourtCalendar calendar(const QString& court, const QString& comarca = {}) const;

    // ---- the office's changes, each in one transaction, with who made it ----

    // Adds a day to a court's calendar (its comarca, when it has one, is the day's). Throws
    // AppError for a court the list does not know, a date out of the years accepted, an
    // empty reason, or a date the office has given that court (or comarca) already.
    static OfficeDay addOfficeDay(const Database& db, const Clock& clock, const QString& court,
                                  const CourtDay& day);
    // Removes a day the office added; false when another station removed it already.
    static bool removeOfficeDay(const Database& db, qint64 id);
    // Keeps an act in place of the shipped one of its court and year (or of one imported
    // before). Throws AppError for a court the list does not know.
    static void importAct(const Database& db, const Clock& clock, const CourtAct& act);
    // Goes back to the shipped act (or to the computed days alone) for a court's year.
    static bool removeImportedAct(const Database& db, const QString& court, int year);

  private:
    CourtActs m_acts;
    QList<OfficeDay> m_officeDays;
    QList<ImportedAct> m_imported;
    mutable QHash<QString, CourtCalendar> m_calendars;
};

// The acronym of a court of the list of courts as the list writes it ("TJSP" for "tjsp").
// Throws AppError for a court the list does not know.
QString knownCourt(const QString& court);
