// The answer to a COMMIT lost on the way back (a network cut, a server restarted): the
// program asks the server how its transaction ended and tells the user the truth, and a save,
// a deletion or a transfer tried again never stores a second copy. A proxy of the test's own
// between the program and the server cuts the connection right after forwarding the COMMIT
// (the server keeps the work, its answer never arrives), right before (the server never gets
// it), or refuses to let the program reach the server again for a while (no one can tell yet).

#include "app/application.h"
#include "common/apperror.h"
#include "controls.h"
#include "data/datamodule.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "register/registerwindow.h"
#include "scripteddialogs.h"
#include "storage/database.h"
#include "testenvironment.h"
#include "testproxy.h"
#include "testserver.h"
#include "transfer/transfersource.h"
#include "transfer/transferwindow.h"
#include "windowsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kKept = QStringLiteral("foi refeita: o servidor confirmou que o registro foi");
const QString kNotKept = QStringLiteral("o servidor confirmou que nada foi gravado");
const QString kUndecided = QStringLiteral("não se sabe se a gravação foi concluída");
const QString kStillUndecided = QStringLiteral("ainda não pôde dizer se a gravação anterior");

// The program started on an office's base of the test's server, reached through the proxy
// as a member of the staff, its register open.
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
        TestEnvironment::addRecords(Database::openServer(server.uri(name)),
                                    {{{"AGE_NOME", "Ana"}}, {{"AGE_NOME", "Bia"}}});
        env.install();
        TextFile_write(env.settingsFolder() + QStringLiteral("rede.ini"), viaProxy());
        app = startProgram(env);
        window = openRegister(*app, 0);
    }
    QString viaProxy() const {
        return QStringLiteral("postgresql://127.0.0.1:%1/%2?user=maria").arg(proxy.port()).arg(database);
    }
    static void TextFile_write(const QString& path, const QString& text) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(path));
    }
    SharedTable* table() const { return app->dataModule()->ADOTable1; }
    void press(const char* button) {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    void type(const char* edit, const QString& text) {
        auto* line = control<QLineEdit>(window, edit);
        line->selectAll();
        QTest::keyClicks(line, text);
    }
    QString said() const { return dialogs.texts().join(u'|'); }
    qint64 count(const QString& sql) const { return server.sql(database, sql).toLongLong(); }
    qint64 records() const { return count(QStringLiteral("SELECT count(*) FROM clientes")); }
    qint64 events(const QString& action) const {
        return count(QStringLiteral("SELECT count(*) FROM historico WHERE acao = '%1'").arg(action));
    }
};

} // namespace

class TestLostReply : public QObject {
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

    void cutAtCommit_data() {
        QTest::addColumn<bool>("kept"); // the cut comes after the COMMIT reached the server
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }

    // A record added: kept, the form closes as after a save and the user is told the connection
    // was made again; not kept, the form stays open, and "Gravar" again stores it once, under a
    // number the server gives (never one of a record deleted meanwhile).
    void additionCut_data() { cutAtCommit_data(); }
    void additionCut() {
        QFETCH(bool, kept);
        Office office(m_server, QStringLiteral("inclusao_%1").arg(kept));
        office.server.sql(office.database, QStringLiteral("DELETE FROM clientes WHERE \"Código\" = 2"));
        office.press("BtnIncluir");
        office.type("DBnome", QStringLiteral("Caio"));
        office.proxy.cutAtNextCommit(kept ? TestProxy::Cut::AfterCommit : TestProxy::Cut::BeforeCommit);
        office.press("BtnGravar");
        QVERIFY(office.proxy.cutMade());
        QVERIFY2(office.said().contains(kept ? kKept : kNotKept), qPrintable(office.said()));
        QCOMPARE(office.table()->editing(), !kept);
        if (!kept) {
            QCOMPARE(office.records(), 1);
            office.dialogs.clear();
            office.press("BtnGravar");
            QCOMPARE(office.said(), QString());
        }
        QCOMPARE(office.records(), 2);
        QCOMPARE(office.events(QStringLiteral("inclusão")), 3); // Ana, Bia, Caio
        QCOMPARE(
            office.server.sql(office.database, QStringLiteral("SELECT \"Código\" > 2 FROM clientes WHERE "
                                                              "\"AGE_NOME\" = 'Caio'")),
            QStringLiteral("t"));
        QCOMPARE(office.table()->fieldText(QStringLiteral("AGE_NOME")), QStringLiteral("Caio"));
    }

