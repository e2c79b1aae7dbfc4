// Connecting a station to the office's server: the connection text kept without its password
// and with only the parameters a station needs; one Portuguese sentence for each reason a
// connection fails, libpq's own text kept as the detail; and TLS with the office's own
// certificate, checked in full (verify-full), on a server the test starts with ssl=on and a
// certificate it makes with openssl.

#include "common/apperror.h"
#include "data/connection.h"
#include "data/schema.h"
#include "storage/nativequery.h"
#include "storage/server.h"
#include "testserver.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Opens a connection as the program does; the message of its failure, or "" when it opens.
QString failureOf(const QString& text, std::optional<QString> typed = std::nullopt, bool prompt = true) {
    Connection connection;
    connection.setConnectionString(text);
    if (prompt)
        connection.setPasswordPrompt([&typed](const QString&, bool refused) -> std::optional<QString> {
            return refused ? std::nullopt : typed;
        });
    try {
        connection.open();
        return {};
    } catch (const AppError& error) {
        return error.message();
    }
}

bool openssl(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// An authority of the test's own, and a certificate it signs for 127.0.0.1.
bool makeAuthority(const QString& folder, const QString& name) {
    return openssl(folder, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                            QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                            name + QStringLiteral(".crt")});
}

bool makeServerCertificate(const QString& folder, const QString& authority) {
    QFile extensions(folder + QStringLiteral("/extensoes.cnf"));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName = IP:127.0.0.1, DNS:localhost\n") < 0)
        return false;
    extensions.close();
    return openssl(folder,
                   {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                    QStringLiteral("-keyout"), QStringLiteral("servidor.key"), QStringLiteral("-out"),
                    QStringLiteral("servidor.csr")}) &&
           openssl(folder,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("servidor.csr"), QStringLiteral("-CA"), authority + QStringLiteral(".crt"),
                    QStringLiteral("-CAkey"), authority + QStringLiteral(".key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), QStringLiteral("extensoes.cnf"), QStringLiteral("-out"),
                    QStringLiteral("servidor.crt")});
}

} // namespace

