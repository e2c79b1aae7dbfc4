// Every part of the base, each a row of the same cases: made on an empty base, brought up from
// the oldest version that has it, copied by a backup and by sending a base to a server, refused
// on the old base after sending, granted to the staff and no more, and what it keeps of a record
// removed with it where it says so. The rows are written as any program could write them: a
// value in every column, nothing the part's own code chose. Run on a base file, and again
// (_servidor) on a server.

#include "backup/databasebackup.h"
#include "common/apperror.h"
#include "data/basepart.h"
#include "data/connection.h"
#include "data/recordwriter.h"
#include "data/schema.h"
#include "data/serverrights.h"
#include "network/sendtoserver.h"
#include "storage/nativequery.h"
#include "testenvironment.h"
#include "testserver.h"

#include <QSet>
#include <QTest>

namespace {

qint64 count(const Database& db, const QString& sql, const QVariantList& values = {}) {
    return NativeQuery::integers(db, sql, values).value(0);
}

qint64 rowsOf(const Database& db, const QString& table) {
    return count(db, QStringLiteral("SELECT count(*) FROM %1").arg(table));
}

QStringList tablesOf(const Database& db) {
    NativeQuery::Statement tables(
        db, db.isServer()
                ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema "
                                 "= current_schema() ORDER BY 1")
                : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                 "LIKE 'sqlite%' ORDER BY 1"));
    QStringList names;
    while (tables.step())
        names << tables.text(0);
    return names;
}

// The columns a row is written with: all but those the base fills itself. Integers get the
// row's number ("Código" the record's), texts a text of the row.
struct Column {
    QString name;
    bool integer = false;
};

QList<Column> writtenColumns(const Database& db, const QString& table) {
    QList<Column> columns;
    if (db.isServer()) {
        NativeQuery::Statement read(
            db, QStringLiteral(
                    "SELECT column_name, data_type FROM information_schema.columns WHERE table_schema = "
                    "current_schema() AND table_name = ? AND is_generated = 'NEVER' AND "
                    "coalesce(identity_generation, '') <> 'ALWAYS' ORDER BY ordinal_position"));
        read.bind(1, table);
        while (read.step())
            columns.append({read.text(0), read.text(1).contains(u"int")});
        return columns;
    }
    NativeQuery::Statement read(db,
                                QStringLiteral("SELECT name, type FROM pragma_table_info(?) ORDER BY cid"));
    read.bind(1, table);
    while (read.step())
        columns.append({read.text(0), read.text(1).startsWith(u"INT")});
    return columns;
}

// A row of `table` for record `code`, the `n`th one written.
void addRow(const Database& db, const QString& table, qint64 code, int n) {
    QStringList names;
    QVariantList values;
    for (const Column& column : writtenColumns(db, table)) {
        names << u'"' + column.name + u'"';
        if (column.name == u"Código")
            values << code;
        else if (column.integer)
            values << 100 * code + n;
        else
            values << QStringLiteral("%1 %2-%3").arg(column.name).arg(code).arg(n);
    }
    NativeQuery::Statement insert(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u',')));
    insert.bindAll(values);
    insert.step();
}

const BasePart& partNamed(const QString& name) {
    const BasePart* part = BaseParts::named(name);
    if (!part)
        qFatal("no part %s", qPrintable(name));
    return *part;
}

// The part's tables of the office's data but the records' own, which the base's records are.
QStringList filledTables(const BasePart& part, const Database& db) {
    QStringList names;
    for (const BasePart::Table& table : part.dataTablesIn(db))
        if (table.name != u"clientes")
            names << table.name;
    return names;
}

// Two records, and a row of each of the part's tables for each of them, written by the base's
// owner (on a server, the staff may not write every table).
void fill(const TestEnvironment& env, const BasePart& part) {
    env.addRecords(env.openBase(), {{{"AGE_NOME", "Ana"}}, {{"AGE_NOME", "Bia"}}});
    const Database owner = env.onServer() ? Database::openServer(env.serverOwnerText()) : env.openBase();
    for (const QString& table : filledTables(part, owner))
        for (const qint64 code : {1, 2})
            addRow(owner, table, code, 1);
}

QMap<QString, qint64> rowsOfPart(const BasePart& part, const Database& db) {
    QMap<QString, qint64> rows;
    for (const BasePart::Table& table : part.dataTablesIn(db))
        if (BaseParts::hasTable(db, table.name))
            rows.insert(table.name, rowsOf(db, table.name));
    return rows;
}

// The rows the part keeps of records, the records and their history aside.
qint64 rowsKeptOfRecords(const BasePart& part, const Database& db) {
    qint64 total = 0;
    for (const QString& table : filledTables(part, db))
        if (table != u"historico")
            total += rowsOf(db, table);
    return total;
}

