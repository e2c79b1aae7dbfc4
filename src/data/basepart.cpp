#include "basepart.h"

#include "columns.h"
#include "common/apperror.h"
#include "storage/nativequery.h"
#include "storage/server.h"

#include <algorithm>
#include <memory>

int BasePart::firstVersion() const {
    int first = 0;
    for (const Step& step : steps())
        first = first == 0 ? step.version : std::min(first, step.version);
    return first;
}

QList<BasePart::Table> BasePart::tablesIn(const Database& db) const {
    const Storage excluded = db.isServer() ? Storage::File : Storage::Server;
    QList<Table> kept;
    for (const Table& table : tables())
        if (table.storage != excluded)
            kept << table;
    return kept;
}

QList<BasePart::Table> BasePart::dataTablesIn(const Database& db) const {
    QList<Table> data;
    for (const Table& table : tablesIn(db))
        if (!table.bookkeeping)
            data << table;
    return data;
}

namespace {

qint64 rowsOf(const Database& db, const QString& table) {
    return NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM %1").arg(table), {}).value(0);
}

} // namespace

void BasePart::compare(const Database& from, const Database& to) const {
    for (const Table& table : dataTablesIn(to)) {
        const qint64 had = BaseParts::hasTable(from, table.name) ? rowsOf(from, table.name) : 0;
        const qint64 has = rowsOf(to, table.name);
        if (had != has)
            throw AppError(QStringLiteral("O servidor não guardou a base como ela é (tabela %1, %2). "
                                          "Nada foi enviado.")
                               .arg(table.name, has < had ? QStringLiteral("faltam linhas")
                                                          : QStringLiteral("há linhas a mais")));
    }
}

namespace BaseParts {

QString definitions(const Database& db, std::span<const Column> columns) {
    QStringList parts;
    for (const Column& column : columns)
        parts << QString::fromUtf8(column.name) + u' ' +
                     QString::fromLatin1(db.isServer() ? column.serverType : column.fileType);
    return parts.join(QStringLiteral(", "));
}

QStringList names(std::span<const Column> columns) {
    QStringList list;
    for (const Column& column : columns)
        list << QString::fromUtf8(column.name);
    return list;
}

const BasePart* named(const QString& name) {
    for (const BasePart* part : all())
        if (part->name() == name)
            return part;
    return nullptr;
}

const BasePart* ofChannel(const QString& channel) {
    for (const BasePart* part : all())
        if (!channel.isEmpty() && part->changeChannel() == channel)
            return part;
    return nullptr;
}

const BasePart* tellingEvent(const QString& action) {
    for (const BasePart* part : all())
        if (part->tellsEvent(action))
            return part;
    return nullptr;
}

QList<BasePart::Step> steps() {
    QList<BasePart::Step> ordered;
    for (const BasePart* part : all())
        ordered += part->steps();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const BasePart::Step& a, const BasePart::Step& b) { return a.version < b.version; });
    return ordered;
}

int highestVersion() {
    static const int highest = [] {
        int version = 1;
        for (const BasePart::Step& step : steps())
            version = std::max(version, step.version);
        return version;
    }();
    return highest;
}

bool hasTable(const Database& db, const QString& table) {
    const QString sql = db.isServer()
                            ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                             "table_schema = current_schema() AND table_name = ?")
                            : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                             "AND name = ?");
    return NativeQuery::integers(db, sql, {table}).value(0) > 0;
}

bool owns(const QString& table) {
    for (const BasePart* part : all()) {
        for (const BasePart::Table& own : part->tables())
            if (own.name == table)
                return true;
        for (const QString& index : part->indexTables())
            if (table == index || table.startsWith(index + u'_'))
                return true;
    }
    return false;
}

