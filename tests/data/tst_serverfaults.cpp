// A save told truthfully whatever the server does. The server holds every COMMIT once it is
// written to its own log, waiting for a standby that does not exist, so that a fault lands
// exactly between the commit and its answer: the session's process ended by an administrator
// or killed, the server stopped at once. A proxy of the test's own cuts the connection after
// a COMMIT's answer, at the read that follows, or withholds a COMMIT while the server is
// stopped, so that after its start the transaction's id goes to another transaction. A station
// left idle while the server restarts saves as if nothing happened. Each case compares what
// the user was told with what the base holds: a record added, changed or deleted, and a
// deadline.

#include "app/application.h"
#include "controls.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "deadlines/deadlineswindow.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "storage/database.h"
#include "storage/nativequery.h"
#include "testenvironment.h"
#include "testproxy.h"
#include "testserver.h"
#include "windowsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <atomic>
#include <csignal>
#include <thread>

namespace {

const QString kKeptAdded = QStringLiteral("o servidor confirmou que o registro foi gravado");
const QString kKeptDeleted = QStringLiteral("o servidor confirmou que o registro foi excluído");
const QString kUndecided = QStringLiteral("não se sabe se a gravação foi concluída");
const QString kEarlierKept =
    QStringLiteral("A gravação anterior, feita quando a conexão com o servidor caiu, "
                   "foi concluída");
const QString kNothingWritten = QStringLiteral("nada foi gravado");

enum class Operation { Addition, Change, Deletion, Deadline };
enum class Fault { Terminated, Killed, Stopped };

// The program started on an office's base of the test's server, reached through the proxy as
// a member of the staff, its register open on Ana's record, whose case number is of the TJSP.
struct Office {
    TestServer& server;
    TestProxy proxy;
    QString database;
    TestEnvironment env;
    ScriptedDialogs dialogs;
    std::unique_ptr<Application> app;
    RegisterWindow* window = nullptr;

