#pragma once

#include "calendarstore.h"
#include "data/lawyernames.h"
#include "data/rowcache.h"
#include "storage/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <span>

// "Prazos da Semana": the open deadlines of the whole base due in a period, by due date,
// each with its record's name, case number and lawyer. One indexed query gives the
// deadlines' numbers in order; their texts are read a block at a time as a grid or a
// printout asks for them, so a list of any length costs what is shown of it.
class WeekList {
  public:
    // The periods the list is asked for; every one but a range of dates brings the overdue
    // deadlines too.
    enum class Period { Today, Week, Month, Range };
    // "Hoje", "Próximos 7 dias úteis", "Este mês", "Período".
    static QString periodText(Period period);
    static QList<Period> periods();

    // The due dates a period covers on `today`: `first` invalid for every overdue deadline
    // too. A week ends on the seventh day with service after today on the calendar whose
    // seventh day comes last of the courts' (a court without service on a day of the week
    // lists a day further), so that no court's week is cut short. A range is [from, to].
    struct Bounds {
        QDate first;
        QDate last;
    };
    static Bounds bounds(Period period, QDate today, const CourtCalendars& calendars, QDate from = {},
                         QDate to = {});
    // "de 05/03/2026 a 16/03/2026, com os vencidos"; for a heading.
    static QString boundsText(const Bounds& bounds, QDate today);

    // Where a deadline stands on a day.
    enum class State {
        Overdue, // its due date has passed
        Today,   // due today
        Near,    // "a vencer": from its warning date on
        Later,   // listed, before its warning date
    };
    static State stateOf(QDate due, QDate warning, QDate today);
    // "Vencido", "Vence hoje", "A vencer", "".
    static QString stateText(State state);

    struct Row {
        qint64 id = 0;
        qint64 code = 0;
        bool present = false;       // false: deleted by another station since the list was made
        bool recordPresent = false; // false: its record was deleted, the deadline kept
        QString name;
        QString caseNumber;
        QString description;
        QDate due;
        QDate warning;
        QString lawyer;
        QString court;
    };

    // The cells of a row, in the order of the list's columns (due date with its weekday,
    // situation on `today`, name, case number, deadline, lawyer).
    static QStringList cells(const Row& row, QDate today);
    static constexpr int kLawyerColumn = 5;

    WeekList() = default;
    // The open deadlines due within `bounds`, of the records `lawyers` chooses by the lawyers
    // their Advogado field names (a record deleted with its deadlines kept names none), by due
    // date. Throws AppError.
    static WeekList select(const Database& db, const Bounds& bounds,
                           const LawyerNames::Choice& lawyers = LawyerNames::Choice::everyone());

    qsizetype size() const { return m_ids.size(); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    const QVector<qint64>& ids() const { return m_ids; }
    qsizetype indexOf(qint64 id) const { return m_ids.indexOf(id); }

    // A row, read with the block around it when it is not kept. Throws AppError.
    Row row(qsizetype index) const;

    // The rows of some deadlines, in the order given. Throws AppError.
    static QVector<Row> readRows(const Database& db, std::span<const qint64> ids);

    // The lawyers the records' Advogado fields name, each once by its name's key (a field
    // naming two lawyers gives both), in order; at most `most`. Throws AppError.
    static QStringList lawyers(const Database& db, int most = 1000);

  private:
    static void nameDeletedRecord(const Database& db, Row& row);

    Database m_db;
    QVector<qint64> m_ids;
    mutable BlockCache<Row> m_cache;
};