class TestServerConnection : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!m_server.running())
            QFAIL(qPrintable(m_server.failure()));
        Schema::prepareServer(Database::openServer(m_server.createDatabase(kBase)));
        m_server.sql(kBase, QStringLiteral("GRANT velmora_equipe TO %1").arg(TestServer::passwordUser()));
        m_server.sql(QStringLiteral("postgres"),
                     QStringLiteral("CREATE ROLE fora_da_equipe LOGIN; CREATE ROLE "
                                    "so_conecta LOGIN"));
        m_server.sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE vazia"));
        m_server.sql(kBase, QStringLiteral("GRANT CONNECT ON DATABASE %1 TO so_conecta").arg(kBase));
    }

    // The text kept in rede.ini: a password written in it taken out (and given apart), every
    // parameter a station needs kept, any other refused by its name; nothing is saved then.
    void connectionTextAsAStationKeepsIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");     // empty: refused
        QTest::addColumn<QString>("password"); // or the refusal's words
        QTest::newRow("password of the user") << "postgresql://maria:senha@servidor/velmora"
                                              << "postgresql://maria@servidor/velmora"
                                              << "senha";
        QTest::newRow("password as a parameter")
            << "postgresql://servidor/velmora?user=maria&password=senha&sslmode=verify-full"
            << "postgresql://servidor/velmora?user=maria&sslmode=verify-full"
            << "senha";
        QTest::newRow("password as the last parameter")
            << "postgresql://servidor:5433/velmora?password=s%26nha"
            << "postgresql://servidor:5433/velmora"
            << "s&nha";
        QTest::newRow("password alone") << "postgresql://:senha@servidor/velmora"
                                        << "postgresql://@servidor/velmora"
                                        << "senha";
        const QString all = QStringLiteral("postgresql://maria@servidor:5432/"
                                           "velmora?sslmode=verify-full&sslrootcert=%2Fetc%2Fescritorio.crt&"
                                           "connect_timeout=5&application_name=recepcao");
        QTest::newRow("what a station needs") << all << all << "";
        QTest::newRow("a service") << "postgresql://?service=escritorio"
                                   << "postgresql://?service=escritorio"
                                   << "";
        QTest::newRow("options") << "postgresql://servidor/velmora?options=-c%20search_path%3Dpg_catalog"
                                 << ""
                                 << "o parâmetro options:";
        QTest::newRow("several") << "postgresql://servidor/velmora?sslcert=a.crt&hostaddr=10.0.0.1&password=x"
                                 << ""
                                 << "os parâmetros hostaddr, sslcert:";
        QTest::newRow("not a connection text") << "postgresql://servidor/velmora?sslmode"
                                               << ""
                                               << "O texto de conexão com o servidor não pôde ser entendido";
    }
    void connectionTextAsAStationKeepsIt() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QFETCH(QString, password);
        try {
            const Server::StationText station = Server::stationText(text);
            QVERIFY2(!kept.isEmpty(), "accepted");
            QCOMPARE(station.text, kept);
            QCOMPARE(station.password, password);
        } catch (const AppError& error) {
            QVERIFY2(kept.isEmpty(), qPrintable(error.message()));
            QVERIFY2(error.message().contains(password), qPrintable(error.message()));
        }
    }

    // Each reason a connection fails said in one sentence of its own, libpq's text kept as the
    // detail line.
    void eachFailureSaidForWhatItIs_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        const QString port = QString::number(m_server.port());
        QTest::newRow("no password given") << m_server.uri(kBase, TestServer::passwordUser())
                                           << "pede uma senha para este usuário e nenhuma foi dada"
                                           << "no password supplied";
        QTest::newRow("wrong password")
            << m_server.uri(kBase, TestServer::passwordUser()) + QStringLiteral("&password=errada")
            << "A senha não confere"
            << "password authentication failed";
        QTest::newRow("no line of pg_hba.conf, or encryption required")
            << QStringLiteral("postgresql://127.0.0.1:%1/%2?user=%3&sslmode=disable")
                   .arg(port, kBase, TestServer::superuser())
            << "falta uma linha para ela no pg_hba.conf do servidor, ou o servidor exige conexão "
               "criptografada"
            << "no pg_hba.conf entry";
        QTest::newRow("server not reachable")
            << QStringLiteral("postgresql://127.0.0.1:%1/%2?user=maria").arg(freeLoopbackPort()).arg(kBase)
            << "O servidor da base de dados não pôde ser alcançado"
            << "Connection refused";
        QTest::newRow("database missing")
            << m_server.uri(QStringLiteral("nao_ha")) << "A base de dados indicada não existe no servidor"
            << "database \"nao_ha\" does not exist";
        QTest::newRow("not a Velmora base") << m_server.uri(QStringLiteral("vazia"))
                                            << "A base de dados do servidor não é uma base do Velmora"
                                            << "";
        QTest::newRow("a login outside the staff")
            << m_server.uri(kBase, QStringLiteral("fora_da_equipe"))
            << "O usuário indicado não tem permissão para usar esta base"
            << "CONNECT privilege";
        QTest::newRow("a login that may connect and read nothing")
            << m_server.uri(kBase, QStringLiteral("so_conecta"))
            << "O usuário so_conecta não tem permissão para usar a base do Velmora"
            << "";
    }
    void eachFailureSaidForWhatItIs() {
        QFETCH(QString, text);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        // The server takes the staff over TCP by a hostssl line alone, as the README's.
        m_server.setAccessRules(
            TestServer::defaultAccessRules().replace(QStringLiteral("host all all 127.0.0.1/32 trust"),
                                                     QStringLiteral("hostssl all all 127.0.0.1/32 trust")));
        const QString message = failureOf(text);
        m_server.setAccessRules(TestServer::defaultAccessRules());
        QVERIFY2(message.contains(sentence), qPrintable(message));
        QCOMPARE(message.count(QStringLiteral("\n\nDetalhe: ")), detail.isEmpty() ? 0 : 1);
        QVERIFY2(message.section(QStringLiteral("\n\nDetalhe: "), 1).contains(detail), qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("pasta")));
    }

    // The password prompt given up is no password given; a wrong one, typed, is the wrong one.
    void passwordPromptAnswers() {
        const QString text = m_server.uri(kBase, TestServer::passwordUser());
        QVERIFY(failureOf(text, std::nullopt).contains(QStringLiteral("nenhuma foi dada")));
        QVERIFY(failureOf(text, QStringLiteral("errada")).startsWith(QStringLiteral("A senha não confere")));
        QCOMPARE(failureOf(text, TestServer::password()), QString());
        // A password given for one base is never sent to another named afterwards.
        Connection connection;
        connection.setConnectionString(m_server.uri(QStringLiteral("postgres"), TestServer::passwordUser()));
        connection.setPassword(TestServer::password());
        connection.setConnectionString(text);
        int asked = 0;
        connection.setPasswordPrompt([&asked](const QString&, bool) -> std::optional<QString> {
            ++asked;
            return std::nullopt;
        });
        QVERIFY_THROWS_EXCEPTION(AppError, connection.open());
        QCOMPARE(asked, 1);
    }

    // A server with TLS on and the office's certificate: a station that checks it in full
    // against the office's authority (verify-full, sslrootcert) connects, encrypted; one given
    // another authority is refused, and told why.
    void tlsCheckedInFull() {
        QTemporaryDir folder;
        QVERIFY(makeAuthority(folder.path(), QStringLiteral("escritorio")));
        QVERIFY(makeAuthority(folder.path(), QStringLiteral("outra")));
        QVERIFY(makeServerCertificate(folder.path(), QStringLiteral("escritorio")));
        TestServer tls;
        QVERIFY2(tls.running(), qPrintable(tls.failure()));
        tls.useTls(folder.filePath(QStringLiteral("servidor.crt")),
                   folder.filePath(QStringLiteral("servidor.key")));
        QVERIFY2(tls.running(), qPrintable(tls.failure()));
        Schema::prepareServer(Database::openServer(tls.createDatabase(kBase)));
        tls.setAccessRules(QStringLiteral("local all %1 trust\nhostssl %2 all 127.0.0.1/32 trust\n")
                               .arg(TestServer::superuser(), kBase));
        const auto text = [&](const QString& authority) {
            return QStringLiteral("postgresql://127.0.0.1:%1/%2?user=%3&sslmode=verify-full&sslrootcert=%4")
                .arg(tls.port())
                .arg(kBase, TestServer::superuser(),
                     encoded(folder.filePath(authority + QStringLiteral(".crt"))));
        };
        QVERIFY_THROWS_NO_EXCEPTION(Server::stationText(text(QStringLiteral("escritorio"))));
        Connection connection;
        connection.setConnectionString(text(QStringLiteral("escritorio")));
        connection.open();
        QCOMPARE(NativeQuery::integers(
                     connection.database(),
                     QStringLiteral("SELECT ssl::int FROM pg_stat_ssl WHERE pid = pg_backend_pid()"), {})
                     .value(0),
                 1);
        const QString refused = failureOf(text(QStringLiteral("outra")));
        QVERIFY2(refused.startsWith(QStringLiteral("O certificado do servidor")) &&
                     refused.contains(
                         QStringLiteral("não foi assinado pela autoridade indicada em sslrootcert")) &&
                     refused.contains(QStringLiteral("certificate verify failed")),
                 qPrintable(refused));
        // Without TLS, the hostssl line lets no one in.
        const QString plain = failureOf(QStringLiteral("postgresql://127.0.0.1:%1/%2?user=%3&sslmode=disable")
                                            .arg(tls.port())
                                            .arg(kBase, TestServer::superuser()));
        QVERIFY2(plain.contains(QStringLiteral("exige conexão criptografada")), qPrintable(plain));
    }

  private:
    static inline const QString kBase = QStringLiteral("escritorio");
    TestServer m_server;
};

QTEST_GUILESS_MAIN(TestServerConnection)
#include "tst_serverconnection.moc"
