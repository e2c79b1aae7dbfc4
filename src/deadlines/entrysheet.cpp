#include "entrysheet.h"

#include "courts/courtcalendar.h"
#include "data/columns.h"
#include "deadlinetables.h"
#include "history/historyreader.h"
#include "storage/nativequery.h"

#include <QHash>
#include <QSet>

namespace EntrySheet {

namespace {

using History::Event;

bool isDeletion(const Event& event) {
    return event.actionName == DeadlineTables::kDeletedEvent;
}

// The deadline an event is of.
qint64 deadlineOf(const Event& event) {
    return (isDeletion(event) ? event.before : event.after).value(QStringLiteral("prazo")).toLongLong();
}

// The day's events by this machine's clock: a server writes its moments in UTC, a base file
// in the writing station's own time, so the texts of a day's may run a day to either side.
QVector<Event> eventsOfDay(const Database& db, QDate day) {
    QVector<Event> ofDay;
    for (const Event& event : History::eventsNamed(
             db, DeadlineTables::historyActions(), QStringLiteral("h.quando >= ? AND h.quando < ?"),
             {DeadlineTables::dateText(day.addDays(-1)), DeadlineTables::dateText(day.addDays(2))}))
        if (event.when.toLocalTime().date() == day)
            ofDay << event;
    return ofDay;
}

Entry::Kind kindOf(const Event& event) {
    if (event.actionName == DeadlineTables::kAddedEvent)
        return Entry::Kind::Entered;
    if (event.actionName == DeadlineTables::kDoneEvent)
        return Entry::Kind::Done;
    if (isDeletion(event))
        return Entry::Kind::Deleted;
    return event.after.value(QStringLiteral("motivo")).startsWith(QStringLiteral("Recontado"))
               ? Entry::Kind::Recounted
               : Entry::Kind::Changed;
}

// Each event of the day with the deadline as it stood after it, the deadline's earlier steps
// laid over one another from its entry on: a change keeps only the fields it changed.
QList<Entry> replayed(const Database& db, const QVector<Event>& ofDay) {
    QSet<qint64> codes;
    QSet<qint64> dayEvents;
    qint64 lastEvent = 0;
    for (const Event& event : ofDay) {
        codes.insert(event.code);
        dayEvents.insert(event.id);
        lastEvent = std::max(lastEvent, event.id);
    }
    QList<Entry> entries;
    for (const qint64 code : codes) {
        QHash<qint64, History::Fields> stood;
        for (const Event& event :
             History::eventsNamed(db, DeadlineTables::historyActions(),
                                  QStringLiteral("h.\"Código\" = ? AND h.id <= ?"), {code, lastEvent})) {
            History::Fields& fields = stood[deadlineOf(event)];
            if (isDeletion(event))
                fields.insert(event.before);

            else
                fields.insert(event.after);
            if (!dayEvents.contains(event.id))
                continue;
            Entry entry;
            entry.kind = kindOf(event);
            entry.stamp = {event.user, event.when.toLocalTime(), event.station};
            entry.id = deadlineOf(event);
            entry.code = event.code;
            entry.description = fields.value(QStringLiteral("descricao"));
            entry.court = fields.value(QStringLiteral("tribunal"));
            entry.due = DeadlineTables::dateOf(fields.value(QStringLiteral("vencimento")));
            entries << entry;
        }
    }
    return entries;
}

// The record's name and number, and where the deadline stands now.
void addWhatStandsNow(const Database& db, QList<Entry>& entries) {
    const QString code = Columns::quoted(Columns::kCodigo);
    NativeQuery::Statement record(
        db, QStringLiteral("SELECT \"AGE_NOME\", \"AGE_PROC\" FROM clientes WHERE %1 = ?").arg(code));
    NativeQuery::Statement deadline(db, QStringLiteral("SELECT concluido_em FROM prazos WHERE id = ?"));
    for (Entry& entry : entries) {
        record.bindInteger(1, entry.code);
        entry.recordPresent = record.step();
        if (entry.recordPresent) {
            entry.name = record.text(0);
            entry.caseNumber = record.text(1);
        }
        record.reset();
        deadline.bindInteger(1, entry.id);
        entry.deadlinePresent = deadline.step();
        if (entry.deadlinePresent)
            entry.doneOn = DeadlineTables::dateOf(deadline.text(0));
        deadline.reset();
    }
}

} // namespace

QList<Entry> ofDay(const Database& db, QDate day) {
    if (!DeadlineTables::present(db) || !day.isValid())
        return {};
    QList<Entry> entries = replayed(db, eventsOfDay(db, day));
    addWhatStandsNow(db, entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.stamp.when < b.stamp.when; });
    return entries;
}

QString kindText(Entry::Kind kind) {
    switch (kind) {
    case Entry::Kind::Entered:
        return QStringLiteral("Lançado");
    case Entry::Kind::Recounted:
        return QStringLiteral("Recontado");
    case Entry::Kind::Done:
        return QStringLiteral("Concluído");
    case Entry::Kind::Changed:
        return QStringLiteral("Alterado");
    case Entry::Kind::Deleted:
        return QStringLiteral("Excluído");
    }
    return {};
}

QStringList titles(const QString& nameTitle, const QString& caseTitle) {
    return {QStringLiteral("Hora"),
            QStringLiteral("Ação"),
            QStringLiteral("Usuário"),
            QStringLiteral("Estação"),
            nameTitle,
            caseTitle,
            QStringLiteral("Prazo"),
            QStringLiteral("Vencimento"),
            QStringLiteral("Situação")};
}

QStringList cells(const Entry& entry) {
    const QString name =
        entry.recordPresent ? entry.name : QStringLiteral("(registro %1 excluído)").arg(entry.code);
    const QString state = !entry.deadlinePresent ? QStringLiteral("Excluído")
                          : entry.doneOn.isValid()
                              ? QStringLiteral("Concluído em %1").arg(entry.doneOn.toString(u"dd/MM/yyyy"))
                              : QStringLiteral("Em aberto");
    return {entry.stamp.when.isValid() ? entry.stamp.when.toString(QStringLiteral("HH:mm")) : QString(),
            kindText(entry.kind),
            entry.stamp.user,
            entry.stamp.station,
            name,
            entry.caseNumber,
            QStringLiteral("%1 (%2)").arg(entry.description, entry.court),
            dateWithWeekday(entry.due),
            state};
}

} // namespace EntrySheet
