// The DataJud client against an index of the test's own on 127.0.0.1: every hit of a number
// whatever the pages, asked as the API wants it, at the pace datajud.ini sets; waits honoured,
// failures that pass asked again, a case that still fails left for the next check while the
// others go on, and a refused key ending the check with where to paste the new one.

#include "movements/datajudclient.h"
#include "testdatajud.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <numeric>

Q_DECLARE_METATYPE(TestDatajud::Fault)
Q_DECLARE_METATYPE(QList<TestDatajud::Fault>)

namespace {

const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/datajud/");
const QString kCase = QStringLiteral("10012348820238260100");  // 1001234-88.2023.8.26.0100, TJSP
const QString kOther = QStringLiteral("10023451020238260100"); // 1002345-10.2023.8.26.0100, TJSP

struct Outcome {
    DatajudRun run;
    QList<CaseAnswer> answers;
};

// `count` hits of one number, each its own instance, a second apart.
QJsonArray manyHits(const QString& digits, int count) {
    QJsonArray hits;
    for (int i = 0; i < count; ++i)
        hits.append(TestDatajud::hit(digits, QStringLiteral("TJSP"), QStringLiteral("G%1").arg(i + 1),
                                     {TestDatajud::movement(26, QStringLiteral("Distribuição"),
                                                            QStringLiteral("2023-02-10T14:06:24.000Z"))},
                                     1700000000000 + i * 1000));
    return hits;
}

QJsonArray joined(QJsonArray first, const QJsonArray& second) {
    for (const QJsonValue& value : second)
        first.append(value);
    return first;
}

QStringList digitsOf(const QList<CaseAnswer>& answers) {
    QStringList digits;
    for (const CaseAnswer& answer : answers)
        digits << answer.digits;
    return digits;
}

} // namespace