    Office(TestServer& server, const QString& name) : server(server), proxy(server.port()), database(name) {
        Schema::prepareServer(Database::openServer(server.createDatabase(name)));
        TestEnvironment::addRecords(
            Database::openServer(server.uri(name)),
            {{{"AGE_NOME", "Ana"}, {"AGE_PROC", "1002345-60.2026.8.26.0114"}}, {{"AGE_NOME", "Bia"}}});
        env.install();
        QFile rede(env.settingsFolder() + QStringLiteral("rede.ini"));
        if (!rede.open(QIODevice::WriteOnly) ||
            rede.write(QStringLiteral("postgresql://127.0.0.1:%1/%2?user=maria")
                           .arg(proxy.port())
                           .arg(database)
                           .toUtf8()) < 0)
            qFatal("cannot write rede.ini");
        rede.close();
        app = startProgram(env);
        window = openRegister(*app, 0);
    }
    SharedTable* table() const { return app->dataModule()->ADOTable1; }
    void press(QWidget* on, const char* button) {
        QTest::mouseClick(control<QPushButton>(on, button), Qt::LeftButton);
    }
    void type(QWidget* on, const char* edit, const QString& text) {
        auto* line = control<QLineEdit>(on, edit);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    QString said() const { return dialogs.texts().join(u'|'); }
    QString value(const QString& sql) const { return server.sql(database, sql); }
    qint64 count(const QString& sql) const { return value(sql).toLongLong(); }

    // What each operation asks of the user up to its last step, which `save` takes.
    DeadlinesWindow* deadlines = nullptr;
    void prepare(Operation operation) {
        switch (operation) {
        case Operation::Addition:
            press(window, "BtnIncluir");
            type(window, "DBnome", QStringLiteral("Caio"));
            break;
        case Operation::Change:
            press(window, "BtnAlterar");
            type(window, "DBtelefone", QStringLiteral("1111"));
            break;
        case Operation::Deletion:
            break;
        case Operation::Deadline:
            table()->moveTo(0);
            press(window, "BtnPrazos");
            deadlines = app->prazos();
            control<QLineEdit>(deadlines, "EditDescricao")->setFocus();
            typeText(control<QLineEdit>(deadlines, "EditDescricao"), QStringLiteral("Réplica"));
            type(deadlines, "EditInicio", QStringLiteral("05032026"));
            break;
        }
    }
    void save(Operation operation) {
        switch (operation) {
        case Operation::Addition:
        case Operation::Change:
            press(window, "BtnGravar");
            break;
        case Operation::Deletion:
            table()->moveTo(0);
            dialogs.setNextAnswer(Dialogs::Button::Yes);
            press(window, "BtnExcluir");
            break;
        case Operation::Deadline:
            press(deadlines, "BtnGravarPrazo");
            break;
        }
    }
    // Whether the base holds the operation's work, and how many times.
    qint64 stored(Operation operation) const {
        switch (operation) {
        case Operation::Addition:
            return count(QStringLiteral("SELECT count(*) FROM clientes WHERE \"AGE_NOME\" = 'Caio'"));
        case Operation::Change:
            return count(QStringLiteral("SELECT count(*) FROM historico WHERE acao = 'alteração'"));
        case Operation::Deletion: {
            // Ana gone with one event, or there with none.
            const qint64 events =
                count(QStringLiteral("SELECT count(*) FROM historico WHERE acao = 'exclusão'"));
            const qint64 present =
                count(QStringLiteral("SELECT count(*) FROM clientes WHERE \"AGE_NOME\" = 'Ana'"));
            return events + present == 1 ? events : -1;
        }
        case Operation::Deadline:
            return count(QStringLiteral("SELECT count(*) FROM prazos WHERE descricao = 'Réplica'"));
        }
        return -1;
    }
    // Still being typed, as a save that failed leaves it.
    bool stillTyped(Operation operation) const {
        switch (operation) {
        case Operation::Addition:
        case Operation::Change:
            return table()->editing();
        case Operation::Deletion:
            return table()->recordCount() == 2;
        case Operation::Deadline:
            return true;
        }
        return false;
    }
};

// What the user is told once the base has kept the work after a lost answer.
QString keptSaying(Operation operation) {
    switch (operation) {
    case Operation::Addition:
    case Operation::Change:
        return kKeptAdded;
    case Operation::Deletion:
        return kKeptDeleted;
    case Operation::Deadline:
        break;
    }
    return {};
}

// The superuser's own connection, over the server's socket, for what the tests do beside the
// program.
Database administrator(const TestServer& server) {
    return Database::openServer(server.uri(QStringLiteral("postgres")));
}

void waitUntilAnswering(const TestServer& server) {
    for (int tries = 0;
         tries < 100 && server.sql(QStringLiteral("postgres"), QStringLiteral("SELECT 1")) != u"1"; ++tries)
        QThread::msleep(100);
}

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Fault)

class TestServerFaults : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!m_server.running())
            QFAIL(qPrintable(m_server.failure()));
        m_server.sql(
            QStringLiteral("postgres"),
            QStringLiteral(
                "CREATE ROLE velmora_equipe NOLOGIN; CREATE ROLE maria LOGIN IN ROLE velmora_equipe"));
    }

    // The commit is written to the server's log and held there; then the session's process is
    // ended by an administrator (the server finishes the commit), killed (the server restarts
    // every session and recovers the commit from its log), or the whole server is stopped at
    // once (the commit is recovered when it starts again). The user is told the work was kept,
    // or, while the server is away, that no one can tell yet; the save tried again then finds
    // it kept and stores nothing twice.
    void commitHeld_data() {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Fault>("fault");
        const QList<std::pair<const char*, Operation>> operations = {{"addition", Operation::Addition},
                                                                     {"change", Operation::Change},
                                                                     {"deletion", Operation::Deletion},
                                                                     {"deadline", Operation::Deadline}};
        const QList<std::pair<const char*, Fault>> faults = {{"session ended", Fault::Terminated},
                                                             {"session killed", Fault::Killed},
                                                             {"server stopped", Fault::Stopped}};
        for (const auto& [operationName, operation] : operations)
            for (const auto& [faultName, fault] : faults)
                QTest::addRow("%s, %s", operationName, faultName) << operation << fault;
    }
    void commitHeld() {
        QFETCH(Operation, operation);
        QFETCH(Fault, fault);
        Office office(m_server, QStringLiteral("retida_%1_%2").arg(int(operation)).arg(int(fault)));
        office.prepare(operation);
        const qint64 before = office.stored(operation);
        m_server.holdCommits(true);
        const qint64 postmaster = m_server.postmasterProcess();
        std::atomic<bool> held{false};
        std::thread breaker([&] {
            const Database admin = administrator(m_server);
            qint64 process = 0;
            for (int tries = 0; tries < 400 && process == 0; ++tries) {
                process =
                    NativeQuery::integers(admin,
                                          QStringLiteral("SELECT pid FROM pg_stat_activity WHERE "
                                                         "wait_event = 'SyncRep' AND usename = 'maria'"),
                                          {})
                        .value(0);
                if (process == 0)
                    QThread::msleep(25);
            }
            held = process != 0;
            switch (fault) {
            case Fault::Terminated:
                NativeQuery::integers(admin, QStringLiteral("SELECT pg_terminate_backend(?::int)::int"),
                                      {process});
                break;
            case Fault::Killed:
                ::kill(static_cast<pid_t>(process), SIGKILL);
                break;
            case Fault::Stopped:
                ::kill(static_cast<pid_t>(postmaster), SIGQUIT);
                break;
            }
        });
        office.save(operation);
        breaker.join();
        QVERIFY(held);
        if (fault == Fault::Stopped) {
            // The server was away for as long as the program waited: no one could tell.
            QVERIFY2(office.said().contains(kUndecided), qPrintable(office.said()));
            QVERIFY(office.stillTyped(operation));
            m_server.stop();
            m_server.start();
        }
        waitUntilAnswering(m_server);
        m_server.holdCommits(false);
        // The commit was in the server's log: the work is kept, once.
        QCOMPARE(office.stored(operation), before + 1);
        if (fault == Fault::Stopped) {
            office.dialogs.clear();
            office.save(operation);
            if (operation == Operation::Deadline)
                QVERIFY2(office.said().contains(kEarlierKept), qPrintable(office.said()));
            else
                QVERIFY2(office.said().contains(keptSaying(operation)), qPrintable(office.said()));
        } else if (operation == Operation::Deadline) {
            QCOMPARE(office.said(), QString());
        } else {
            QVERIFY2(office.said().contains(keptSaying(operation)), qPrintable(office.said()));
        }
        QVERIFY2(!office.said().contains(kNothingWritten) || office.said().contains(kEarlierKept),
                 qPrintable(office.said()));
        QCOMPARE(office.stored(operation), before + 1);
        if (operation == Operation::Addition || operation == Operation::Change)
            QVERIFY(!office.table()->editing());
        if (operation == Operation::Deletion)
            QCOMPARE(office.table()->recordCount(), 1);
    }

    // The COMMIT's answer reaches the program, and the connection drops at what it sends next:
    // the read that follows a save (the record read again, the list of deadlines), made again
    // once the connection is, or a refresh the user asks for. Nothing is said, and the base
    // holds the work once.
    void droppedAfterTheAnswer_data() {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("addition") << Operation::Addition;
        QTest::newRow("change") << Operation::Change;
        QTest::newRow("deletion") << Operation::Deletion;
        QTest::newRow("deadline") << Operation::Deadline;
    }
    void droppedAfterTheAnswer() {
        QFETCH(Operation, operation);
        Office office(m_server, QStringLiteral("resposta_%1").arg(int(operation)));
        office.prepare(operation);
        const qint64 before = office.stored(operation);
        office.proxy.cutAtNextCommit(TestProxy::Cut::AfterCommitAnswer);
        office.save(operation);
        // What follows reads the base again, whatever the save itself read.
        office.press(office.window, "Button8");
        QVERIFY(office.proxy.cutMade());
        QCOMPARE(office.said(),
                 operation == Operation::Deletion ? QStringLiteral("Confirme Operação") : QString());
        QCOMPARE(office.stored(operation), before + 1);
        QVERIFY(!office.table()->editing());
        QCOMPARE(office.table()->recordCount(), operation == Operation::Addition   ? 3
                                                : operation == Operation::Deletion ? 1
                                                                                   : 2);
        if (operation == Operation::Deadline)
            QCOMPARE(gridRows(control<QTableView>(office.deadlines, "GridPrazos"), {0}),
                     QStringList{QStringLiteral("Réplica")});
    }

    // The COMMIT of a deletion never reaches the server, which is stopped at once while the
    // transaction is open and its log not yet written, and the program cannot reach it for a
    // while: the user is told no one can tell. Started again, the server gives the deletion's
    // transaction id to another transaction, which commits; the deletion tried again is found
    // not kept (its id says "committed", its token is not there) and is made, once.
    void transactionIdGivenAgain() {
        Office office(m_server, QStringLiteral("id_de_novo"));
        m_server.sql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_switch_wal()"));
        const qint64 postmaster = m_server.postmasterProcess();
        std::atomic<qint64> transaction{0};
        office.proxy.cutAtNextCommit(TestProxy::Cut::BeforeCommit, [&] {
            {
                const Database admin = administrator(m_server);
                transaction = NativeQuery::integers(admin,
                                                    QStringLiteral("SELECT backend_xid::text::bigint FROM "
                                                                   "pg_stat_activity WHERE usename = 'maria' "
                                                                   "AND backend_xid IS NOT NULL"),
                                                    {})
                                  .value(0);
            }
            ::kill(static_cast<pid_t>(postmaster), SIGQUIT);
            QThread::msleep(1000);
        });
        office.save(Operation::Deletion);
        QVERIFY(office.proxy.cutMade());
        QVERIFY(transaction > 0);
        QVERIFY2(office.said().contains(kUndecided), qPrintable(office.said()));
        QCOMPARE(office.table()->recordCount(), 2);

        m_server.stop();
        m_server.start();
        qint64 given = 0;
        while (given < transaction)
            given = m_server.sql(QStringLiteral("postgres"), QStringLiteral("SELECT txid_current()"))
                        .toLongLong();
        QVERIFY2(given == transaction,
                 "the deletion's transaction reached the server's log: its id is not given again");
        QCOMPARE(m_server.sql(office.database, QStringLiteral("SELECT txid_status(%1)").arg(transaction)),
                 QStringLiteral("committed"));
        QCOMPARE(office.stored(Operation::Deletion), 0);

        office.dialogs.clear();
        office.save(Operation::Deletion);
        QCOMPARE(office.said(), QStringLiteral("Confirme Operação"));
        QCOMPARE(office.stored(Operation::Deletion), 1);
        QCOMPARE(office.table()->recordCount(), 1);
    }

    // A station left idle while the server restarts, or while an administrator ends its
    // session, reads and saves as before, and is told nothing.
    void idleAcrossARestart_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("server restarted") << true;
        QTest::newRow("session ended") << false;
    }
    void idleAcrossARestart() {
        QFETCH(bool, restart);
        Office office(m_server, QStringLiteral("ociosa_%1").arg(restart));
        if (restart) {
            m_server.stop();
            m_server.start();
        } else {
            m_server.sql(
                QStringLiteral("postgres"),
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                               "'maria'"));
        }
        QThread::msleep(300);
        office.prepare(Operation::Addition);
        office.save(Operation::Addition);
        QCOMPARE(office.said(), QString());
        QCOMPARE(office.stored(Operation::Addition), 1);
        QVERIFY(!office.table()->editing());
        office.press(office.window, "Button8");
        QCOMPARE(office.said(), QString());
        QCOMPARE(office.table()->recordCount(), 3);
    }

  private:
    TestServer m_server;
};

VELMORA_WINDOW_TEST_MAIN(TestServerFaults)
#include "tst_serverfaults.moc"
