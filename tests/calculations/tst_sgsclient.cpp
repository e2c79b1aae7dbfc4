// The Banco Central's SGS played on the tests' stand-in of a public service, answering as the
// real API does ([{"data":"01/01/2024","valor":"0.42"}], a daily series with "datafim"): the
// months that came appended to the series, a series ending early, a 404 for a wrong series, a
// 5xx asked again and then given up, a value that is not a number, and the program's fetch
// keeping what came in the settings folder.

#include "calculations/exact.h"
#include "calculations/indexservice.h"
#include "calculations/sgsclient.h"
#include "common/apperror.h"
#include "common/textfile.h"
#include "testwebservice.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using IndexSeries::Id;

namespace {

QByteArray monthly(const QList<std::pair<QString, QString>>& values) {
    QByteArray body = "[";
    for (const auto& [date, value] : values)
        body += (body.size() > 1 ? "," : "") +
                QStringLiteral("{\"data\":\"%1\",\"valor\":\"%2\"}").arg(date, value).toUtf8();
    return body + "]";
}

int seriesOf(const TestWebService::Request& request) {
    const QString path = request.url.path();
    const QString prefix = QStringLiteral("/dados/serie/bcdata.sgs.");
    return path.startsWith(prefix) ? path.mid(prefix.size()).section(u'/', 0, 0).toInt() : 0;
}

SgsFetch fetchOf(SgsClient& client, const QList<SgsClient::Query>& queries) {
    QSignalSpy finished(&client, &SgsClient::finished);
    if (!client.fetch(queries, QDate(2026, 12, 14)))
        qFatal("busy");
    if (!finished.wait(20000))
        qFatal("no answer");
    return finished.first().first().value<SgsFetch>();
}

} // namespace

class TestSgsClient : public QObject {
    Q_OBJECT

