#include "recordspart.h"

#include "columns.h"
#include "historywriter.h"
#include "schema.h"
#include "serverhistory.h"
#include "storage/nativequery.h"
#include "storage/server.h"

#include <QUuid>

namespace RecordsPart {

namespace {

// Every change of the records announced to the stations listening on a server: one notice
// per statement, sent when its transaction commits.
void createChangeNotice(const Database& db) {
    Schema::exec(
        db, QStringLiteral("CREATE OR REPLACE FUNCTION velmora_aviso() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN PERFORM pg_notify('%1', ''); RETURN NULL; END $$")
                .arg(Schema::kChangeChannel));
    Schema::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS velmora_aviso ON clientes"));
    Schema::exec(db,
                 QStringLiteral(
                     "CREATE TRIGGER velmora_aviso AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON clientes "
                     "FOR EACH STATEMENT EXECUTE FUNCTION velmora_aviso()"));
}

// What the second version of the schema added (the tenth, the history's index by time).
void addVersionTwo(const Database& db) {
    History::createTable(db);
    if (db.isServer())
        createChangeNotice(db);
}

// What the third version added: the base's identity, made once.
void addVersionThree(const Database& db) {
    Schema::exec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (identidade TEXT NOT NULL)")
                         .arg(Schema::kIdentityTable));
    NativeQuery::Statement made(
        db, QStringLiteral("INSERT INTO %1 (identidade) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM %1)")
                .arg(Schema::kIdentityTable));
    made.bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces));
    made.step();
}

// What the sixth version added: on a server, the triggers that write the history and keep the
// numbering past every number stored.
void addVersionSix(const Database& db) {
    if (db.isServer())
        ServerHistory::createTriggers(db);
}

// What the eleventh version added: on a server, the table where each transaction that writes
// leaves its commit token, which tells after a lost answer to its COMMIT whether it was kept.
// The staff insert tokens and read them; the server itself deletes those older than a day, a
// hundred at a time, now and then as tokens are inserted, skipping any another transaction
// holds.
void addVersionEleven(const Database& db) {
    if (!db.isServer())
        return;
    const QString table = Server::kCommitTokens;
    Schema::exec(
        db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ficha uuid PRIMARY KEY, quando timestamptz NOT "
                           "NULL DEFAULT now())")
                .arg(table));
    Schema::exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS ix_%1_quando ON %1 (quando)").arg(table));
    NativeQuery::Statement current(db, QStringLiteral("SELECT current_schema()"));
    current.step();
    Schema::exec(
        db, QStringLiteral("CREATE OR REPLACE FUNCTION velmora_poda_confirmacoes() RETURNS trigger LANGUAGE "
                           "plpgsql SECURITY DEFINER SET search_path = %1, pg_temp AS $f$ BEGIN "
                           "IF random() < 0.02 THEN "
                           "DELETE FROM %2 WHERE ficha IN (SELECT ficha FROM %2 WHERE quando < now() - "
                           "interval '1 day' ORDER BY quando LIMIT 100 FOR UPDATE SKIP LOCKED); "
                           "END IF; RETURN NULL; END $f$")
                .arg(Columns::quoted(current.text(0)), table));
    Schema::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS velmora_poda_confirmacoes ON %1").arg(table));
    Schema::exec(
        db, QStringLiteral("CREATE TRIGGER velmora_poda_confirmacoes AFTER INSERT ON %1 FOR EACH STATEMENT "
                           "EXECUTE FUNCTION velmora_poda_confirmacoes()")
                .arg(table));
}

class Records : public BasePart {
  public:
    QString name() const override { return kName; }
    QList<Step> steps() const override {
        return {{2, addVersionTwo},
                {3, addVersionThree},
                {6, addVersionSix},
                {10, History::createTable},
                {11, addVersionEleven}};
    }
    QList<Table> tables() const override {
        return {
            {QStringLiteral("clientes"), QStringLiteral("SELECT, INSERT, UPDATE, DELETE"),
             QStringLiteral("USAGE")},
            {History::kTable, QStringLiteral("SELECT")},
            {Schema::kIdentityTable, QStringLiteral("SELECT"), {}, Storage::Both, true},
            {Schema::kVersionTable, QStringLiteral("SELECT"), {}, Storage::Server, true},
            {Server::kCommitTokens, QStringLiteral("SELECT, INSERT"), {}, Storage::Server, true},
        };
    }
    QString changeChannel() const override { return Schema::kChangeChannel; }
    qint64 copy(const Database&, const Database&) const override { return 0; }
    void compare(const Database&, const Database&) const override {}
};

} // namespace

const BasePart& part() {
    static const Records records;
    return records;
}

} // namespace RecordsPart
