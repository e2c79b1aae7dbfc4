// An office's base file sent to its server: every record with its number and every
// character, the history with it, the numbering going on past the old numbers; the old
// base renamed, refusing changes, and a note telling where it went. A server that holds
// records, a send given up half-way, or a server that keeps something else than was sent
// leave both sides as they were.

#include "common/apperror.h"
#include "data/columns.h"
#include "data/recordwriter.h"
#include "data/schema.h"
#include "deadlines/calendarstore.h"
#include "deadlines/deadlinestore.h"
#include "files.h"
#include "history/historyreader.h"
#include "network/sendtoserver.h"
#include "scriptedprogress.h"
#include "storage/nativequery.h"
#include "storage/server.h"
#include "testenvironment.h"
#include "testserver.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

QStringList everyColumn() {
    QStringList names;
    for (const auto& column : Columns::all())
        names << column.name;
    return names;
}

QByteArray hashOf(const QString& path) {
    return QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256);
}

qint64 countOn(const Database& db, const QString& table) {
    return NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM %1").arg(table), {}).value(0);
}

// A base of an office: accents, notes with line breaks, records deleted (gaps in the
// numbering, the last number among them), a lawyer, a publication linked to a record and a
// movement of a record's case not yet seen.
void fillOffice(const QString& basePath) {
    QList<QMap<QString, QString>> records;
    for (int i = 1; i <= 12; ++i)
        records.append({{"AGE_NOME", QStringLiteral("José da Conceição %1").arg(i)},
                        {"AGE_CIDADE", QStringLiteral("São Paulo")},
                        {"AGE_ANOTACOES", QStringLiteral("Primeira linha\r\nSegunda, “aspas” e ½\r\n")},
                        {"AGE_DTAAUDIENCIA", QStringLiteral("%1/03/2027").arg(i, 2, 10, QChar(u'0'))},
                        {"AGE_PCONT", QStringLiteral("Ñandú & Ærø <Ltda.> 日本 😀")}});
    TestEnvironment::addRecords(basePath, records);
    const Database base = Database::openFile(basePath);
    NativeQuery::exec(base,
                      QStringLiteral("INSERT INTO advogados (nome, oab_numero, oab_uf) VALUES ('Maria', "
                                     "'123456', 'SP')"));
    NativeQuery::exec(base,
                      QStringLiteral("INSERT INTO publicacoes (id, hash, disponibilizacao, texto, situacao, "
                                     "registro) VALUES (7, 'h7', '2025-03-10', 'Cite-se.', 'Lida', 3)"));
    NativeQuery::exec(
        base, QStringLiteral("INSERT INTO andamentos (id, \"Código\", processo, tribunal, grau, codigo, "
                             "nome, data_hora, chave, recebido_em) VALUES (40, 3, "
                             "'10012348820238260100', 'TJSP', 'G1', 12265, 'Expedida/certificada', "
                             "'2025-03-18T13:00:00Z', 'k40', '2025-03-19T10:00:00-03:00')"));
    RecordWriter writer(base);
    writer.remove(4);
    writer.remove(5);
    writer.remove(12);
    writer.commit();
}

} // namespace

