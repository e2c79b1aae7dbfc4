#include "historyreader.h"

#include "common/apperror.h"
#include "data/columns.h"
#include "data/recordreader.h"
#include "data/recordwriter.h"
#include "storage/nativequery.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <numeric>

namespace History {

namespace {

// The columns an event is read from, of the table under the name `table`.
QString readColumns(const QString& table) {
    QStringList names{QStringLiteral("id")};
    for (const QString& name : kEventColumns.split(QStringLiteral(", ")))
        names << name;
    for (QString& name : names)
        name.prepend(table + u'.');
    return names.join(QStringLiteral(", "));
}

Fields fromText(const QString& text) {
    Fields fields;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto field = object.begin(); field != object.end(); ++field)
        fields.insert(field.key(), field.value().toString());
    return fields;
}

Action actionNamed(const QString& name) {
    for (const Action action :
         {Action::Added, Action::Changed, Action::Deleted, Action::Restored, Action::ManyAdded})
        if (actionName(action) == name)
            return action;
    return Action::OfPart;
}

QVector<Event> events(const Database& db, const QString& sql, const QVariantList& values) {
    NativeQuery::Statement query(db, sql);
    query.bindAll(values);
    QVector<Event> found;
    while (query.step()) {
        Event event;
        event.id = query.integer(0);
        event.code = query.integer(1);
        event.when = QDateTime::fromString(query.text(2), Qt::ISODate);
        event.station = query.text(3);
        event.user = query.text(4);
        event.actionName = query.text(5);
        event.action = actionNamed(event.actionName);
        event.before = fromText(query.text(6));
        event.after = fromText(query.text(7));
        found.append(event);
    }
    return found;
}

// The fields a record holds now; none when it is not in the base.
Fields currentFields(const Database& db, qint64 code) {
    QList<int> everyColumn(Columns::count());
    std::iota(everyColumn.begin(), everyColumn.end(), 0);
    const StoredRows rows = readRecords(db, {&code, 1}, everyColumn);
    return rows.present(0) ? filled(rows.texts(0)) : Fields();
}

// The fields each addition gave the record, worked back from what it holds now: every
// change undone, newest first; before a deletion it held what the deletion kept.
void fillAdditions(QVector<Event>& events, Fields fields) {
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        switch (event->action) {
        case Action::Changed:
            for (auto field = event->before.begin(); field != event->before.end(); ++field) {
                if (field.value().isEmpty())
                    fields.remove(field.key());
                else
                    fields.insert(field.key(), field.value());
            }
            break;
        case Action::Deleted:
            fields = event->before;
            break;
        case Action::Added:
            if (event->after.isEmpty())
                event->after = fields;
            fields.clear();
            break;
        case Action::Restored:
        case Action::ManyAdded:
            fields.clear();
            break;
        case Action::OfPart:
            break; // a part's fields are not the record's
        }
    }
}

} // namespace

QVector<Event> ofRecord(const Database& db, qint64 code) {
    QVector<Event> found = events(db,
                                  QStringLiteral("SELECT %1 FROM %2 h WHERE h.\"Código\" = ? ORDER BY h.id")
                                      .arg(readColumns(QStringLiteral("h")), kTable),
                                  {code});
    fillAdditions(found, currentFields(db, code));
    return found;
}

QVector<Event> eventsNamed(const Database& db, const QStringList& actions, const QString& condition,
                           const QVariantList& values) {
    QVariantList bound;
    for (const QString& action : actions)
        bound << action;
    return events(db,
                  QStringLiteral("SELECT %1 FROM %2 h WHERE h.acao IN (%3) AND (%4) ORDER BY h.id")
                      .arg(readColumns(QStringLiteral("h")), kTable,
                           QStringList(actions.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                           condition),
                  bound + values);
}

QVector<Event> deletedRecords(const Database& db) {
    return events(
        db,
        QStringLiteral("SELECT %1 FROM %2 h WHERE h.acao = ? AND NOT EXISTS (SELECT 1 FROM clientes c "
                       "WHERE c.\"Código\" = h.\"Código\") AND h.id = (SELECT max(l.id) FROM %2 l WHERE "
                       "l.\"Código\" = h.\"Código\" AND l.acao = ?) ORDER BY h.id DESC")
            .arg(readColumns(QStringLiteral("h")), kTable),
        {actionName(Action::Deleted), actionName(Action::Deleted)});
}

std::optional<Fields> fieldsWhenDeleted(const Database& db, qint64 code) {
    const QVector<Event> found =
        events(db,
               QStringLiteral("SELECT %1 FROM %2 h WHERE h.\"Código\" = ? AND h.acao = ? ORDER BY h.id DESC "
                              "LIMIT 1")
                   .arg(readColumns(QStringLiteral("h")), kTable),
               {code, actionName(Action::Deleted)});
    return found.isEmpty() ? std::nullopt : std::optional(found.first().before);
}

void restore(const Database& db, qint64 code) {
    const QVector<Event> history = ofRecord(db, code);
    auto deletion = std::find_if(history.rbegin(), history.rend(),
                                 [](const Event& event) { return event.action == Action::Deleted; });
    if (deletion == history.rend())
        throw AppError(QStringLiteral("O histórico não tem a exclusão do registro %1.").arg(code));
    Schema::Record record = Schema::emptyRecord();
    record[0] = QString::number(code);
    for (auto field = deletion->before.begin(); field != deletion->before.end(); ++field) {
        const int column = Columns::indexOf(field.key());
        if (column > 0)
            record[column] = field.value();
    }
    RecordWriter writer(db);
    if (!NativeQuery::integers(db, QStringLiteral("SELECT 1 FROM clientes WHERE \"Código\" = ?"), {code})
             .isEmpty())
        throw AppError(QStringLiteral("O registro %1 está na base; não há o que restaurar.").arg(code));
    writer.restore(record);
    writer.commit();
}

} // namespace History