void grantStaffRights(const Database& db, const QString& staffRole) {
    for (const BasePart* part : all()) {
        for (const BasePart::Table& table : part->tablesIn(db)) {
            if (!table.staffRights.isEmpty())
                NativeQuery::exec(
                    db, QStringLiteral("GRANT %1 ON %2 TO %3").arg(table.staffRights, table.name, staffRole));
            if (table.sequenceRights.isEmpty())
                continue;
            NativeQuery::Statement sequence(db, QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"));
            sequence.bindAll(
                {table.name, table.name == Columns::kTable ? Columns::kCodigo : QStringLiteral("id")});
            if (sequence.step() && !sequence.text(0).isEmpty())
                NativeQuery::exec(db, QStringLiteral("GRANT %1 ON SEQUENCE %2 TO %3")
                                          .arg(table.sequenceRights, sequence.text(0), staffRole));
        }
    }
}

qint64 lastNumber(const Database& db, const QString& table) {
    if (!db.isServer())
        return NativeQuery::integers(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                                     {table})
            .value(0);
    NativeQuery::Statement sequence(db, QStringLiteral("SELECT pg_get_serial_sequence(?, 'id')"));
    sequence.bind(1, table);
    if (!sequence.step() || sequence.text(0).isEmpty())
        return 0;
    return NativeQuery::integers(
               db,
               QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %1")
                   .arg(sequence.text(0)),
               {})
        .value(0);
}

void numberAfter(const Database& db, const QString& table, qint64 last) {
    if (last <= 0 || last <= lastNumber(db, table))
        return;
    if (db.isServer()) {
        NativeQuery::Statement sequence(db, QStringLiteral("SELECT pg_get_serial_sequence(?, 'id')"));
        sequence.bind(1, table);
        if (sequence.step() && !sequence.text(0).isEmpty())
            NativeQuery::integers(db, QStringLiteral("SELECT setval(?::regclass, ?::bigint)"),
                                  {sequence.text(0), last});
        return;
    }
    if (NativeQuery::integers(db,
                              QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ? AND sql "
                                             "LIKE '%AUTOINCREMENT%'"),
                              {table})
            .value(0) == 0)
        return; // numbered by its rows alone: nothing to remember
    NativeQuery::Statement update(
        db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"));
    update.bindAll({last, table});
    update.step();
    if (update.changes() > 0)
        return;
    NativeQuery::Statement insert(db,
                                  QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"));
    insert.bindAll({table, last});
    insert.step();
}

namespace {

// Rows written into a table a block at a time. Into an empty table a server takes each block
// in one COPY; into one that holds rows already, each row is inserted unless its key is there.
class RowWriter {
  public:
    RowWriter(const Database& to, const QString& table, const QStringList& columns, bool empty)
        : m_to(to), m_table(table), m_columns(columns) {
        if (to.isServer() && empty)
            return;
        m_insert = std::make_unique<NativeQuery::Statement>(
            to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT DO NOTHING")
                    .arg(table, columns.join(QStringLiteral(", ")),
                         QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    }
    void add(QVariantList row) {
        m_rows << std::move(row);
        if (m_rows.size() >= 2000)
            flush();
    }
    void flush() {
        if (m_insert) {
            for (const QVariantList& row : m_rows) {
                m_insert->bindAll(row);
                m_insert->step();
                m_written += m_insert->changes();
                m_insert->reset();
            }
        } else if (!m_rows.isEmpty()) {
            Server::copyRows(m_to.serverSession(), m_table, m_columns, m_rows);
            m_written += m_rows.size();
        }
        m_rows.clear();
    }
    qint64 written() const { return m_written; }

  private:
    Database m_to;
    QString m_table;
    QStringList m_columns;
    std::unique_ptr<NativeQuery::Statement> m_insert;
    QVector<QVariantList> m_rows;
    qint64 m_written = 0;
};

} // namespace

namespace {

// The columns of `wanted` the table has in `db`: a base of an earlier version may lack some.
QStringList columnsIn(const Database& db, const QString& table, const QStringList& wanted) {
    NativeQuery::Statement read(
        db, db.isServer() ? QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                           "table_schema = current_schema() AND table_name = ?")
                          : QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    read.bind(1, table);
    QStringList present;
    while (read.step())
        present << read.text(0);
    QStringList kept;
    for (const QString& column : wanted)
        if (present.contains(QString(column).remove(u'"')))
            kept << column;
    return kept;
}

} // namespace

qint64 copyTable(const Database& from, const Database& to, const QString& table, const QStringList& wanted) {
    if (!hasTable(from, table))
        return 0;
    const QStringList columns = columnsIn(from, table, wanted);
    RowWriter writer(to, table, columns, rowsOf(to, table) == 0);
    NativeQuery::Statement rows(
        from, QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(columns.join(QStringLiteral(", ")), table));
    const bool numbered = columns.first() == u"id";
    qint64 highest = 0;
    while (rows.step()) {
        if (numbered)
            highest = std::max(highest, rows.integer(0));
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << (rows.bytesView(i).isNull() ? QVariant() : QVariant(rows.text(i)));
        writer.add(std::move(row));
    }
    writer.flush();
    if (numbered)
        numberAfter(to, table, std::max(highest, lastNumber(from, table)));
    return writer.written();
}

} // namespace BaseParts