class TestDatajudClient : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatajud> m_index;
    std::unique_ptr<DatajudClient> m_client;
    QList<int> m_waits;

    Outcome run(const QList<CaseQuery>& cases) {
        QSignalSpy finished(m_client.get(), &DatajudClient::finished);
        QSignalSpy answered(m_client.get(), &DatajudClient::answered);
        Outcome outcome;
        outcome.run.failure = QStringLiteral("a consulta não começou");
        if (!m_client->check(cases))
            return outcome;
        outcome.run.failure = QStringLiteral("a consulta não terminou");
        if (!finished.wait(30000) || finished.size() != 1)
            return outcome;
        outcome.run = finished.at(0).at(0).value<DatajudRun>();
        for (const QList<QVariant>& signal : answered)
            outcome.answers << signal.at(0).value<CaseAnswer>();
        return outcome;
    }
    Outcome runOne(const QString& digits = kCase, const QStringList& aliases = {QStringLiteral("tjsp")}) {
        return run({{digits, aliases}});
    }

  private slots:
    void init() {
        m_index = std::make_unique<TestDatajud>();
        QVERIFY2(m_index->failure().isEmpty(), qPrintable(m_index->failure()));
        m_client = std::make_unique<DatajudClient>();
        DatajudSettings settings;
        settings.address = QUrl(m_index->address());
        settings.key = TestDatajud::key();
        settings.intervalMs = 0;
        settings.path = QStringLiteral("/home/maria/.local/share/Belvoran/velmora7/datajud.ini");
        m_client->setSettings(settings);
        m_client->setTimeout(3000);
        m_waits.clear();
        m_client->setWait([this](int seconds) {
            m_waits << seconds;
            return 0;
        });
    }
    void cleanup() {
        m_client.reset();
        m_index.reset();
    }

    // One number gives a hit per instance, each with its own division and movements; the
    // request is the API's: the key in the header, the 20 digits in a match on numeroProcesso.
    void severalHitsForOneNumber() {
        m_index->setHits(QStringLiteral("tjsp"),
                         TestDatajud::hitsIn(kFixtures + QStringLiteral("dois-graus.json")));
        const Outcome outcome = runOne();
        QVERIFY2(outcome.run.completed(), qPrintable(outcome.run.failure));
        QCOMPARE(outcome.run.answered, 1);
        QCOMPARE(outcome.answers.size(), 1);
        const CaseAnswer& answer = outcome.answers.at(0);
        QCOMPARE(answer.alias, QStringLiteral("tjsp"));
        QCOMPARE(answer.hits.size(), 2);
        QCOMPARE(answer.hits.at(0).instance, QStringLiteral("G1"));
        QCOMPARE(answer.hits.at(1).instance, QStringLiteral("G2"));
        QCOMPARE(answer.hits.at(1).division, QStringLiteral("15ª Câmara de Direito Privado"));

        QCOMPARE(m_index->requests().size(), 1);
        const TestDatajud::Request request = m_index->requests().at(0);
        QCOMPARE(request.alias, QStringLiteral("tjsp"));
        QCOMPARE(request.authorization, QByteArray("APIKey ") + TestDatajud::key().toLatin1());
        QCOMPARE(
            request.body.value(QLatin1String("query")).toObject(),
            (QJsonObject{{QStringLiteral("match"), QJsonObject{{QStringLiteral("numeroProcesso"), kCase}}}}));
        QCOMPARE(request.body.value(QLatin1String("size")).toInt(), DatajudClient::kPageSize);
        QVERIFY(request.body.contains(QLatin1String("sort")));
        QVERIFY(!request.body.contains(QLatin1String("search_after")));
    }

    // Pages follow one another with search_after, from the last hit's sort values.
    void pagesWithSearchAfter() {
        m_index->setHits(QStringLiteral("tjsp"), manyHits(kCase, 25));
        const Outcome outcome = runOne();
        QVERIFY2(outcome.run.completed(), qPrintable(outcome.run.failure));
        QCOMPARE(outcome.answers.at(0).hits.size(), 25);
        QCOMPARE(outcome.answers.at(0).hits.last().instance, QStringLiteral("G25"));
        const QList<TestDatajud::Request> requests = m_index->requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(1).body.value(QLatin1String("search_after")).toArray(),
                 QJsonArray{qint64(1700000009000)});
        QCOMPARE(requests.at(2).body.value(QLatin1String("search_after")).toArray(),
                 QJsonArray{qint64(1700000019000)});
    }

    // A number asked at the wrong court's index gives no hit: an answer all the same. Hits of
    // another number are left aside and counted.
    void noHitsAndOtherNumbers() {
        QJsonArray hits = manyHits(kCase, 1);
        m_index->setHits(QStringLiteral("tjsp"), hits);
        m_index->queue({TestDatajud::Fault::Kind::Answer,
                        TestDatajud::fileBytes(kFixtures + QStringLiteral("hostil.json"))
                            .replace(R"("codigo": "eighty")", R"("codigo": 80)")});
        Outcome outcome = runOne();
        QVERIFY2(outcome.run.completed(), qPrintable(outcome.run.failure));
        QCOMPARE(outcome.answers.at(0).hits.size(), 0);
        QCOMPARE(outcome.answers.at(0).otherNumbers, 1);

        outcome = runOne(kOther);
        QVERIFY(outcome.run.completed());
        QCOMPARE(outcome.answers.size(), 1);
        QVERIFY(outcome.answers.at(0).hits.isEmpty());
    }

    // A refused key ends the check: the CNJ may have changed it, and the message says where to
    // paste the new one.
    void refusedKey() {
        m_index->setHits(QStringLiteral("tjsp"), manyHits(kCase, 1));
        m_client->setSettings([&] {
            DatajudSettings settings = m_client->settings();
            settings.key = QStringLiteral("chave-antiga");
            return settings;
        }());
        const Outcome outcome = run({{kCase, {QStringLiteral("tjsp")}}, {kOther, {QStringLiteral("tjsp")}}});
        QCOMPARE(outcome.run.outcome, DatajudRun::Outcome::Failed);
        QVERIFY2(outcome.run.failure.startsWith(
                     QStringLiteral("O DataJud recusou a chave de acesso. O CNJ pode ter trocado "
                                    "a chave pública")),
                 qPrintable(outcome.run.failure));
        QVERIFY(outcome.run.failure.contains(
            QStringLiteral("segunda linha do arquivo datajud.ini, na pasta de "
                           "configurações (/home/maria/.local/share/Belvoran/velmora7/"
                           "datajud.ini)")));
        QVERIFY(outcome.run.failure.contains(QStringLiteral("HTTP 401 Unauthorized: security_exception")));
        QCOMPARE(m_index->requests().size(), 1);
        QVERIFY(outcome.answers.isEmpty());
    }

    // Failures that pass are asked again after the wait they call for; one that does not pass
    // leaves that case for the next check, and the others go on.
    void failuresThatPass_data() {
        QTest::addColumn<QList<TestDatajud::Fault>>("faults");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("said");
        using Kind = TestDatajud::Fault::Kind;
        const QList<TestDatajud::Fault> fiveHundreds(5, {Kind::Status, "500"});
        QTest::newRow("429 e depois a resposta")
            << QList<TestDatajud::Fault>{{Kind::TooManyRequests, "7"}} << QList<int>{7} << true << QString();
        QTest::newRow("429 sem Retry-After")
            << QList<TestDatajud::Fault>{{Kind::TooManyRequests}} << QList<int>{60} << true << QString();
        QTest::newRow("429 pedindo uma hora")
            << QList<TestDatajud::Fault>{{Kind::TooManyRequests, "3600"}} << QList<int>{} << false
            << QStringLiteral("O DataJud pede que se espere 60 minutos");
        QTest::newRow("503 duas vezes")
            << QList<TestDatajud::Fault>{{Kind::Status, "503"}, {Kind::Status, "503"}} << QList<int>{2, 4}
            << true << QString();
        QTest::newRow("500 sempre")
            << fiveHundreds << QList<int>{2, 4, 8, 16} << false
            << QStringLiteral("O DataJud está com falhas e não atendeu à consulta; o processo "
                              "fica para a próxima verificação.\nprocesso 1001234-88.2023.8.26.0100, "
                              "api_publica_tjsp: HTTP 500 Internal Server Error, 5 vezes seguidas");
        QTest::newRow("resposta parcial")
            << QList<TestDatajud::Fault>{{Kind::Partial}} << QList<int>{2} << true << QString();
        // Its odd movement set aside, the answer is the case's.
        QTest::newRow("resposta hostil")
            << QList<TestDatajud::Fault>{{Kind::Answer,
                                          TestDatajud::fileBytes(kFixtures + QStringLiteral("hostil.json"))}}
            << QList<int>{} << true << QString();
        QTest::newRow("400") << QList<TestDatajud::Fault>{{Kind::Status, "400"}} << QList<int>{} << false
                             << QStringLiteral("O DataJud recusou a consulta deste processo.");
    }
    void failuresThatPass() {
        QFETCH(QList<TestDatajud::Fault>, faults);
        QFETCH(QList<int>, waits);
        QFETCH(bool, answered);
        QFETCH(QString, said);
        m_index->setHits(QStringLiteral("tjsp"), joined(manyHits(kCase, 1), manyHits(kOther, 1)));
        for (const TestDatajud::Fault& fault : faults)
            m_index->queue(fault);
        const Outcome outcome = run({{kCase, {QStringLiteral("tjsp")}}, {kOther, {QStringLiteral("tjsp")}}});
        QVERIFY2(outcome.run.completed(), qPrintable(outcome.run.failure));
        QCOMPARE(m_waits, waits);
        // The second case is asked whatever became of the first.
        QCOMPARE(digitsOf(outcome.answers), answered ? (QStringList{kCase, kOther}) : QStringList{kOther});
        QCOMPARE(outcome.run.failed.size(), answered ? 0 : 1);
        if (!answered) {
            QCOMPARE(outcome.run.failed.at(0).digits, kCase);
            QVERIFY2(outcome.run.failed.at(0).failure.startsWith(said),
                     qPrintable(outcome.run.failed.at(0).failure));
        }
    }

    // DataJud failing every request ends the check within one case's waits and one more try,
    // however many cases are left: they are asked at the next check.
    void aDatajudThatKeepsFailingEndsTheCheck() {
        m_index->setHits(QStringLiteral("tjsp"), joined(manyHits(kCase, 1), manyHits(kOther, 1)));
        for (int i = 0; i < 20; ++i)
            m_index->queue({TestDatajud::Fault::Kind::Status, "500"});
        const QString third = QStringLiteral("00012345620248260100");
        const Outcome outcome = run({{kCase, {QStringLiteral("tjsp")}},
                                     {kOther, {QStringLiteral("tjsp")}},
                                     {third, {QStringLiteral("tjsp")}}});
        QCOMPARE(outcome.run.outcome, DatajudRun::Outcome::Failed);
        QVERIFY2(outcome.run.failure.startsWith(QStringLiteral(
                     "O DataJud não atendeu a 2 consultas seguidas; a verificação foi interrompida e "
                     "continua na próxima.")),
                 qPrintable(outcome.run.failure));
        QCOMPARE(m_waits, (QList<int>{2, 4, 8, 16}));
        QCOMPARE(std::accumulate(m_waits.cbegin(), m_waits.cend(), 0), 30); // one case's waits, in seconds
        QCOMPARE(m_index->requests().size(), 6);
        QCOMPARE(outcome.run.failed.size(), 1);
        QVERIFY(outcome.answers.isEmpty());
    }

    // A body cut in the middle is asked again; one that is always cut leaves the case for the
    // next check after growing waits, and the next case is asked. (Qt's own network layer may
    // ask once more by itself before the client knows.)
    void cutBody() {
        m_index->setHits(QStringLiteral("tjsp"), joined(manyHits(kCase, 1), manyHits(kOther, 1)));
        m_index->queue({TestDatajud::Fault::Kind::Truncated});
        Outcome outcome = runOne();
        QVERIFY(outcome.run.completed());
        QCOMPARE(outcome.answers.size(), 1);
        QVERIFY(m_waits.size() <= 1);

        m_waits.clear();
        m_index->truncateAlways(kCase);
        outcome = run({{kCase, {QStringLiteral("tjsp")}}, {kOther, {QStringLiteral("tjsp")}}});
        QVERIFY(outcome.run.completed());
        QCOMPARE(m_waits, (QList<int>{2, 4, 8, 16}));
        QCOMPARE(digitsOf(outcome.answers), QStringList{kOther});
        QCOMPARE(outcome.run.failed.size(), 1);
        QVERIFY2(outcome.run.failed.at(0).failure.startsWith(QStringLiteral(
                     "A conexão com o DataJud caiu antes do fim da resposta; o processo fica para a "
                     "próxima verificação.")),
                 qPrintable(outcome.run.failed.at(0).failure));
    }

    // A connection closed before any answer is asked again (by Qt's own network layer first, then
    // by the client), and the case comes.
    void cutConnection() {
        m_index->setHits(QStringLiteral("tjsp"), manyHits(kCase, 1));
        m_index->queue({TestDatajud::Fault::Kind::Cut});
        m_index->queue({TestDatajud::Fault::Kind::Cut});
        const Outcome outcome = runOne();
        QVERIFY(outcome.run.completed());
        QCOMPARE(outcome.answers.size(), 1);
        QCOMPARE(m_index->requests().size(), 3);
    }

    // An index the court does not have (the STF's) answers 404: the court's next alias is
    // tried, and when there is none the case is left with why.
    void unknownAlias() {
        m_index->setHits(QStringLiteral("tre-df"), manyHits(QStringLiteral("06000347920246070001"), 1));
        Outcome outcome = runOne(QStringLiteral("06000347920246070001"),
                                 {QStringLiteral("tre-dft"), QStringLiteral("tre-df")});
        QVERIFY(outcome.run.completed());
        QCOMPARE(outcome.answers.size(), 1);
        QCOMPARE(outcome.answers.at(0).alias, QStringLiteral("tre-df"));
        QCOMPARE(outcome.answers.at(0).hits.size(), 1);

        outcome = runOne(QStringLiteral("00012348820241000000"), {QStringLiteral("stf")});
        QVERIFY(outcome.run.completed());
        QCOMPARE(outcome.run.failed.size(), 1);
        QCOMPARE(outcome.run.failed.at(0).failure,
                 QStringLiteral(
                     "O DataJud não tem o índice do tribunal deste processo (api_publica_stf).\nprocesso "
                     "0001234-88.2024.1.00.0000, api_publica_stf: HTTP 404 Not Found: "
                     "index_not_found_exception: no such index [api_publica_stf]"));
    }

    // Never two requests within the interval datajud.ini sets.
    void pace() {
        m_index->setHits(QStringLiteral("tjsp"), joined(manyHits(kCase, 1), manyHits(kOther, 1)));
        DatajudSettings settings = m_client->settings();
        settings.intervalMs = 300;
        m_client->setSettings(settings);
        const Outcome outcome = run({{kCase, {QStringLiteral("tjsp")}},
                                     {kOther, {QStringLiteral("tjsp")}},
                                     {kCase, {QStringLiteral("tjsp")}}});
        QVERIFY(outcome.run.completed());
        const QList<TestDatajud::Request> requests = m_index->requests();
        QCOMPARE(requests.size(), 3);
        for (int i = 1; i < requests.size(); ++i)
            QVERIFY2(requests.at(i).at - requests.at(i - 1).at >= 290,
                     qPrintable(QStringLiteral("%1 ms").arg(requests.at(i).at - requests.at(i - 1).at)));
    }

    void unreachable() {
        m_index.reset();
        const Outcome outcome = runOne();
        QCOMPARE(outcome.run.outcome, DatajudRun::Outcome::Failed);
        QVERIFY2(outcome.run.failure.startsWith(
                     QStringLiteral("O DataJud não pôde ser alcançado em http://127.0.0.1:")),
                 qPrintable(outcome.run.failure));
    }

    void cancelled() {
        m_index->setHits(QStringLiteral("tjsp"), manyHits(kCase, 1));
        m_index->queue({TestDatajud::Fault::Kind::Status, "503"});
        m_client->setWait([this](int) {
            QTimer::singleShot(0, m_client.get(), [this] { m_client->cancel(); });
            return 60000;
        });
        const Outcome outcome = runOne();
        QCOMPARE(outcome.run.outcome, DatajudRun::Outcome::Cancelled);
        QVERIFY(outcome.answers.isEmpty());
        QVERIFY(!m_client->busy());
    }
};

QTEST_GUILESS_MAIN(TestDatajudClient)
#include "tst_datajudclient.moc"