    void changeCut_data() { cutAtCommit_data(); }
    void changeCut() {
        QFETCH(bool, kept);
        Office office(m_server, QStringLiteral("alteracao_%1").arg(kept));
        office.press("BtnAlterar");
        office.type("DBtelefone", QStringLiteral("1111"));
        office.proxy.cutAtNextCommit(kept ? TestProxy::Cut::AfterCommit : TestProxy::Cut::BeforeCommit);
        office.press("BtnGravar");
        QVERIFY2(office.said().contains(kept ? kKept : kNotKept), qPrintable(office.said()));
        QCOMPARE(office.table()->editing(), !kept);
        const QString telephone = QStringLiteral("SELECT coalesce(\"AGE_TEL\", '') FROM clientes WHERE "
                                                 "\"Código\" = 1");
        if (!kept) {
            QCOMPARE(office.server.sql(office.database, telephone), QString());
            QCOMPARE(office.events(QStringLiteral("alteração")), 0);
            office.dialogs.clear();
            office.press("BtnGravar");
            QCOMPARE(office.said(), QString());
        }
        QCOMPARE(office.server.sql(office.database, telephone), QStringLiteral("1111"));
        QCOMPARE(office.events(QStringLiteral("alteração")), 1);
        QVERIFY(!office.table()->editing());
    }

    void deletionCut_data() { cutAtCommit_data(); }
    void deletionCut() {
        QFETCH(bool, kept);
        Office office(m_server, QStringLiteral("exclusao_%1").arg(kept));
        office.dialogs.setNextAnswer(Dialogs::Button::Yes);
        office.proxy.cutAtNextCommit(kept ? TestProxy::Cut::AfterCommit : TestProxy::Cut::BeforeCommit);
        office.press("BtnExcluir");
        QVERIFY2(
            office.said().contains(kept ? QStringLiteral("confirmou que o registro foi excluído") : kNotKept),
            qPrintable(office.said()));
        QCOMPARE(office.table()->recordCount(), kept ? 1 : 2);
        if (!kept) {
            QCOMPARE(office.records(), 2);
            office.dialogs.clear();
            office.dialogs.setNextAnswer(Dialogs::Button::Yes);
            office.press("BtnExcluir");
            QCOMPARE(office.said(), QStringLiteral("Confirme Operação"));
        }
        QCOMPARE(office.records(), 1);
        QCOMPARE(office.events(QStringLiteral("exclusão")), 1);
        QCOMPARE(office.table()->recordCount(), 1);
    }

