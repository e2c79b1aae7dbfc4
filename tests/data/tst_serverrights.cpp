// The roles of an office's server base as a careful administrator sets them: velmora-install
// --servidor run once as the server's superuser makes an owner that can take nothing over, the
// staff role and the base; a member of the staff reads and writes the records through the
// program and psql alike and can do nothing else; the history is written by the server, with
// the session's user, the server's time and the station's name, whoever changes a record and
// however, and nobody of the staff can write, change or delete it.

#include "common/apperror.h"
#include "data/connection.h"
#include "data/recordwriter.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "deadlines/deadlinetables.h"
#include "history/historyreader.h"
#include "storage/nativequery.h"
#include "testenvironment.h"
#include "testserver.h"

#include <QDateTime>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

namespace {

std::pair<int, QString> install(const QStringList& arguments) {
    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(QStringLiteral(VELMORA_INSTALLER), arguments);
    installer.waitForFinished(60000);
    return {installer.exitCode(), QString::fromUtf8(installer.readAll())};
}

} // namespace

class TestServerRights : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!m_server.running())
            QFAIL(qPrintable(m_server.failure()));
        m_server.sql(
            QStringLiteral("postgres"),
            QStringLiteral("CREATE ROLE maria LOGIN; CREATE ROLE pedro LOGIN; CREATE ROLE %1 NOLOGIN; "
                           "GRANT %1 TO maria")
                .arg(Schema::kStaffRole));
        // The office's base, prepared as the administrator prepares it, with two records.
        const auto [code, output] = install({QStringLiteral("--servidor"), m_server.createDatabase(kBase)});
        QVERIFY2(code == 0, qPrintable(output));
        TestEnvironment::addRecords(Database::openServer(m_server.uri(kBase)),
                                    {{{"AGE_NOME", "Ana"}}, {{"AGE_NOME", "Bia"}}});
    }

    // The installer, run as the superuser over the local socket, makes an owner role without
    // login that can create no role nor database, gives it the base, and says how staff are
    // added; run again, it changes nothing.
    void installerMakesAnOwnerThatTakesNothingOver() {
        const QString uri = m_server.createDatabase(QStringLiteral("instalada"));
        for (int run = 0; run < 2; ++run) {
            const auto [code, output] = install({QStringLiteral("--servidor"), uri});
            QVERIFY2(code == 0, qPrintable(output));
            QVERIFY2(output.contains(QStringLiteral("CREATE ROLE maria LOGIN PASSWORD")) &&
                         output.contains(QStringLiteral("IN ROLE velmora_equipe;")),
                     qPrintable(output));
        }
        const QString database = QStringLiteral("instalada");
        QCOMPARE(
            m_server.sql(database, QStringLiteral("SELECT rolsuper, rolcreaterole, rolcreatedb, rolcanlogin "
                                                  "FROM pg_roles WHERE rolname = 'velmora'")),
            QStringLiteral("f|f|f|f"));
        QCOMPARE(
            m_server.sql(database, QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE "
                                                  "datname = current_database()")),
            QStringLiteral("velmora"));
        QCOMPARE(m_server.sql(database, QStringLiteral("SELECT string_agg(DISTINCT tableowner, ',') FROM "
                                                       "pg_tables WHERE schemaname = 'public'")),
                 QStringLiteral("velmora"));
        QCOMPARE(m_server.sql(database, QStringLiteral("SELECT versao FROM velmora_versao")),
                 QString::number(Schema::currentVersion()));
        // What the owner of the README of old could do, this owner cannot.
        for (const char* takeOver :
             {"GRANT pg_execute_server_program TO velmora", "CREATE ROLE outro LOGIN SUPERUSER",
              "CREATE ROLE outro LOGIN", "COPY clientes FROM PROGRAM 'id'", "CREATE DATABASE outra"}) {
            const QString output = m_server.sql(
                database, QStringLiteral("SET ROLE velmora; %1").arg(QString::fromLatin1(takeOver)));
            QVERIFY2(output.contains(QStringLiteral("ERROR")), qPrintable(takeOver + (u' ' + output)));
        }
    }

    // An owner made as the README of old said (CREATEROLE, LOGIN) loses what let it take the
    // server over when the administrator runs the installer; its base stays its own.
    void anOwnerOfOldIsMadeSafe() {
        m_server.sql(QStringLiteral("postgres"),
                     QStringLiteral("CREATE ROLE dono_antigo LOGIN CREATEROLE CREATEDB"));
        m_server.sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE antiga OWNER dono_antigo"));
        const auto [code, output] =
            install({QStringLiteral("--servidor"), m_server.uri(QStringLiteral("antiga"))});
        QVERIFY2(code == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("não pode mais criar papéis nem bases")), qPrintable(output));
        QCOMPARE(
            m_server.sql(QStringLiteral("antiga"),
                         QStringLiteral("SELECT rolcreaterole, rolcreatedb, rolcanlogin, "
                                        "pg_get_userbyid((SELECT datdba FROM pg_database WHERE datname = "
                                        "'antiga')) FROM pg_roles WHERE rolname = 'dono_antigo'")),
            QStringLiteral("f|f|t|dono_antigo"));
    }

    // What a member of the staff may not do, in psql on the office's base: each refused, and
    // nothing changed by it.
    void staffMayDoNothingElse_data() {
        QTest::addColumn<QString>("statements");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char* name, const char* statements, const char* refusal) {
            QTest::newRow(name) << QString::fromUtf8(statements) << QString::fromUtf8(refusal);
        };
        row("an event of the history made up",
            "INSERT INTO historico (\"Código\", quando, estacao, usuario, acao) VALUES (1, "
            "'2019-01-01T10:00:00', "
            "'outra', 'joao', 'exclusão')",
            "permission denied for table historico");
        row("an event of the history changed", "UPDATE historico SET usuario = 'joao'",
            "permission denied for table historico");
        row("the history deleted", "DELETE FROM historico", "permission denied for table historico");
        row("the history emptied", "TRUNCATE historico", "permission denied for table historico");
        row("events brought into a base that has records",
            "SELECT velmora_recebe_historico('[{\"Código\": 1, \"quando\": \"2019-01-01\", \"acao\": "
            "\"exclusão\"}]')",
            "Só uma base vazia");
        row("records stored without their history",
            "SET velmora.acao = 'cópia'; INSERT INTO clientes (\"AGE_NOME\") VALUES ('Sem rastro')",
            "Só o dono da base");
        row("the history's triggers switched off", "ALTER TABLE clientes DISABLE TRIGGER ALL",
            "must be owner of table clientes");
        row("the numbering set back", "SELECT setval(pg_get_serial_sequence('clientes', 'Código'), 1)",
            "permission denied for sequence");
        row("the base's identity changed", "UPDATE velmora_base SET identidade = 'outra'",
            "permission denied for table velmora_base");
        row("the identity brought into a base that has records", "SELECT velmora_recebe_identidade('outra')",
            "Só uma base vazia");
        row("the version changed", "UPDATE velmora_versao SET versao = 1",
            "permission denied for table velmora_versao");
        row("a temporary table", "CREATE TEMPORARY TABLE rascunho (x int)",
            "permission denied to create temporary tables");
        row("a table of one's own", "CREATE TABLE minha (x int)", "permission denied for schema public");
        row("the cluster's databases listed", "SELECT datname FROM pg_database",
            "permission denied for table pg_database");
        row("psql's list of databases", "\\l", "permission denied for table pg_database");
        row("the cluster's roles listed", "SELECT rolname FROM pg_roles",
            "permission denied for view pg_roles");
        row("psql's list of roles", "\\du", "permission denied");
        row("the cluster's sessions listed", "SELECT usename, datname FROM pg_stat_activity",
            "permission denied for view pg_stat_activity");
        row("the records dropped", "DROP TABLE clientes", "must be owner of table clientes");
        row("the records emptied", "TRUNCATE clientes", "permission denied for table clientes");
        row("the table changed", "ALTER TABLE clientes ADD COLUMN x text", "must be owner of table clientes");
        row("a program run on the server", "COPY clientes FROM PROGRAM 'id'", "pg_execute_server_program");
        row("a file of the server read", "SELECT pg_read_file('/etc/passwd')",
            "permission denied for function pg_read_file");
        row("a trigger function run by hand", "SELECT velmora_numeracao()", "permission denied for function");
        row("a commit token changed", "UPDATE velmora_confirmacoes SET quando = now()",
            "permission denied for table velmora_confirmacoes");
        row("a commit token deleted", "DELETE FROM velmora_confirmacoes",
            "permission denied for table velmora_confirmacoes");
        row("the commit tokens emptied", "TRUNCATE velmora_confirmacoes",
            "permission denied for table velmora_confirmacoes");
        row("the tokens' pruning run by hand", "SELECT velmora_poda_confirmacoes()",
            "permission denied for function");
    }
    void staffMayDoNothingElse() {
        QFETCH(QString, statements);
        QFETCH(QString, refusal);
        const auto state = [this] {
            return m_server.sql(
                kBase, QStringLiteral("SELECT (SELECT count(*) FROM clientes), (SELECT count(*) FROM "
                                      "historico), (SELECT identidade FROM velmora_base), "
                                      "to_regclass('clientes') IS NOT NULL, (SELECT count(*) FROM "
                                      "pg_trigger WHERE tgenabled = 'O' AND tgrelid = "
                                      "'clientes'::regclass)"));
        };
        // A number taken by an insert refused is never given again; the numbering never goes back.
        const auto numbering = [this] {
            return m_server
                .sql(kBase, QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence('clientes', "
                                           "'Código')::regclass)"))
                .toLongLong();
        };
        const QString before = state();
        const qint64 numberedBefore = numbering();
        const QString output = m_server.sqlAs(kBase, QStringLiteral("maria"), statements);
        QVERIFY2(output.contains(refusal), qPrintable(output));
        QCOMPARE(state(), before);
        QVERIFY(numbering() >= numberedBefore);
    }

    // Only the office's base lets the staff in, when pg_hba.conf says so as the README does, and
    // a login outside the staff role is refused it.
    void staffReachTheirBaseAlone() {
        m_server.setAccessRules(QStringLiteral("local all %1 trust\n"
                                               "local %2 +%3 trust\n"
                                               "local %2 pedro trust\n")
                                    .arg(TestServer::superuser(), kBase, Schema::kStaffRole));
        const QString elsewhere =
            m_server.sqlAs(QStringLiteral("postgres"), QStringLiteral("maria"), QStringLiteral("SELECT 1"));
        const QString outsider = m_server.sqlAs(kBase, QStringLiteral("pedro"), QStringLiteral("SELECT 1"));
        const QString member = m_server.sqlAs(kBase, QStringLiteral("maria"), QStringLiteral("SELECT 1"));
        m_server.setAccessRules(TestServer::defaultAccessRules());
        QVERIFY2(elsewhere.contains(QStringLiteral("no pg_hba.conf entry")), qPrintable(elsewhere));
        QVERIFY2(outsider.contains(QStringLiteral("permission denied for database")), qPrintable(outsider));
        QCOMPARE(member, QStringLiteral("1"));
        // Even with a rule that lets it in, the database refuses a login outside the staff.
        QVERIFY(m_server.sqlAs(kBase, QStringLiteral("pedro"), QStringLiteral("SELECT 1"))
                    .contains(QStringLiteral("User does not have CONNECT privilege")));
    }

    // Changes made in psql by a member of the staff are in the history, with the session's
    // user, the station psql named and the server's time, and read back as the program's are.
    void historyOfChangesMadeInPsql() {
        const QString station = QStringLiteral("estacao-da-maria");
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
        const QString output = m_server.sqlAs(
            kBase, QStringLiteral("maria"),
            QStringLiteral(
                "INSERT INTO clientes (\"AGE_NOME\", \"AGE_TEL\") VALUES ('Zeca', '1111'); "
                "UPDATE clientes SET \"AGE_TEL\" = '2222', \"AGE_CIDADE\" = 'Santos' WHERE \"AGE_NOME\" "
                "= 'Zeca'; DELETE FROM clientes WHERE \"AGE_NOME\" = 'Zeca'; "
                "SELECT count(*) FROM historico WHERE usuario <> 'maria' AND estacao = '%1'")
                .arg(station),
            station);
        QCOMPARE(output, QStringLiteral("0"));
        const Database db = Database::openServer(m_server.uri(kBase));
        const qint64 code =
            m_server
                .sql(
                    kBase,
                    QStringLiteral("SELECT max(\"Código\") FROM historico WHERE estacao = '%1'").arg(station))
                .toLongLong();
        const QVector<History::Event> events = History::ofRecord(db, code);
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[0].action, History::Action::Added);
        QCOMPARE(events[0].after, (History::Fields{{"AGE_NOME", "Zeca"}, {"AGE_TEL", "1111"}}));
        QCOMPARE(events[1].action, History::Action::Changed);
        QCOMPARE(events[1].before, (History::Fields{{"AGE_CIDADE", ""}, {"AGE_TEL", "1111"}}));
        QCOMPARE(events[1].after, (History::Fields{{"AGE_CIDADE", "Santos"}, {"AGE_TEL", "2222"}}));
        QCOMPARE(events[2].action, History::Action::Deleted);
        QCOMPARE(events[2].before,
                 (History::Fields{{"AGE_CIDADE", "Santos"}, {"AGE_NOME", "Zeca"}, {"AGE_TEL", "2222"}}));
        for (const History::Event& event : events) {
            QCOMPARE(event.user, QStringLiteral("maria"));
            QCOMPARE(event.station, station);
            QVERIFY2(event.when >= before && event.when <= QDateTime::currentDateTimeUtc().addSecs(2),
                     qPrintable(event.when.toString(Qt::ISODate)));
        }
        // Deleted in psql, it can be brought back as one deleted in the program.
        History::restore(db, code);
        QCOMPARE(History::ofRecord(db, code).last().action, History::Action::Restored);
    }

    // A deadline entered, done and deleted in psql by a member of the staff is in its record's
    // history as well, the way the program's are.
    void deadlineChangesMadeInPsql() {
        const QString station = QStringLiteral("estacao-do-prazo");
        m_server.sqlAs(
            kBase, QStringLiteral("maria"),
            QStringLiteral(
                "INSERT INTO clientes (\"AGE_NOME\") VALUES ('Prazo em psql'); "
                "INSERT INTO prazos (\"Código\", descricao, evento, data, dias, contagem, tribunal, "
                "vencimento, aviso, lancado_por, lancado_em, lancado_estacao) SELECT max(\"Código\"), "
                "'Contestação', 'intimacao', '2026-03-05', 15, 'uteis', 'TJSP', '2026-03-26', '2026-03-24', "
                "'maria', '2026-03-05T10:00:00', 'x' FROM clientes; "
                "UPDATE prazos SET concluido_em = '2026-03-20' WHERE descricao = 'Contestação'; "
                "DELETE FROM prazos WHERE descricao = 'Contestação'"),
            station);
        const Database db = Database::openServer(m_server.uri(kBase));
        const qint64 code =
            m_server.sql(kBase, QStringLiteral("SELECT max(\"Código\") FROM clientes")).toLongLong();
        const QVector<History::Event> events = History::ofRecord(db, code);
        QCOMPARE(events.size(), 4);
        QCOMPARE(events[1].actionName, DeadlineTables::kAddedEvent);
        QCOMPARE(events[1].after.value(QStringLiteral("vencimento")), QStringLiteral("2026-03-26"));
        QCOMPARE(events[2].actionName, DeadlineTables::kDoneEvent);
        QCOMPARE(events[2].after.value(QStringLiteral("concluido_em")), QStringLiteral("2026-03-20"));
        QCOMPARE(events[2].after.value(QStringLiteral("descricao")), QStringLiteral("Contestação"));
        QCOMPARE(events[3].actionName, DeadlineTables::kDeletedEvent);
        QCOMPARE(events[3].before.value(QStringLiteral("dias")), QStringLiteral("15"));
        for (const History::Event& event : events) {
            QCOMPARE(event.user, QStringLiteral("maria"));
            QCOMPARE(event.station, station);
        }
    }

    // The program, as a member of the staff, does its work as always: adds, changes, deletes,
    // brings a record back with its number, keeps old numbers and learns the next number, its
    // history written with its station's name.
    void staffWorkAsAlwaysThroughTheProgram() {
        Connection connection;
        connection.setConnectionString(m_server.uri(kBase, QStringLiteral("maria")));
        connection.open();
        QCOMPARE(connection.readOnlyReason(), QString());
        SharedTable table(&connection);
        table.open();
        table.append();
        table.setFieldText(QStringLiteral("AGE_NOME"), QStringLiteral("Dora"));
        table.post();
        const qint64 dora = table.fieldText(0).toLongLong();
        table.edit();
        table.setFieldText(QStringLiteral("AGE_BAIRRO"), QStringLiteral("Centro"));
        table.post();
        table.remove();
        History::restore(connection.database(), dora);
        const qint64 next = Schema::nextRecordNumber(connection.database());
        QVERIFY(next > dora);
        RecordWriter writer(connection.database());
        Schema::Record old = Schema::emptyRecord();
        old[0] = QString::number(next + 10);
        old[1] = QStringLiteral("Número antigo");
        QCOMPARE(writer.insert(old), next + 10);
        QCOMPARE(writer.insert(Schema::emptyRecord()), next + 11); // the server's numbering went past it
        writer.commit();
        QCOMPARE(m_server.sql(kBase,
                              QStringLiteral("SELECT string_agg(acao, ',' ORDER BY id) FROM historico WHERE "
                                             "\"Código\" = %1 AND usuario = 'maria' AND estacao = '%2'")
                                  .arg(dora)
                                  .arg(QSysInfo::machineHostName())),
                 QStringLiteral("inclusão,alteração,exclusão,restauração"));
    }

    // Each save leaves its commit token, which the staff may insert and read; the server itself
    // prunes those older than a day as tokens are inserted, a token younger kept.
    void commitTokensLeftAndPruned() {
        const QString tokens = QStringLiteral("SELECT count(*) FROM velmora_confirmacoes");
        const qint64 before = m_server.sql(kBase, tokens).toLongLong();
        Connection connection;
        connection.setConnectionString(m_server.uri(kBase, QStringLiteral("maria")));
        connection.open();
        SharedTable table(&connection);
        table.open();
        table.append();
        table.setFieldText(QStringLiteral("AGE_NOME"), QStringLiteral("Edu"));
        table.post();
        QCOMPARE(m_server.sql(kBase, tokens).toLongLong(), before + 1);
        m_server.sql(
            kBase, QStringLiteral("INSERT INTO velmora_confirmacoes VALUES (gen_random_uuid(), now() - "
                                  "interval '25 hours'), (gen_random_uuid(), now() - interval '23 hours')"));
        const QString output = m_server.sqlAs(
            kBase, QStringLiteral("maria"),
            QStringLiteral(
                "DO $$ BEGIN FOR i IN 1..600 LOOP INSERT INTO velmora_confirmacoes (ficha) VALUES "
                "(gen_random_uuid()); END LOOP; END $$; SELECT count(*) FROM velmora_confirmacoes"));
        QVERIFY2(output.toLongLong() > 600, qPrintable(output));
        QCOMPARE(
            m_server.sql(kBase, QStringLiteral("SELECT count(*) FILTER (WHERE quando < now() - interval '1 "
                                               "day'), count(*) FILTER (WHERE quando < now() - interval '22 "
                                               "hours') FROM velmora_confirmacoes")),
            QStringLiteral("0|1"));
    }

  private:
    static inline const QString kBase = QStringLiteral("escritorio");
    TestServer m_server;
};

QTEST_GUILESS_MAIN(TestServerRights)
#include "tst_serverrights.moc"