class TestSendToServer : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!m_server.running())
            QFAIL(qPrintable(m_server.failure()));
    }

    void everyRecordArrivesAndTheOldBaseIsClosed() {
        TestEnvironment env;
        env.install();
        fillOffice(env.basePath());
        Database old = Database::openFile(env.basePath());
        const QStringList rows = TestEnvironment::storedRows(old, everyColumn());
        const qint64 events = countOn(old, History::kTable);
        const QString identity = Schema::identity(old);
        old.close();
        const QString uri = serverBase(QStringLiteral("enviada"));

        const SendToServer::Sent sent = SendToServer::send(env.basePath(), Database::openServer(uri));
        QCOMPARE(sent.records, 9);
        QCOMPARE(sent.events, events);
        QCOMPARE(sent.keptAs, env.databaseFolder() + QStringLiteral("base-enviada.mdb"));
        QVERIFY(!QFileInfo::exists(env.basePath()));

        const Database server = Database::openServer(uri);
        QCOMPARE(TestEnvironment::storedRows(server, everyColumn()), rows);
        QCOMPARE(Schema::identity(server), identity);
        QCOMPARE(countOn(server, QStringLiteral("advogados")), 1);
        QCOMPARE(NativeQuery::integers(server,
                                       QStringLiteral("SELECT registro FROM publicacoes WHERE id = 7 AND "
                                                      "situacao = 'Lida'"),
                                       {}),
                 QVector<qint64>{3});
        // The movement, unseen, found by its words, and the numbering past it.
        QCOMPARE(sent.rows.value(QStringLiteral("andamentos")), 1);
        QCOMPARE(NativeQuery::integers(
                     server,
                     QStringLiteral("SELECT \"Código\" FROM andamentos WHERE id = 40 AND lido_em IS "
                                    "NULL AND palavras @@ to_tsquery('velmora_portugues', "
                                    "'certificada')"),
                     {}),
                 QVector<qint64>{3});
        NativeQuery::exec(server,
                          QStringLiteral("INSERT INTO andamentos (\"Código\", processo, data_hora, chave, "
                                         "recebido_em) VALUES (3, '1', '2025-03-20T10:00:00Z', 'k41', 'x')"));
        QCOMPARE(countOn(server, QStringLiteral("andamentos")), 2);
        // The old history, then the sending itself.
        QCOMPARE(countOn(server, History::kTable), events + 1);
        // Numbering goes on past the last number the base gave (12, deleted).
        RecordWriter writer(server);
        QCOMPARE(writer.insert(Schema::emptyRecord()), 13);
        writer.commit();
        // A record deleted before the sending comes back from the history sent.
        History::restore(server, 5);
        QCOMPARE(TestEnvironment::storedRows(server, {QStringLiteral("AGE_NOME")}).value(3),
                 QStringLiteral("José da Conceição 5"));

        // Stations still connected to the old base are refused any change, and the folder
        // tells where the base went.
        try {
            RecordWriter late(Database::openFile(sent.keptAs));
            late.insert(Schema::emptyRecord());
            QFAIL("the old base took a record");
        } catch (const AppError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Esta base de dados foi enviada ao servidor")),
                     qPrintable(error.message()));
        }
        QCOMPARE(SendToServer::serverOf(env.databaseFolder()), Server::displayName(uri));
    }

    // A server's base that holds records, a send given up half-way, and a server that keeps
    // a text other than the one sent: the base file keeps its bytes, its name and its
    // changes, and the server holds nothing of it.
    void failureLeavesBothSidesAsTheyWere_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("server holds records") << "records"
                                              << "já guarda 1 registro(s)";
        QTest::newRow("given up half-way") << "cancel"
                                           << "O envio foi cancelado.";
        QTest::newRow("text kept otherwise") << "bytes"
                                             << "O servidor não guardou a base como ela é";
        QTest::newRow("server not prepared") << "unprepared"
                                             << "não foi preparada para o Velmora";
    }
    void failureLeavesBothSidesAsTheyWere() {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        TestEnvironment env;
        env.install();
        QList<QMap<QString, QString>> records;
        for (int i = 0; i < 2500; ++i)
            records.append({{"AGE_NOME", QStringLiteral("Cliente %1").arg(i)}});
        env.addRecords(records);
        if (failure == u"bytes") {
            // Bytes that are not UTF-8, which SQLite keeps and a server cannot.
            NativeQuery::exec(Database::openFile(env.basePath()),
                              QStringLiteral("UPDATE clientes SET AGE_BAIRRO = CAST(X'C328' AS TEXT) WHERE "
                                             "\"Código\" = 2400"));
        }
        const QString name = QStringLiteral("falha_%1").arg(failure);
        QString uri;
        if (failure == u"unprepared") {
            uri = m_server.createDatabase(name);
        } else {
            uri = serverBase(name);
            if (failure == u"records")
                TestEnvironment::addRecords(Database::openServer(uri), {{{"AGE_NOME", "Já no servidor"}}});
        }
        ScriptedProgress progress;
        if (failure == u"cancel")
            progress.cancelAfter = 2;
        const QByteArray before = hashOf(env.basePath());

        try {
            SendToServer::send(env.basePath(), Database::openServer(uri));
            QFAIL("sent");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(hashOf(env.basePath()), before);
        QVERIFY(!QFileInfo::exists(env.databaseFolder() + SendToServer::kNoteFile));
        QVERIFY(!QFileInfo::exists(env.databaseFolder() + QStringLiteral("base-enviada.mdb")));
        env.addRecords({{{"AGE_NOME", "Ainda aceita"}}});
        if (failure != u"unprepared") {
            const Database server = Database::openServer(uri);
            QCOMPARE(countOn(server, QStringLiteral("clientes")), failure == u"records" ? 1 : 0);
            QCOMPARE(countOn(server, History::kTable), failure == u"records" ? 1 : 0);
        }
    }

    // The deadlines, the office's court days and imported acts go with the records, each
    // deadline with its number, sent by a member of staff; the server numbers the next one
    // after them, and the old base takes no deadline any more. A server that holds any of
    // them already is refused.
    void deadlinesAndCourtDaysArrive() {
        TestEnvironment env;
        env.install();
        fillOffice(env.basePath());
        const Clock today = Clock::fixedAt(QDate(2026, 3, 5));
        const CourtCalendars calendars;
        CourtDay closed;
        closed.date = QDate(2026, 3, 25);
        closed.reason = QStringLiteral("Falha do sistema");
        QList<Deadline> before;
        {
            DeadlineStore base(Database::openFile(env.basePath()), today);
            for (qint64 code : {1, 2, 3}) {
                Deadline deadline;
                deadline.code = code;
                deadline.description = QStringLiteral("Contestação nº %1 — “prazo”").arg(code);
                deadline.request.date = QDate(2026, 3, 5);
                deadline.request.days = 15;
                deadline.court = QStringLiteral("TJSP");
                deadline.comarca = code == 2 ? QStringLiteral("São José dos Campos") : QString();
                base.add(deadline, calendars);
            }
            base.remove(*base.find(3));
            base.markDone(*base.find(2), QDate(2026, 3, 20));
            CourtCalendars::addOfficeDay(base.database(), today, QStringLiteral("TJSP"), closed);
            CourtCalendars::importAct(base.database(), today,
                                      CourtActs::shipped().ofCourt(QStringLiteral("TJSP"))[0]);
            before = base.ofRecord(2);
        }

        const QString owner = serverBase(QStringLiteral("com_prazos"));
        m_server.sql(QStringLiteral("postgres"),
                     QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles "
                                    "WHERE rolname = 'maria') THEN CREATE ROLE maria "
                                    "LOGIN; END IF; END $$"));
        m_server.sql(QStringLiteral("com_prazos"), QStringLiteral("GRANT velmora_equipe TO maria"));
        const QString staff = m_server.uri(QStringLiteral("com_prazos"), QStringLiteral("maria"));
        const SendToServer::Sent sent = SendToServer::send(env.basePath(), Database::openServer(staff));
        QCOMPARE(sent.rows.value(QStringLiteral("prazos")), 4);

        DeadlineStore server(Database::openServer(staff), today);
        const QList<Deadline> after = server.ofRecord(2);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after[0].id, before[0].id);
        QCOMPARE(after[0].description, before[0].description);
        QCOMPARE(after[0].comarca, QStringLiteral("São José dos Campos"));
        QCOMPARE(after[0].doneOn, QDate(2026, 3, 20));
        QCOMPARE(after[0].entered.user, before[0].entered.user);
        QCOMPARE(after[0].changed.when, before[0].changed.when);
        QVERIFY(!after[0].warningDays);
        const CourtCalendars kept = CourtCalendars::read(server.database());
        QVERIFY(!kept.calendar(QStringLiteral("TJSP")).hasService(QDate(2026, 3, 25)));
        QVERIFY(kept.importedAct(QStringLiteral("TJSP"), 2026));
        Deadline next = after[0];
        next.id = 0;
        next.code = 6;
        QCOMPARE(server.add(next, kept).id, 4);

        DeadlineStore late(Database::openFile(sent.keptAs), today);
        try {
            late.add(next, calendars);
            QFAIL("the old base took a deadline");
        } catch (const AppError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("Esta base de dados foi enviada ao servidor")),
                     qPrintable(error.message()));
        }

        TestEnvironment second;
        second.install();
        second.addRecords({{{"AGE_NOME", "Ana"}}});
        const QString busy = serverBase(QStringLiteral("com_dias"));
        CourtCalendars::addOfficeDay(Database::openServer(busy), today, QStringLiteral("TJSP"), closed);
        try {
            SendToServer::send(second.basePath(), Database::openServer(busy));
            QFAIL("sent");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(
                         QStringLiteral("já guarda dados do escritório (prazos: 1 linha(s))")),
                     qPrintable(error.message()));
        }
        QCOMPARE(countOn(Database::openServer(busy), QStringLiteral("clientes")), 0);
    }

    // velmora-install --enviar: the same from the command line.
    void installerSendsAFolder() {
        TestEnvironment env;
        env.install();
        env.addRecords({{{"AGE_NOME", "Ana"}}, {{"AGE_NOME", "Bia"}}});
        const QString uri = serverBase(QStringLiteral("pelo_instalador"));
        QProcess installer;
        installer.setProcessChannelMode(QProcess::MergedChannels);
        installer.start(QStringLiteral(VELMORA_INSTALLER),
                        {QStringLiteral("--enviar"), env.databaseFolder(), uri});
        QVERIFY(installer.waitForFinished(60000));
        const QString output = QString::fromUtf8(installer.readAll());
        QVERIFY2(installer.exitCode() == 0, qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("2 registro(s)")), qPrintable(output));
        QCOMPARE(countOn(Database::openServer(uri), QStringLiteral("clientes")), 2);
        QCOMPARE(SendToServer::serverOf(env.databaseFolder()), uri);
    }

  private:
    // An empty database prepared as an office's.
    QString serverBase(const QString& name) {
        const QString uri = m_server.createDatabase(name);
        Schema::prepareServer(Database::openServer(uri));
        return uri;
    }

    TestServer m_server;
};

QTEST_GUILESS_MAIN(TestSendToServer)
#include "tst_sendtoserver.moc"
