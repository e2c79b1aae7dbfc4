#include "serverhistory.h"

#include "columns.h"
#include "historywriter.h"
#include "storage/nativequery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ServerHistory {

namespace {

// The session settings the program declares its insertions with; they last to the end of
// the transaction.
const QString kDeclared = QStringLiteral("velmora.acao");
const QString kSource = QStringLiteral("velmora.origem");
const QString kCopied = QStringLiteral("cópia");
// Why the deadlines the program changes next in this transaction changed (a recount).
const QString kReason = QStringLiteral("velmora.motivo");

// A row's fields as the history keeps them: a compact JSON object of texts, in the order of
// their names, as the program writes it on a base file; only the filled ones when asked.
// None gives NULL.
void createFieldsFunction(const Database& db) {
    NativeQuery::exec(
        db,
        QStringLiteral("CREATE OR REPLACE FUNCTION velmora_campos(linha jsonb, campos text[], "
                       "so_preenchidos boolean) RETURNS text LANGUAGE sql IMMUTABLE AS $f$ "
                       "SELECT '{' || string_agg(to_json(c)::text || ':' || to_json(coalesce(linha ->> c, "
                       "''))::text, ',' ORDER BY c COLLATE \"C\") || '}' FROM unnest(campos) c "
                       "WHERE NOT so_preenchidos OR coalesce(linha ->> c, '') <> '' $f$"));
}

// The history of a table's rows. Its arguments: the column of the row's number, then the
// fields an event keeps. Inserts come a statement at a time (the rows in the transition
// table "novos"), changes and deletions a row at a time. It runs as the base's owner: the
// staff may not write the history themselves.
void createHistoryFunction(const Database& db, const QString& schema) {
    const QString added = literal(History::actionName(History::Action::Added));
    const QString restored = literal(History::actionName(History::Action::Restored));
    const QString many = literal(History::actionName(History::Action::ManyAdded));
    const QString columns =
        QStringLiteral("(\"Código\", quando, estacao, usuario, acao, antes, depois, transacao)");
    NativeQuery::exec(
        db,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION velmora_historico() RETURNS trigger LANGUAGE plpgsql SECURITY "
            "DEFINER "
            "SET search_path = %1, pg_temp AS $f$ "
            "DECLARE "
            "  chave text := TG_ARGV[0]; "
            "  campos text[] := TG_ARGV[1:]; "
            "  declarada text := coalesce(current_setting('%2', true), ''); "
            "  quando text := to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'); "
            "  estacao text := current_setting('application_name'); "
            "  velho jsonb; novo jsonb; mudados text[]; registros bigint; "
            "BEGIN "
            "  IF TG_OP = 'INSERT' THEN "
            "    IF declarada = %3 THEN "
            "      IF NOT pg_has_role(session_user, (SELECT relowner FROM pg_class WHERE oid = TG_RELID), "
            "'USAGE') THEN "
            "        RAISE EXCEPTION 'Só o dono da base grava registros com um histórico copiado.' "
            "USING ERRCODE = '42501'; "
            "      END IF; "
            "      RETURN NULL; "
            "    END IF; "
            "    IF declarada = %4 THEN "
            "      SELECT count(*) INTO registros FROM novos; "
            "      UPDATE %5 SET depois = velmora_campos(jsonb_build_object('origem', "
            "coalesce(current_setting('%6', true), ''), 'registros', ((depois::jsonb ->> "
            "'registros')::bigint "
            "+ registros)::text), ARRAY['origem', 'registros'], false) "
            "        WHERE transacao = txid_current() AND acao = %4; "
            "      IF NOT FOUND THEN "
            "        INSERT INTO %5 %7 VALUES (NULL, quando, estacao, session_user, %4, NULL, "
            "velmora_campos(jsonb_build_object('origem', coalesce(current_setting('%6', true), ''), "
            "'registros', registros::text), ARRAY['origem', 'registros'], false), txid_current()); "
            "      END IF; "
            "      RETURN NULL; "
            "    END IF; "
            "    EXECUTE format('INSERT INTO %5 %7 SELECT n.%I, $1, $2, session_user, $3, NULL, CASE WHEN $4 "
            "THEN velmora_campos(to_jsonb(n), $5, true) END, txid_current() FROM novos n ORDER BY n.%I', "
            "chave, chave) "
            "      USING quando, estacao, CASE WHEN declarada = %8 THEN %8 ELSE %9 END, declarada = %8, "
            "campos; "
            "    RETURN NULL; "
            "  END IF; "
            "  velho := to_jsonb(OLD); "
            "  IF TG_OP = 'DELETE' THEN "
            "    INSERT INTO %5 %7 VALUES ((velho ->> chave)::bigint, quando, estacao, session_user, %10, "
            "velmora_campos(velho, campos, true), NULL, txid_current()); "
            "    RETURN NULL; "
            "  END IF; "
            "  novo := to_jsonb(NEW); "
            "  mudados := ARRAY(SELECT c FROM unnest(campos) c WHERE coalesce(velho ->> c, '') <> "
            "coalesce(novo ->> c, '')); "
            "  IF cardinality(mudados) > 0 THEN "
            "    INSERT INTO %5 %7 VALUES ((novo ->> chave)::bigint, quando, estacao, session_user, %11, "
            "velmora_campos(velho, mudados, false), velmora_campos(novo, mudados, false), txid_current()); "
            "  END IF; "
            "  RETURN NULL; "
            "END $f$")
            .arg(Columns::quoted(schema), kDeclared, literal(kCopied), many, History::kTable, kSource,
                 columns, restored, added)
            .arg(literal(History::actionName(History::Action::Deleted)),
                 literal(History::actionName(History::Action::Changed))));
}