QStringList sortedRights(const QString& rights) {
    QStringList each;
    for (const QString& right : rights.split(u',', Qt::SkipEmptyParts))
        each << right.trimmed();
    each.sort();
    return each;
}

void addPartRows() {
    QTest::addColumn<QString>("part");
    for (const BasePart* part : BaseParts::all())
        QTest::newRow(qPrintable(part->name())) << part->name();
}

} // namespace

class TestBaseParts : public QObject {
    Q_OBJECT

  private slots:
    // The list names the parts in the order the versions added them, each version once.
    void thePartsFollowTheVersions() {
        int last = 0;
        for (const BasePart* part : BaseParts::all()) {
            QVERIFY2(part->firstVersion() > last, qPrintable(part->name()));
            last = part->firstVersion();
        }
        QList<int> versions;
        for (const BasePart::Step& step : BaseParts::steps())
            versions << step.version;
        QCOMPARE(QSet<int>(versions.begin(), versions.end()).size(), versions.size());
        QCOMPARE(Schema::currentVersion(), versions.last());
    }

    // Every table of a new base is one of a part's, or of its indexes: a table no part names
    // would be left out of backups, sending and the staff's rights.
    void everyTableBelongsToAPart() {
        TestEnvironment env;
        env.install();
        for (const QString& table : tablesOf(env.openBase()))
            QVERIFY2(BaseParts::owns(table), qPrintable(table + QStringLiteral(" belongs to no part")));
    }

    void madeOnAnEmptyBase_data() { addPartRows(); }
    void madeOnAnEmptyBase() {
        QFETCH(QString, part);
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        const QStringList tables = tablesOf(db);
        for (const BasePart::Table& table : partNamed(part).tablesIn(db))
            QVERIFY2(tables.contains(table.name), qPrintable(table.name));
        if (!db.isServer())
            for (const QString& index : partNamed(part).indexTables())
                QVERIFY2(tables.contains(index), qPrintable(index));
    }

    // A base of the version before the part's gets it when it is opened (on a server, when
    // its owner prepares it again), and takes its rows.
    void broughtUpFromTheVersionBefore_data() { addPartRows(); }
    void broughtUpFromTheVersionBefore() {
        QFETCH(QString, part);
        const BasePart& added = partNamed(part);
        const int before = added.firstVersion() - 1;
        TestEnvironment env;
        env.createSettingsFolder();
        env.createDataFolder();
        Database db;
        if (TestEnvironment::onServer()) {
            const QString uri =
                TestEnvironment::server().createDatabase(QStringLiteral("antes_%1").arg(part));
            const Database owner = Database::openServer(uri);
            QStringList notes;
            ServerRights::takeOwnership(owner, ServerRights::kDefaultOwner, notes);
            Schema::create(owner, true, before);
            ServerRights::actAsLogin(owner);
            for (const QString& table : filledTables(added, owner))
                QVERIFY2(!BaseParts::hasTable(owner, table), qPrintable(table));
            Schema::prepareServer(owner);
            db = Database::openServer(uri);
        } else {
            Schema::create(Database::openFile(env.basePath(), true), true, before);
            Connection connection;
            connection.setConnectionString(env.connectionText());
            connection.open();
            db = env.openBase();
            QCOMPARE(count(db, QStringLiteral("PRAGMA user_version")), Schema::currentVersion());
        }
        for (const BasePart::Table& table : added.tablesIn(db))
            QVERIFY2(BaseParts::hasTable(db, table.name), qPrintable(table.name));
        TestEnvironment::addRecords(db, {{{"AGE_NOME", "Ana"}}});
        for (const QString& table : filledTables(added, db))
            addRow(db, table, 1, 1);
    }

    // A backup is a base file holding every row of the part, from a base file or a server.
    void copiedByABackup_data() { addPartRows(); }
    void copiedByABackup() {
        QFETCH(QString, part);
        TestEnvironment env;
        env.install();
        fill(env, partNamed(part));
        const QString target = env.root() + QStringLiteral("copia.mdb");
        DatabaseBackup::copy(env.openBase(), target);
        const Database copy = Database::openFile(target);
        const QMap<QString, qint64> copied = rowsOfPart(partNamed(part), copy);
        QMap<QString, qint64> original = rowsOfPart(partNamed(part), env.openBase());
        // A server's base keeps tables a file has not (its bookkeeping aside, none of the data).
        for (auto table = original.begin(); table != original.end(); ++table)
            QCOMPARE(copied.value(table.key(), -1), table.value());
    }

