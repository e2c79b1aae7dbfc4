#pragma once

#include "hearingevents.h"
#include "storage/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

// The open deadlines of the register as iCalendar events beside the hearings: each an
// all-day event on its due date, "Prazo: DESCRIÇÃO — NOME", with the case number and the
// count's summary in its description, and two reminders, on the morning of its warning date
// and on the morning of its due date. Its UID names the base, the record and the deadline, so
// a calendar that gets it again updates it, and a record's deadline events are told by their
// names.
namespace DeadlineEvents {

struct Item {
    qint64 id = 0;
    qint64 code = 0;
    QString name;
    QString caseNumber;
    QString description;
    QString summary;
    QDate due;
    QDate warning;
    bool done = false;
};

// The hour of the morning the reminders ring.
inline constexpr int kMorningHour = 8;

QString uid(const QString& baseIdentity, qint64 code, qint64 id);
// What every deadline event of a record's UID begins with.
QString uidPrefix(const QString& baseIdentity, qint64 code);

HearingEvents::Event eventOf(const QString& baseIdentity, const Item& item,
                             const QString& caseTitle = QStringLiteral("Nº do Processo"));

// The open deadlines of the base by record, each record's by due date. Throws AppError.
QHash<qint64, QList<Item>> openByRecord(const Database& db);
// Every deadline of a record, done ones included. Throws AppError.
QList<Item> ofRecord(const Database& db, qint64 code);

} // namespace DeadlineEvents