// Records stored with numbers of their own (old numbers kept, a record brought back) move
// the table's numbering past them, so that it never gives one of them again. Its argument:
// the number's column. It runs as the base's owner: the staff may not set the numbering.
void createNumberingFunction(const Database& db, const QString& schema) {
    NativeQuery::exec(
        db,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION velmora_numeracao() RETURNS trigger LANGUAGE plpgsql SECURITY "
            "DEFINER "
            "SET search_path = %1, pg_temp AS $f$ "
            "DECLARE "
            "  sequencia text := pg_get_serial_sequence(format('%I.%I', TG_TABLE_SCHEMA, TG_TABLE_NAME), "
            "TG_ARGV[0]); "
            "  maior bigint; ultimo bigint; "
            "BEGIN "
            "  EXECUTE format('SELECT max(%I) FROM novos', TG_ARGV[0]) INTO maior; "
            "  EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM %s', "
            "sequencia) INTO ultimo; "
            // Another station may take a number between the reading and the setting; it
            // would have taken one of these, and one of the two records is refused.
            "  IF maior > ultimo THEN PERFORM setval(sequencia, maior); END IF; "
            "  RETURN NULL; "
            "END $f$")
            .arg(Columns::quoted(schema)));
}

// The doors through which a base sent to the server brings what the staff may not write
// otherwise, each checking that the server's base is still empty: no record, and no event but
// those copied by this transaction, which it marks with its id made negative (so that they are
// never taken for an event it writes itself).
void createReceivingFunctions(const Database& db, const QString& schema) {
    const QString header =
        QStringLiteral("LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1, pg_temp AS $f$ ")
            .arg(Columns::quoted(schema));
    NativeQuery::exec(
        db, QStringLiteral(
                "CREATE OR REPLACE FUNCTION velmora_base_vazia() RETURNS void %1"
                "BEGIN "
                "  IF EXISTS (SELECT 1 FROM clientes) OR coalesce((SELECT transacao FROM %2 ORDER BY id "
                "LIMIT 1), -txid_current()) <> -txid_current() THEN "
                "    RAISE EXCEPTION 'Só uma base vazia recebe o histórico e a identidade de outra base.' "
                "USING ERRCODE = '42501'; "
                "  END IF; "
                "END $f$")
                .arg(header, History::kTable));
    NativeQuery::exec(
        db, QStringLiteral(
                "CREATE OR REPLACE FUNCTION velmora_recebe_historico(eventos jsonb) RETURNS void %1"
                "BEGIN "
                "  PERFORM velmora_base_vazia(); "
                "  INSERT INTO %2 (\"Código\", quando, estacao, usuario, acao, antes, depois, transacao) "
                "  SELECT e.\"Código\", e.quando, e.estacao, e.usuario, e.acao, e.antes, e.depois, "
                "-txid_current() FROM jsonb_to_recordset(eventos) AS e(\"Código\" bigint, quando text, "
                "estacao text, usuario text, acao text, antes text, depois text) "
                "  WHERE e.quando IS NOT NULL AND e.acao IS NOT NULL; "
                "END $f$")
                .arg(header, History::kTable));
    NativeQuery::exec(
        db, QStringLiteral("CREATE OR REPLACE FUNCTION velmora_recebe_identidade(identidade text) "
                           "RETURNS void %1"
                           "BEGIN "
                           "  PERFORM velmora_base_vazia(); "
                           "  UPDATE velmora_base SET identidade = velmora_recebe_identidade.identidade; "
                           "END $f$")
                .arg(header));
    NativeQuery::exec(
        db,
        QStringLiteral("CREATE OR REPLACE FUNCTION velmora_numera_depois(ultimo bigint) RETURNS void %1"
                       "DECLARE "
                       "  sequencia text := pg_get_serial_sequence('clientes', 'Código'); "
                       "  dado bigint; "
                       "BEGIN "
                       "  EXECUTE format('SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END "
                       "FROM %s', sequencia) INTO dado; "
                       "  IF ultimo > dado THEN PERFORM setval(sequencia, ultimo); END IF; "
                       "END $f$")
            .arg(header));
}