    // A base file sent to a server: the server holds every row of the part, and the old base,
    // for a station still open on it, refuses a new row in each of the part's tables.
    void copiedBySendingAndRefusedAfter_data() { addPartRows(); }
    void copiedBySendingAndRefusedAfter() {
        if (TestEnvironment::onServer())
            QSKIP("a base file is sent: the same on both runs");
        QFETCH(QString, part);
        TestEnvironment env;
        env.install();
        fill(env, partNamed(part));
        const QMap<QString, qint64> original = rowsOfPart(partNamed(part), env.openBase());
        const QString uri = TestEnvironment::server().createDatabase(QStringLiteral("enviada_%1").arg(part));
        Schema::prepareServer(Database::openServer(uri));
        const SendToServer::Sent sent = SendToServer::send(env.basePath(), Database::openServer(uri));
        const Database server = Database::openServer(uri);
        for (auto table = original.begin(); table != original.end(); ++table) {
            if (table.key() == u"historico")
                QVERIFY(rowsOf(server, table.key()) >= table.value());
            else
                QCOMPARE(rowsOf(server, table.key()), table.value());
        }

        const Database old = Database::openFile(sent.keptAs);
        for (const BasePart::Table& table : partNamed(part).dataTablesIn(old)) {
            try {
                if (table.name == u"clientes") {
                    RecordWriter writer(old);
                    writer.insert(Schema::emptyRecord());
                    writer.commit();
                } else
                    addRow(old, table.name, 1, 9);
                QFAIL(qPrintable(table.name + QStringLiteral(" took a row after the base was sent")));
            } catch (const AppError& error) {
                QVERIFY2(error.message().startsWith(
                             QStringLiteral("Esta base de dados foi enviada ao servidor do escritório")),
                         qPrintable(error.message()));
            }
        }
    }

    // On a server, the staff may do with each table what its part says, and nothing with a table
    // no part gives them.
    void grantedToTheStaffAndNoMore_data() { addPartRows(); }
    void grantedToTheStaffAndNoMore() {
        if (!TestEnvironment::onServer())
            QSKIP("a base file has no roles");
        QFETCH(QString, part);
        TestEnvironment env;
        env.install();
        const Database db = env.openBase();
        for (const BasePart::Table& table : partNamed(part).tablesIn(db)) {
            NativeQuery::Statement granted(
                db, QStringLiteral(
                        "SELECT string_agg(privilege_type, ',') FROM information_schema.role_table_grants "
                        "WHERE grantee = ? AND table_schema = current_schema() AND table_name = ?"));
            granted.bindAll({Schema::kStaffRole, table.name});
            granted.step();
            QCOMPARE(sortedRights(granted.text(0)), sortedRights(table.staffRights));
            NativeQuery::Statement sequence(
                db, QStringLiteral(
                        "SELECT s, has_sequence_privilege(?, s, 'USAGE')::int, has_sequence_privilege(?, "
                        "s, 'SELECT')::int, has_sequence_privilege(?, s, 'UPDATE')::int FROM (SELECT "
                        "pg_get_serial_sequence(table_name, column_name) AS s FROM "
                        "information_schema.columns WHERE table_schema = current_schema() AND table_name "
                        "= ?) AS q WHERE s IS NOT NULL"));
            sequence.bindAll({Schema::kStaffRole, Schema::kStaffRole, Schema::kStaffRole, table.name});
            if (!sequence.step())
                continue;
            QStringList rights;
            const char* names[] = {"USAGE", "SELECT", "UPDATE"};
            for (int i = 0; i < 3; ++i)
                if (sequence.integer(i + 1) != 0)
                    rights << QString::fromLatin1(names[i]);
            QCOMPARE(sortedRights(rights.join(u',')), sortedRights(table.sequenceRights));
        }
    }

    // A record deleted with what its parts hold of it takes those rows along (a record's open
    // deadlines), each part the rows it says; deleted without them, they stay under its number.
    void removedWithItsRecord_data() { addPartRows(); }
    void removedWithItsRecord() {
        QFETCH(QString, part);
        const BasePart& owning = partNamed(part);
        TestEnvironment env;
        env.install();
        fill(env, owning);
        const Database db = env.openBase();
        const QStringList heldByFirst = owning.heldByRecord(db, 1);
        const QStringList heldBySecond = owning.heldByRecord(db, 2);
        const qint64 total = rowsKeptOfRecords(owning, db);
        {
            RecordWriter writer(db);
            QVERIFY(writer.remove(1, true));
            QVERIFY(writer.remove(2, false));
            writer.commit();
        }
        QVERIFY(owning.heldByRecord(db, 1).isEmpty());
        QCOMPARE(owning.heldByRecord(db, 2), heldBySecond);
        QCOMPARE(rowsKeptOfRecords(owning, db), total - heldByFirst.size());
    }
};

QTEST_GUILESS_MAIN(TestBaseParts)
#include "tst_baseparts.moc"