    // "<<" of an old edition's packet: kept, every record once and one event; not kept, none,
    // the source back at its first record, and "<<" again stores them once.
    void transferCut_data() { cutAtCommit_data(); }
    void transferCut() {
        QFETCH(bool, kept);
        const QString name = QStringLiteral("transferencia_%1").arg(kept);
        Schema::prepareServer(Database::openServer(m_server.createDatabase(name)));
        TestProxy proxy(m_server.port());
        const Database db = Database::openServer(
            QStringLiteral("postgresql://127.0.0.1:%1/%2?user=maria").arg(proxy.port()).arg(name));
        TransferSource source;
        source.load(TransferSource::File::Packet, QStringLiteral(VELMORA_FIXTURES "/transfer/free-short.xml"),
                    {});
        const int total = source.count();
        QVERIFY(total > 1);
        proxy.cutAtNextCommit(kept ? TestProxy::Cut::AfterCommit : TestProxy::Cut::BeforeCommit);
        bool reconnected = false;
        if (kept) {
            QCOMPARE(transferAll(source, db, {}, &reconnected), total);
            QVERIFY(reconnected);
        } else {
            try {
                transferAll(source, db, {}, &reconnected);
                QFAIL("the transfer went on");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains(kNotKept), qPrintable(error.message()));
            }
            QCOMPARE(source.position(), 0);
            QCOMPARE(m_server.sql(name, QStringLiteral("SELECT count(*) FROM clientes")),
                     QStringLiteral("0"));
            QCOMPARE(transferAll(source, db, {}, &reconnected), total);
        }
        QVERIFY(proxy.cutMade());
        QCOMPARE(m_server.sql(name, QStringLiteral("SELECT count(*) FROM clientes")), QString::number(total));
        QCOMPARE(m_server.sql(name, QStringLiteral("SELECT count(*), min(depois) FROM historico")),
                 QStringLiteral("1|{\"origem\":\"\",\"registros\":\"%1\"}").arg(total));
    }

    // The server cannot be reached again for a while: the user is told that no one can tell
    // yet, "Gravar" meanwhile says so again and stores nothing, and once the server answers,
    // "Gravar" finds what happened: the record kept is not stored again; one not kept is.
    void undecidedUntilTheServerAnswers_data() { cutAtCommit_data(); }
    void undecidedUntilTheServerAnswers() {
        QFETCH(bool, kept);
        Office office(m_server, QStringLiteral("indecisa_%1").arg(kept));
        office.press("BtnIncluir");
        office.type("DBnome", QStringLiteral("Caio"));
        office.proxy.refuseConnections(true);
        office.proxy.cutAtNextCommit(kept ? TestProxy::Cut::AfterCommit : TestProxy::Cut::BeforeCommit);
        office.press("BtnGravar");
        QVERIFY2(office.said().contains(kUndecided), qPrintable(office.said()));
        QVERIFY(office.table()->editing());
        office.dialogs.clear();
        office.press("BtnGravar");
        QVERIFY2(office.said().contains(kStillUndecided), qPrintable(office.said()));
        QCOMPARE(office.records(), kept ? 3 : 2);

        office.proxy.refuseConnections(false);
        office.dialogs.clear();
        office.press("BtnGravar");
        QCOMPARE(office.said(),
                 kept ? QStringLiteral("A conexão com o servidor caiu durante a gravação e foi "
                                       "refeita: o servidor confirmou que o registro foi gravado.")
                      : QString());
        QVERIFY(!office.table()->editing());
        QCOMPARE(office.records(), 3);
        QCOMPARE(office.events(QStringLiteral("inclusão")), 3);
    }

    // A block of "<<" whose fate is not known yet is asked about before the transfer goes on.
    void undecidedTransfer() {
        const QString name = QStringLiteral("transferencia_indecisa");
        Schema::prepareServer(Database::openServer(m_server.createDatabase(name)));
        TestProxy proxy(m_server.port());
        const Database db = Database::openServer(
            QStringLiteral("postgresql://127.0.0.1:%1/%2?user=maria").arg(proxy.port()).arg(name));
        TransferSource source;
        source.load(TransferSource::File::Packet, QStringLiteral(VELMORA_FIXTURES "/transfer/free-short.xml"),
                    {});
        proxy.refuseConnections(true);
        proxy.cutAtNextCommit(TestProxy::Cut::AfterCommit);
        std::optional<TransferUndecided> undecided;
        try {
            transferAll(source, db, {});
        } catch (const TransferUndecided& error) {
            undecided = error;
        }
        QVERIFY(undecided);
        QCOMPARE(source.position(), 0);
        QVERIFY_THROWS_EXCEPTION(AppError, settleTransfer(source, db, *undecided));
        proxy.refuseConnections(false);
        QVERIFY(settleTransfer(source, db, *undecided));
        QVERIFY(source.atEnd());
        QCOMPARE(transferAll(source, db, {}), 0);
        QCOMPARE(m_server.sql(name, QStringLiteral("SELECT count(*) FROM clientes")),
                 QString::number(source.count()));
    }

    // "<" of one record of an old edition's packet whose fate was not known: pressed again once
    // the server answers, it finds the record kept, says so, and goes on with the next record.
    void oneRecordOfTheTransferUndecided() {
        Office office(m_server, QStringLiteral("transferencia_um"));
        TransferWindow* transfer = office.app->trans();
        transfer->show();
        QTest::mouseClick(control<QRadioButton>(transfer, "Rxml"), Qt::LeftButton);
        office.dialogs.setNextFile(QStringLiteral(VELMORA_FIXTURES "/transfer/free-short.xml"));
        QTest::mouseClick(control<QPushButton>(transfer, "Button2"), Qt::LeftButton);
        const auto copyOne = [&] {
            QTest::mouseClick(control<QPushButton>(transfer, "Button3"), Qt::LeftButton);
        };
        office.proxy.refuseConnections(true);
        office.proxy.cutAtNextCommit(TestProxy::Cut::AfterCommit);
        office.dialogs.clear();
        copyOne();
        QVERIFY2(office.said().contains(kUndecided), qPrintable(office.said()));
        QCOMPARE(transfer->source().position(), 0);
        office.proxy.refuseConnections(false);
        office.dialogs.clear();
        copyOne();
        QVERIFY2(office.said().contains(kKept), qPrintable(office.said()));
        QCOMPARE(transfer->source().position(), 1);
        QCOMPARE(office.records(), 3);
        office.dialogs.clear();
        copyOne();
        QCOMPARE(office.said(), QString());
        QCOMPARE(transfer->source().position(), 2);
        QCOMPARE(office.records(), 4);
        QCOMPARE(office.events(QStringLiteral("inclusão")), 4);
    }

  private:
    TestServer m_server;
};

VELMORA_WINDOW_TEST_MAIN(TestLostReply)
#include "tst_lostreply.moc"
