#pragma once

#include "calendarstore.h"
#include "common/apperror.h"
#include "common/clock.h"
#include "courts/deadlines.h"
#include "data/historywriter.h"
#include "stamp.h"
#include "storage/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// A deadline of a record as the base keeps it: the request as the office typed it, what it
// was counted to, whether it was done, and who entered and last changed it.
struct Deadline {
    qint64 id = 0;   // 0 until stored
    qint64 code = 0; // the record's Código
    QString description;
    Deadlines::Request request;
    QString court;   // "TJSP", as the list of courts writes it
    QString comarca; // whose own days count too; empty for the whole court's alone
    QDate due;
    QDate warning;                  // from which it shows as near
    std::optional<int> warningDays; // its own days with service of warning; none: the office's
    QString summary;                // the memory of calculation's summary, as counted
    QDate doneOn;                   // invalid while open
    Stamp entered;
    Stamp changed; // empty until changed
    qint64 version = 0;

    bool done() const { return doneOn.isValid(); }
    Deadlines::Span span() const { return Deadlines::spanOf(request, due); }
};

// Another station changed or deleted the deadline since it was read: nothing was written.
class DeadlineChangedElsewhere : public AppError {
  public:
    using AppError::AppError;
};

// The deadlines of the base (table prazos): read, counted and stored. Every write is one
// short transaction that checks the deadline is still as it was read, stamps who made it and
// writes the change history, in the same transaction.
class DeadlineStore {
  public:
    explicit DeadlineStore(Database db, Clock clock = {});

    // How many days with service before its due date a deadline without days of its own
    // shows as near.
    void setDefaultWarningDays(int days) { m_warningDays = days; }
    int defaultWarningDays() const { return m_warningDays; }

    // A record's deadlines: the open ones by due date, then the done ones.
    QList<Deadline> ofRecord(qint64 code) const;
    std::optional<Deadline> find(qint64 id) const;
    // The deadlines `condition` picks, in `order`: both SQL of the program's own over the
    // table's columns, with ? for the values given. For the lists of the subsystem.
    QList<Deadline> select(const QString& condition, const QVariantList& values,
                           const QString& order = QStringLiteral("vencimento, id")) const;

    // The deadline counted on its court's calendar: its due date, warning date and summary
    // set, and the count itself for its memory. Throws AppError for a request that cannot be
    // counted or a court the list does not know.
    struct Counted {
        Deadline deadline;
        Deadlines::Result result;
    };
    Counted count(const Deadline& deadline, const CourtCalendars& calendars) const;

    // Stores a new deadline of a record, counted on `calendars`; gives it as stored. Throws
    // AppError when the record is not in the base.
    Deadline add(const Deadline& draft, const CourtCalendars& calendars);
    // Stores `changed` over the deadline `original` read, counted again. Throws
    // DeadlineChangedElsewhere when it is not as it was read.
    Deadline change(const Deadline& original, const Deadline& changed, const CourtCalendars& calendars);
    // Marks a deadline done on a day, or open again.
    Deadline markDone(const Deadline& deadline, QDate on);
    Deadline reopen(const Deadline& deadline);
    void remove(const Deadline& deadline);

    const Database& database() const { return m_db; }
    const Clock& clock() const { return m_clock; }

  private:
    Deadline write(const Deadline& original, const Deadline& changed, const QString& action);

    Database m_db;
    Clock m_clock;
    int m_warningDays = Deadlines::kDefaultWarningDays;
};