  private slots:
    void asksEachSeriesFromItsMonth() {
        TestWebService sgs([](const TestWebService::Request& request) {
            if (seriesOf(request) == 433)
                return TestWebService::answer(200, monthly({{"01/02/2026", "0.70"}, {"01/03/2026", "0.56"}}));
            // A daily series: the month's value is its first day's.
            return TestWebService::answer(
                200, "[{\"data\":\"01/03/2024\",\"datafim\":\"01/04/2024\",\"valor\":\"0.5809\"},"
                     "{\"data\":\"02/03/2024\",\"datafim\":\"02/04/2024\",\"valor\":\"0.5333\"}]");
        });
        SgsClient client;
        client.setAddress(sgs.address());
        const SgsFetch fetch =
            fetchOf(client, {{Id::Ipca, QDate(2026, 2, 1)}, {Id::Savings, QDate(2024, 3, 1)}});
        QCOMPARE(fetch.outcome, SgsFetch::Outcome::Completed);
        QCOMPARE(fetch.fetched.size(), 2);
        QCOMPARE(fetch.fetched.at(0).months.size(), 2);
        QCOMPARE(fetch.fetched.at(0).months.at(1).first, QDate(2026, 3, 1));
        QCOMPARE(fetch.fetched.at(0).months.at(1).second, qint64(560000));
        QCOMPARE(fetch.fetched.at(1).months.size(), 1);
        QCOMPARE(fetch.fetched.at(1).months.at(0).second, qint64(580900));
        const QList<TestWebService::Request> asked = sgs.requests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).url.path(), QStringLiteral("/dados/serie/bcdata.sgs.433/dados"));
        const QUrlQuery query(asked.at(0).url);
        QCOMPARE(query.queryItemValue(QStringLiteral("formato")), QStringLiteral("json"));
        QCOMPARE(query.queryItemValue(QStringLiteral("dataInicial")), QStringLiteral("01/02/2026"));
        QCOMPARE(query.queryItemValue(QStringLiteral("dataFinal")), QStringLiteral("14/12/2026"));
    }

    // A wrong series is refused with a 404 and said; a value that is not a number refuses that
    // series whole; the others come.
    void aSeriesFailsAlone() {
        TestWebService sgs([](const TestWebService::Request& request) {
            switch (seriesOf(request)) {
            case 433:
                return TestWebService::answer(404, "{\"error\":\"Série não encontrada\"}");
            case 188:
                return TestWebService::answer(200, monthly({{"01/10/2025", "0.03"}, {"01/11/2025", "-"}}));
            default:
                return TestWebService::answer(200, monthly({{"01/11/2025", "1.05"}}));
            }
        });
        SgsClient client;
        client.setAddress(sgs.address());
        const SgsFetch fetch = fetchOf(
            client,
            {{Id::Ipca, QDate(2026, 2, 1)}, {Id::Inpc, QDate(2025, 10, 1)}, {Id::Selic, QDate(2025, 11, 1)}});
        QCOMPARE(fetch.outcome, SgsFetch::Outcome::Completed);
        QCOMPARE(fetch.fetched.size(), 1);
        QCOMPARE(fetch.fetched.first().id, Id::Selic);
        QCOMPARE(fetch.problems.size(), 2);
        QVERIFY(fetch.problems.at(0).contains(QStringLiteral("não tem a série IPCA (SGS 433)")));
        QVERIFY2(fetch.problems.at(1).contains(QStringLiteral("não é um número")),
                 qPrintable(fetch.problems.at(1)));
    }

    // A 5xx is asked again after a wait; a service that keeps failing ends the fetch.
    void aFailingServiceEndsTheFetch() {
        int calls = 0;
        TestWebService sgs([&calls](const TestWebService::Request&) {
            ++calls;
            return TestWebService::answer(503, "Service Unavailable");
        });
        SgsClient client;
        client.setAddress(sgs.address());
        client.setWait([](int) { return 1; });
        const SgsFetch fetch = fetchOf(
            client,
            {{Id::Ipca, QDate(2026, 2, 1)}, {Id::Inpc, QDate(2025, 10, 1)}, {Id::Selic, QDate(2025, 11, 1)}});
        QCOMPARE(fetch.outcome, SgsFetch::Outcome::Failed);
        QVERIFY(fetch.failure.contains(QStringLiteral("SGS do Banco Central")));
        QVERIFY(fetch.fetched.isEmpty());
        QCOMPARE(calls, 4 + 1); // the first series asked four times, the next once
    }

    // The program's fetch: a series ending early keeps the months that came, in the settings
    // folder, and the next load reads them; a month the SGS skips changes nothing.
    void theServiceKeepsWhatCame() {
        QTemporaryDir settings;
        TestWebService sgs([](const TestWebService::Request& request) {
            switch (seriesOf(request)) {
            case 433: // asked from 02/2026, ends at 03/2026
                return TestWebService::answer(200, monthly({{"01/02/2026", "0.70"}, {"01/03/2026", "0.56"}}));
            case 188: // skips 10/2025
                return TestWebService::answer(200, monthly({{"01/11/2025", "0.20"}}));
            case 4390: // the month in progress too, as the SGS shows it
                return TestWebService::answer(200, monthly({{"01/11/2025", "1.05"}, {"01/12/2026", "0.41"}}));
            default:
                return TestWebService::answer(200, "[]");
            }
        });
        TextFile::writeLine(settings.path() + QStringLiteral("/indices.ini"), sgs.address().toString());
        ProgramFolders folders{settings.path() + u'/', {}, {}};
        IndexService service(folders, Clock::fixedAt(QDate(2026, 12, 14)));
        QSignalSpy finished(&service, &IndexService::finished);
        QVERIFY(service.update());
        QVERIFY(finished.wait(20000));
        const QString line = finished.first().first().toString();
        QVERIFY2(line.contains(QStringLiteral("IPCA até 03/2026")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("não deu o mês 10/2025 da série INPC")), qPrintable(line));
        QCOMPARE(service.store().series(Id::Ipca).last(), QDate(2026, 3, 1));
        const IndexSeries::Store again = IndexSeries::Store::load(folders.meudir);
        QCOMPARE(again.series(Id::Ipca).last(), QDate(2026, 3, 1));
        QCOMPARE(again.series(Id::Ipca).value(QDate(2026, 2, 1)), qint64(700000));
        QCOMPARE(again.series(Id::Inpc).last(), QDate(2025, 9, 1));
        // The SELIC of December 2026, the month in progress, is not a month's SELIC yet.
        QCOMPARE(again.series(Id::Selic).last(), QDate(2025, 11, 1));
    }

    void readerRefuses_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("why");
        QTest::newRow("não é lista") << QByteArray("{\"valor\":\"1\"}") << QStringLiteral("não é uma lista");
        QTest::newRow("json cortado")
            << QByteArray("[{\"data\":\"01/01/2024\",\"valor\":\"0.4") << QStringLiteral("não é uma lista");
        QTest::newRow("sem valor") << QByteArray("[{\"data\":\"01/01/2024\"}]")
                                   << QStringLiteral("não tem data e valor");
        QTest::newRow("número em vez de texto") << QByteArray("[{\"data\":\"01/01/2024\",\"valor\":0.42}]")
                                                << QStringLiteral("não tem data e valor");
        QTest::newRow("data inexistente")
            << QByteArray("[{\"data\":\"31/02/2024\",\"valor\":\"0.42\"}]") << QStringLiteral("não existe");
        QTest::newRow("valor com letras") << QByteArray("[{\"data\":\"01/01/2024\",\"valor\":\"0,4a\"}]")
                                          << QStringLiteral("não é um número");
        QTest::newRow("mês repetido")
            << QByteArray("[{\"data\":\"01/01/2024\",\"valor\":\"0.4\"},{\"data\":\"01/01/"
                          "2024\",\"valor\":\"0.4\"}]")
            << QStringLiteral("fora de ordem ou repetido");
    }

    void readerRefuses() {
        QFETCH(QByteArray, body);
        QFETCH(QString, why);
        try {
            SgsReader::parse(body, IndexSeries::definition(Id::Ipca));
            QFAIL("read");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(why), qPrintable(error.message()));
        }
    }

    // The shipped files read back as they are written.
    void shippedSeriesRoundTrip() {
        const IndexSeries::Store store = IndexSeries::Store::load(QString());
        for (const IndexSeries::Definition& made : IndexSeries::all()) {
            const IndexSeries::Series& series = store.series(made.id);
            const IndexSeries::Series again =
                IndexSeries::parse(IndexSeries::encode(series), made.id, made.file);
            QCOMPARE(again.values, series.values);
            QCOMPARE(again.first, series.first);
            QVERIFY(!series.source.isEmpty());
        }
        QCOMPARE(store.series(Id::LegalRate).value(QDate(2025, 1, 1)), qint64(589427));
        QCOMPARE(store.series(Id::Ipca).value(QDate(2024, 8, 1)), qint64(-20000));
    }

    void seriesFileRefuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray head = "serie: IPCA\nsgs: 433\nfonte: teste\n";
        QTest::newRow("outra série") << QByteArray("serie: INPC\nsgs: 188\n")
                                     << QStringLiteral("a série não é IPCA");
        QTest::newRow("mês faltando") << head + "2024-01;0.42\n2024-03;0.16\n"
                                      << QStringLiteral("falta o mês 02/2024");
        QTest::newRow("fora de ordem") << head + "2024-02;0.42\n2024-01;0.16\n"
                                       << QStringLiteral("fora de ordem");
        QTest::newRow("valor") << head + "2024-01;abc\n" << QStringLiteral("não é um percentual");
        QTest::newRow("sete decimais") << head + "2024-01;0.1234567\n"
                                       << QStringLiteral("não é um percentual");
        QTest::newRow("sem cabeçalho") << QByteArray("2024-01;0.42\n") << QStringLiteral("faltam as linhas");
    }

    void seriesFileRefuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        try {
            IndexSeries::parse(bytes, Id::Ipca, QStringLiteral("ipca.txt"));
            QFAIL("read");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(why), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSgsClient)
#include "tst_sgsclient.moc"
