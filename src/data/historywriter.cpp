#include "historywriter.h"

#include "columns.h"
#include "common/apperror.h"
#include "serverhistory.h"
#include "storage/nativequery.h"
#include "storage/server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace History {

namespace {

QString toText(const Fields& fields) {
    if (fields.isEmpty())
        return {};
    QJsonObject object;
    for (auto field = fields.begin(); field != fields.end(); ++field)
        object.insert(field.key(), field.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void write(const Database& db, qint64 code, const QString& action, const Fields& before, const Fields& after,
           const QDateTime& when = QDateTime::currentDateTime()) {
    NativeQuery::Statement insert(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kTable, kEventColumns));
    insert.bindAll({code > 0 ? QVariant(code) : QVariant(),
                    when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate), stationName(),
                    userName(db), action, before.isEmpty() ? QVariant() : toText(before),
                    after.isEmpty() ? QVariant() : toText(after)});
    insert.step();
}

} // namespace

Fields filled(const Schema::Record& record) {
    Fields fields;
    for (int i = 1; i < Columns::count(); ++i)
        if (!record.value(i).isEmpty())
            fields.insert(Columns::at(i).name, record[i]);
    return fields;
}

QString actionName(Action action) {
    switch (action) {
    case Action::Added:
        return QStringLiteral("inclusão");
    case Action::Changed:
        return QStringLiteral("alteração");
    case Action::Deleted:
        return QStringLiteral("exclusão");
    case Action::Restored:
        return QStringLiteral("restauração");
    case Action::ManyAdded:
        return QStringLiteral("inclusão de vários");
    case Action::OfPart:
        break;
    }
    return {};
}

void createTable(const Database& db) {
    const QString number = db.isServer() ? QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                                         : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString code = db.isServer() ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    NativeQuery::exec(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id %2, \"Código\" %3, quando TEXT NOT NULL, "
                           "estacao TEXT, usuario TEXT, acao TEXT NOT NULL, antes TEXT, depois TEXT)")
                .arg(kTable, number, code));
    NativeQuery::exec(
        db,
        QStringLiteral("CREATE INDEX IF NOT EXISTS ix_historico_codigo ON %1 (\"Código\", id)").arg(kTable));
    // The events of a day ("Prazos lançados").
    NativeQuery::exec(
        db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_historico_quando ON %1 (quando)").arg(kTable));
}

// A record added keeps no copy of its fields in the history: the record holds them, and
// ofRecord() works them out from it and from the changes since.
void recordAdded(const Database& db, qint64 code, const Schema::Record& record, Action action) {
    write(db, code, actionName(action), {}, action == Action::Added ? Fields() : filled(record));
}

void recordChanged(const Database& db, qint64 code, const Schema::Record& before,
                   const Schema::Record& after) {
    Fields old;
    Fields now;
    for (int i = 1; i < Columns::count(); ++i) {
        if (before.value(i) == after.value(i))
            continue;
        old.insert(Columns::at(i).name, before.value(i));
        now.insert(Columns::at(i).name, after.value(i));
    }
    if (!old.isEmpty())
        write(db, code, actionName(Action::Changed), old, now);
}

void recordDeleted(const Database& db, qint64 code, const Schema::Record& record) {
    write(db, code, actionName(Action::Deleted), filled(record), {});
}

void recordManyAdded(const Database& db, qint64 count, const QString& source) {
    write(db, 0, actionName(Action::ManyAdded), {},
          {{QStringLiteral("registros"), QString::number(count)}, {QStringLiteral("origem"), source}});
}

void partEvent(const Database& db, qint64 code, const QString& action, const Fields& before,
               const Fields& after, const QDateTime& when) {
    if (!db.isServer())
        write(db, code, action, before, after, when);
}

qint64 copyEvents(const Database& from, const Database& to) {
    if (!from.isServer() &&
        NativeQuery::integers(
            from, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {kTable})
            .isEmpty())
        return 0;
    constexpr int kBatch = 2000;
    const QStringList columns = kEventColumns.split(QStringLiteral(", "));
    NativeQuery::Statement events(from,
                                  QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(kEventColumns, kTable));
    std::unique_ptr<NativeQuery::Statement> insert;
    if (!to.isServer())
        insert = std::make_unique<NativeQuery::Statement>(
            to,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kTable, kEventColumns));
    QVector<QVariantList> rows;
    qint64 copied = 0;
    const auto write = [&] {
        if (insert) {
            for (const QVariantList& row : rows) {
                insert->bindAll(row);
                insert->step();
                insert->reset();
            }
        } else {
            ServerHistory::receiveEvents(to, rows);
        }
        copied += rows.size();
        rows.clear();
    };
    while (events.step()) {
        QVariantList row;
        for (int column = 0; column < columns.size(); ++column) {
            const QString text = events.text(column);
            row << (text.isEmpty() ? QVariant() : QVariant(text));
        }
        rows << row;
        if (rows.size() == kBatch)
            write();
    }
    write();
    return copied;
}

QString stationName() {
    return QSysInfo::machineHostName();
}

// On a server, the login the station connected with; on a base file, the system's user.
QString userName(const Database& db) {
    if (db.isServer())
        return QString::fromUtf8(PQuser(db.serverHandle()));
    // Looked up once: the account database may be read from a file or the network.
    static const QString systemUser = [] {
        if (const passwd* entry = ::getpwuid(::getuid()))
            return QString::fromLocal8Bit(entry->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return systemUser;
}

} // namespace History