QString triggerArguments() {
    QStringList arguments{literal(Columns::kCodigo)};
    for (int i = 1; i < Columns::count(); ++i)
        arguments << literal(Columns::at(i).name);
    return arguments.join(QStringLiteral(", "));
}

void createTrigger(const Database& db, const QString& name, const QString& definition) {
    NativeQuery::exec(db, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON clientes").arg(name));
    NativeQuery::exec(db, QStringLiteral("CREATE TRIGGER %1 %2").arg(name, definition));
}

} // namespace

QString literal(const QString& text) {
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

QString currentSchema(const Database& db) {
    NativeQuery::Statement current(db, QStringLiteral("SELECT current_schema()"));
    current.step();
    return current.text(0);
}

QString reasonSetting() {
    return kReason;
}

void createTriggers(const Database& db) {
    NativeQuery::Statement current(db, QStringLiteral("SELECT current_schema()"));
    current.step();
    const QString schema = current.text(0);
    // Many records stored at once are one event, whose count each statement adds to: the
    // transaction finds its own event by its id.
    NativeQuery::exec(
        db, QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS transacao BIGINT").arg(History::kTable));
    NativeQuery::exec(db,
                      QStringLiteral("CREATE INDEX IF NOT EXISTS ix_historico_transacao ON %1 (transacao) "
                                     "WHERE acao = %2")
                          .arg(History::kTable, literal(History::actionName(History::Action::ManyAdded))));
    createFieldsFunction(db);
    createHistoryFunction(db, schema);
    createNumberingFunction(db, schema);
    createReceivingFunctions(db, schema);
    const QString arguments = triggerArguments();
    createTrigger(db, QStringLiteral("velmora_historico_inclusao"),
                  QStringLiteral("AFTER INSERT ON clientes REFERENCING NEW TABLE AS novos FOR EACH STATEMENT "
                                 "EXECUTE FUNCTION velmora_historico(%1)")
                      .arg(arguments));
    createTrigger(db, QStringLiteral("velmora_historico_mudanca"),
                  QStringLiteral("AFTER UPDATE OR DELETE ON clientes FOR EACH ROW EXECUTE FUNCTION "
                                 "velmora_historico(%1)")
                      .arg(arguments));
    createTrigger(db, QStringLiteral("velmora_numeracao"),
                  QStringLiteral("AFTER INSERT ON clientes REFERENCING NEW TABLE AS novos FOR EACH STATEMENT "
                                 "EXECUTE FUNCTION velmora_numeracao(%1)")
                      .arg(literal(Columns::kCodigo)));
}

void declareReason(const Database& db, const QString& reason) {
    NativeQuery::Statement set(db, QStringLiteral("SELECT set_config(?, ?, true)"));
    set.bindAll({kReason, reason});
    set.step();
}

void declare(const Database& db, Insertion insertion, const QString& source) {
    QString declared;
    switch (insertion) {
    case Insertion::OneByOne:
        break;
    case Insertion::Restored:
        declared = History::actionName(History::Action::Restored);
        break;
    case Insertion::Many:
        declared = History::actionName(History::Action::ManyAdded);
        break;
    case Insertion::Copied:
        declared = kCopied;
        break;
    }
    NativeQuery::Statement set(db, QStringLiteral("SELECT set_config(?, ?, true), set_config(?, ?, true)"));
    set.bindAll({kDeclared, declared, kSource, source});
    set.step();
}

} // namespace ServerHistory

namespace ServerHistory {

void receiveEvents(const Database& db, const QVector<QVariantList>& events) {
    const QStringList columns = History::kEventColumns.split(QStringLiteral(", "));
    QJsonArray rows;
    for (const QVariantList& event : events) {
        QJsonObject row;
        for (qsizetype column = 0; column < columns.size() && column < event.size(); ++column) {
            const QString name = QString(columns[column]).remove(u'"');
            if (!event[column].isNull())
                row.insert(name, column == 0 ? QJsonValue(event[column].toLongLong())
                                             : QJsonValue(event[column].toString()));
        }
        rows.append(row);
    }
    NativeQuery::Statement receive(db, QStringLiteral("SELECT velmora_recebe_historico(?::jsonb)"));
    receive.bind(1, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
    receive.step();
}

void receiveIdentity(const Database& db, const QString& identity) {
    NativeQuery::Statement receive(db, QStringLiteral("SELECT velmora_recebe_identidade(?)"));
    receive.bind(1, identity);
    receive.step();
}

void numberAfter(const Database& db, qint64 last) {
    NativeQuery::Statement number(db, QStringLiteral("SELECT velmora_numera_depois(?::bigint)"));
    number.bind(1, last);
    number.step();
}

} // namespace ServerHistory
