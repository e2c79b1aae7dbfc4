// The gazette client against a gazette of the test's own on 127.0.0.1: every lawyer's pages
// fetched however the server pages them, each communication once, the office's apart from those
// set aside, waits honoured, failures that pass asked again, and every other failure said in
// Portuguese: a page's for that lawyer alone, a refusal of this computer for the whole fetch.

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "files.h"
#include "publications/gazetteclient.h"
#include "testgazette.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TestGazette::Fault)
Q_DECLARE_METATYPE(QList<TestGazette::Fault>)
Q_DECLARE_METATYPE(TestGazette::Filter)
Q_DECLARE_METATYPE(OfficeLawyer)

namespace {

const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/publications/");
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

const OfficeLawyer kMaria{QStringLiteral("Maria Aparecida Souza"),
                          OabRegistration::from(QStringLiteral("0123456"), QStringLiteral("SP"))};
const OfficeLawyer kJoao{QStringLiteral("João Batista Araújo"),
                         OabRegistration::from(QStringLiteral("98765"), QStringLiteral("RJ"))};

QJsonObject lawyerEntry(const QString& number, const QString& state) {
    return {{QStringLiteral("advogado"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("ADVOGADO")},
                                                     {QStringLiteral("numero_oab"), number},
                                                     {QStringLiteral("uf_oab"), state}}}};
}

QJsonObject item(qint64 id, const QString& number, const QString& state, const QString& date = "2025-03-10") {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("hash"), QStringLiteral("hash-%1").arg(id)},
            {QStringLiteral("data_disponibilizacao"), date},
            {QStringLiteral("siglaTribunal"), QStringLiteral("TJSP")},
            {QStringLiteral("tipoComunicacao"), QStringLiteral("Intimação")},
            {QStringLiteral("texto"), QStringLiteral("Intimação nº %1: manifeste-se em 15 dias.").arg(id)},
            {QStringLiteral("numero_processo"),
             QStringLiteral("1001234562024826%1").arg(id % 10000, 4, 10, QChar(u'0'))},
            {QStringLiteral("destinatarioadvogados"), QJsonArray{lawyerEntry(number, state)}}};
}

// Maria's `count` communications numbered from `first`.
QJsonArray mariasItems(int count, qint64 first = 1) {
    QJsonArray items;
    for (qint64 id = first; id < first + count; ++id)
        items.append(item(id, QStringLiteral("123456"), QStringLiteral("SP")));
    return items;
}

QJsonArray joined(QJsonArray items, const QJsonArray& more) {
    for (const QJsonValue& value : more)
        items.append(value);
    return items;
}

QList<qint64> range(qint64 first, qint64 last) {
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids << id;
    return ids;
}

QList<qint64> idsOf(const QList<Publication>& publications) {
    QList<qint64> ids;
    for (const Publication& publication : publications)
        ids << publication.id;
    return ids;
}

GazetteFetch run(GazetteClient& client, const QList<OfficeLawyer>& lawyers = {kMaria}, QDate from = kFrom,
                 QDate to = kTo) {
    QSignalSpy finished(&client, &GazetteClient::finished);
    GazetteFetch failed;
    failed.failure = QStringLiteral("a busca não começou");
    if (!client.fetch({lawyers, from, to}))
        return failed;
    failed.failure = QStringLiteral("a busca não terminou");
    if (!finished.wait(30000) || finished.size() != 1)
        return failed;
    return finished.at(0).at(0).value<GazetteFetch>();
}

// The pages asked of the server, in order.
QList<int> pagesAsked(const TestGazette& gazette) {
    QList<int> pages;
    for (const QUrlQuery& query : gazette.requests())
        pages << query.queryItemValue(QStringLiteral("pagina")).toInt();
    return pages;
}

} // namespace

class TestGazetteClient : public QObject {
    Q_OBJECT

    std::unique_ptr<TestGazette> m_gazette;
    std::unique_ptr<GazetteClient> m_client;
    QList<int> m_waits;

    // A failed fetch: one sentence, the detail on the second line, nothing kept.
    void verifyFailed(const GazetteFetch& fetch, const QString& sentence, const QString& detail) {
        QCOMPARE(fetch.outcome, GazetteFetch::Outcome::Failed);
        QVERIFY(fetch.publications.isEmpty());
        verifySaid(fetch.failure, sentence, detail);
    }
    // A fetch of Maria alone whose pages did not all come: her failure said, her period not done.
    void verifyLawyerFailed(const GazetteFetch& fetch, const QString& sentence, const QString& detail) {
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QVERIFY(fetch.completedLawyers.isEmpty());
        QCOMPARE(fetch.failedLawyers.size(), 1);
        QCOMPARE(fetch.failedLawyers.at(0).lawyer.oab, kMaria.oab);
        verifySaid(fetch.failedLawyers.at(0).failure, sentence, detail);
    }
    void verifySaid(const QString& failure, const QString& sentence, const QString& detail) {
        const QStringList lines = failure.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), sentence);
        QVERIFY2(lines.at(1).startsWith(detail), qPrintable(lines.at(1)));
    }

  private slots:
    void init() {
        m_gazette = std::make_unique<TestGazette>();
        QVERIFY2(m_gazette->failure().isEmpty(), qPrintable(m_gazette->failure()));
        m_client = std::make_unique<GazetteClient>();
        m_client->setAddress(m_gazette->address());
        m_client->setTimeout(2000);
        m_waits.clear();
        m_client->setWait([this](int seconds) {
            m_waits << seconds;
            return 0;
        });
    }
    void cleanup() {
        m_client.reset();
        m_gazette.reset();
    }

    // Page after page until the count is reached, however the server cuts its pages: the
    // whole list, each communication once, with what the API asks for in each request.
    void fetchesEveryPage_data() {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("as asked") << 0 << false << QList<int>{1, 2, 3};
        QTest::newRow("short pages") << 37 << false << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("repeated across pages") << 0 << true << QList<int>{1, 2, 3};
        QTest::newRow("short and repeated") << 37 << true << QList<int>{1, 2, 3, 4, 5, 6, 7};
    }
    void fetchesEveryPage() {
        QFETCH(int, pageSize);
        QFETCH(bool, repeat);
        QFETCH(QList<int>, pages);
        m_gazette->setItems(mariasItems(250));
        m_gazette->setPageSize(pageSize);
        m_gazette->setRepeatAcrossPages(repeat);
        QSignalSpy progress(m_client.get(), &GazetteClient::progress);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(idsOf(fetch.publications), range(1, 250));
        QCOMPARE(fetch.from, kFrom);
        QCOMPARE(fetch.to, kTo);
        QCOMPARE(fetch.received.repeated, repeat ? pages.size() - 1 : 0);
        QCOMPARE(fetch.completedLawyers, QList<OabRegistration>{kMaria.oab});
        QVERIFY(fetch.failedLawyers.isEmpty());
        QCOMPARE(pagesAsked(*m_gazette), pages);
        QCOMPARE(fetch.requests, pages.size());
        const QUrlQuery first = m_gazette->requests().at(0);
        QCOMPARE(first.queryItemValue(QStringLiteral("numeroOab")), QStringLiteral("123456"));
        QCOMPARE(first.queryItemValue(QStringLiteral("ufOab")), QStringLiteral("SP"));
        QCOMPARE(first.queryItemValue(QStringLiteral("dataDisponibilizacaoInicio")),
                 QStringLiteral("2025-03-01"));
        QCOMPARE(first.queryItemValue(QStringLiteral("dataDisponibilizacaoFim")),
                 QStringLiteral("2025-03-31"));
        QCOMPARE(first.queryItemValue(QStringLiteral("itensPorPagina")), QStringLiteral("100"));
        // One signal as each lawyer starts and one after each page; the last says it all.
        QCOMPARE(progress.size(), pages.size() + 1);
        const auto last = progress.last().at(0).value<GazetteProgress>();
        QCOMPARE(last.page, pages.size());
        QCOMPARE(last.received, 250);
        QCOMPARE(last.count, 250);
        QCOMPARE(last.kept, 250);
        QCOMPARE(last.oab.text(), QStringLiteral("123456/SP"));
    }

    // An empty page ends a lawyer's pages even when the count says more; a count of nothing
    // asks one page.
    void emptyPageEndsTheLawyer() {
        m_gazette->setItems(mariasItems(120));
        m_gazette->setAnnouncedCount(150);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(fetch.publications.size(), 120);
        QCOMPARE(pagesAsked(*m_gazette), QList<int>({1, 2, 3}));

        m_gazette->setItems({});
        m_gazette->setAnnouncedCount(-1);
        m_gazette->clearRequests();
        const GazetteFetch none = run(*m_client);
        QVERIFY(none.completed());
        QVERIFY(none.publications.isEmpty());
        QCOMPARE(pagesAsked(*m_gazette), QList<int>{1});
    }

    // Every lawyer in turn; a communication naming two of them comes once.
    void fetchesEveryLawyer() {
        QJsonArray items = mariasItems(3);
        items.append(item(10, QStringLiteral("98765"), QStringLiteral("RJ")));
        QJsonObject both = item(11, QStringLiteral("123456"), QStringLiteral("SP"));
        both[QStringLiteral("destinatarioadvogados")] =
            QJsonArray{lawyerEntry(QStringLiteral("123456"), QStringLiteral("SP")),
                       lawyerEntry(QStringLiteral("098765"), QStringLiteral("RJ"))};
        items.append(both);
        items.append(item(12, QStringLiteral("123456"), QStringLiteral("SP"), QStringLiteral("2025-04-01")));
        m_gazette->setItems(items);
        const GazetteFetch fetch = run(*m_client, {kMaria, kJoao, kMaria});
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(idsOf(fetch.publications), QList<qint64>({1, 2, 3, 11, 10}));
        QCOMPARE(fetch.publications.at(3).officeLawyers, QList<OabRegistration>({kMaria.oab, kJoao.oab}));
        QCOMPARE(fetch.received.repeated, 1);
        QCOMPARE(m_gazette->requests().size(), 2);
        QCOMPARE(m_gazette->requests().at(1).queryItemValue(QStringLiteral("numeroOab")),
                 QStringLiteral("98765"));
        QCOMPARE(m_gazette->requests().at(1).queryItemValue(QStringLiteral("ufOab")), QStringLiteral("RJ"));
    }

    // What a filter the server ignores, or applies to the number alone, brings of other lawyers
    // is set aside: another state's lawyer with the same number is not the office's.
    void setsStrangersAside_data() {
        QTest::addColumn<TestGazette::Filter>("filter");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("exact") << TestGazette::Filter::Exact << QList<qint64>{401000021};
        QTest::newRow("number only") << TestGazette::Filter::NumberOnly
                                     << QList<qint64>{401000020, 401000021};
        QTest::newRow("none") << TestGazette::Filter::None << QList<qint64>{401000020, 401000021, 30};
    }
    void setsStrangersAside() {
        QFETCH(TestGazette::Filter, filter);
        QFETCH(QList<qint64>, ids);
        m_gazette->setItems(joined(TestGazette::itemsIn(kFixtures + QStringLiteral("outro_estado.json")),
                                   {item(30, QStringLiteral("777"), QStringLiteral("BA"))}));
        m_gazette->setFilter(filter);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(idsOf(fetch.publications), ids);
        QCOMPARE(fetch.received.office, 1);
        QCOMPARE(fetch.received.otherLawyers, ids.size() - 1);
        for (const Publication& publication : fetch.publications)
            QCOMPARE(publication.setAside == SetAside::No, publication.id == 401000021);
    }

    // The gazette finds a lawyer's items by the number's digits; items writing it with the
    // state in front, zeros or a letter after it are the office's lawyer's.
    void recognisesTheLawyerInEveryForm() {
        m_gazette->setItems({item(1, QStringLiteral("SP123456"), QStringLiteral("SP")),
                             item(2, QStringLiteral("0123456"), QStringLiteral("SP")),
                             item(3, QStringLiteral("123456A"), QStringLiteral("SP")),
                             item(4, QStringLiteral("MG123456"), QStringLiteral("SP"))});
        m_gazette->setFilter(TestGazette::Filter::NumberOnly);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(idsOf(fetch.publications), range(1, 4));
        QCOMPARE(fetch.received.office, 3);
        QCOMPARE(fetch.publications.at(3).setAside, SetAside::OtherLawyers);
        for (int at = 0; at < 3; ++at)
            QCOMPARE(fetch.publications.at(at).officeLawyers, QList<OabRegistration>{kMaria.oab});
    }

    // Accents, markup, control characters and a cancelled communication come through the
    // network as the parser reads them from the file.
    void carriesAccentsHostileTextsAndCancellations() {
        QJsonArray items;
        for (const QString& name : {QStringLiteral("acentos.json"), QStringLiteral("hostil.json"),
                                    QStringLiteral("cancelada.json")})
            items = joined(items, TestGazette::itemsIn(kFixtures + name));
        QJsonObject huge = item(50, QStringLiteral("123456"), QStringLiteral("SP"));
        huge[QStringLiteral("texto")] = QString(GazetteParser::kMaxText, u'ç');
        items.append(huge);
        m_gazette->setItems(items);
        m_gazette->setFilter(TestGazette::Filter::None);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        // João's, set aside: Maria is the office's only lawyer here.
        QCOMPARE(idsOf(fetch.publications),
                 QList<qint64>({401000001, 401000002, 401000003, 401000040, 401000010, 401000011, 50}));
        QCOMPARE(fetch.publications.at(1).setAside, SetAside::OtherLawyers);
        const Publication& accents = fetch.publications.at(0);
        QCOMPARE(accents.organ, QStringLiteral("1ª Vara Cível do Foro Regional de Santo Amaro"));
        QCOMPARE(accents.recipients.at(0).name, QStringLiteral("JOSÉ DA CONCEIÇÃO"));
        QVERIFY(accents.text.contains(QStringLiteral("laudo pericial.\nIntime-se.")));
        const Publication& hostile = fetch.publications.at(3);
        QVERIFY(hostile.text.startsWith(QStringLiteral("<script>alert('x')</script>")));
        QVERIFY(!hostile.text.contains(QChar(0)));
        QVERIFY(!hostile.text.contains(QChar(0x1b)));
        QVERIFY(hostile.link.isEmpty());
        QVERIFY(fetch.publications.at(4).cancelled);
        QCOMPARE(fetch.publications.at(4).cancelReason,
                 QStringLiteral("Publicada por engano no processo errado."));
        QVERIFY(!fetch.publications.at(5).cancelled);
        QCOMPARE(fetch.publications.at(6).text.size(), GazetteParser::kMaxText);
    }

    // A 429 waits as Retry-After says (in seconds or as a date), a minute when it says
    // nothing, and the same page is asked again.
    void honoursRetryAfter_data() {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("wait");
        QTest::newRow("seconds") << QByteArray("7") << 7;
        QTest::newRow("none") << QByteArray() << 60;
        QTest::newRow("not a number") << QByteArray("logo") << 60;
        QTest::newRow("past date") << QByteArray("Wed, 21 Oct 2015 07:28:00 GMT") << 0;
    }
    void honoursRetryAfter() {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, wait);
        m_gazette->setItems(mariasItems(150));
        m_gazette->queue({TestGazette::Fault::Kind::Normal});
        m_gazette->queue({TestGazette::Fault::Kind::TooManyRequests, retryAfter});
        QSignalSpy waiting(m_client.get(), &GazetteClient::waiting);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(fetch.publications.size(), 150);
        QCOMPARE(m_waits, QList<int>{wait});
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.at(0).at(0).toInt(), wait);
        QCOMPARE(pagesAsked(*m_gazette), QList<int>({1, 2, 2}));
        QCOMPARE(fetch.requests, 3);
    }

    // A server that keeps saying wait, or asks for hours, is given up for that lawyer, with a
    // message.
    void givesUpWaiting() {
        for (int i = 0; i <= GazetteClient::kMaxWaits; ++i)
            m_gazette->queue({TestGazette::Fault::Kind::TooManyRequests, "1"});
        verifyLawyerFailed(
            run(*m_client),
            QStringLiteral("O DJEN recusou a busca por excesso de consultas; tente de novo mais tarde."),
            QStringLiteral("OAB 123456/SP, página 1: HTTP 429 Too Many Requests, 6 vezes seguidas"));
        QCOMPARE(m_waits.size(), GazetteClient::kMaxWaits);

        m_gazette->queue({TestGazette::Fault::Kind::TooManyRequests, "3600"});
        verifyLawyerFailed(
            run(*m_client),
            QStringLiteral("O DJEN pede que se espere 60 minutos antes da próxima busca; tente de novo "
                           "mais tarde."),
            QStringLiteral("OAB 123456/SP, página 1: HTTP 429, Retry-After 3600"));
    }

    // Failures that pass are asked again after growing waits, and the fetch completes whole.
    void retriesWhatPasses_data() {
        QTest::addColumn<QList<TestGazette::Fault>>("faults");
        QTest::addColumn<QList<int>>("waits");
        using Kind = TestGazette::Fault::Kind;
        QTest::newRow("500 then success") << QList<TestGazette::Fault>{{Kind::ServerError}} << QList<int>{2};
        QTest::newRow("503 three times")
            << QList<TestGazette::Fault>{{Kind::Status, "503"}, {Kind::Status, "503"}, {Kind::Status, "503"}}
            << QList<int>{2, 4, 8};
        QTest::newRow("502, then 504")
            << QList<TestGazette::Fault>{{Kind::Status, "502"}, {Kind::Status, "504"}} << QList<int>{2, 4};
        QTest::newRow("a timeout") << QList<TestGazette::Fault>{{Kind::Silent}} << QList<int>{2};
        QTest::newRow("cut halfway") << QList<TestGazette::Fault>{{Kind::Truncated}} << QList<int>{2};
        // A connection cut before any answer is asked again once by Qt itself, then by the policy.
        QTest::newRow("cut twice") << QList<TestGazette::Fault>{{Kind::Cut}, {Kind::Cut}} << QList<int>{2};
        QTest::newRow("429 then 503")
            << QList<TestGazette::Fault>{{Kind::TooManyRequests, "7"}, {Kind::Status, "503"}}
            << QList<int>{7, 4};
    }
    void retriesWhatPasses() {
        QFETCH(QList<TestGazette::Fault>, faults);
        QFETCH(QList<int>, waits);
        m_gazette->setItems(mariasItems(150));
        m_gazette->queue({TestGazette::Fault::Kind::Normal});
        for (const TestGazette::Fault& fault : faults)
            m_gazette->queue(fault);
        QSignalSpy waiting(m_client.get(), &GazetteClient::waiting);
        const GazetteFetch fetch = run(*m_client);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QVERIFY(fetch.failedLawyers.isEmpty());
        QCOMPARE(idsOf(fetch.publications), range(1, 150));
        QCOMPARE(fetch.completedLawyers, QList<OabRegistration>{kMaria.oab});
        QCOMPARE(m_waits, waits);
        QCOMPARE(waiting.size(), waits.size());
        QVERIFY(!waiting.last().at(1).toString().isEmpty());
        QCOMPARE(pagesAsked(*m_gazette).first(2), QList<int>({1, 2}));
        QCOMPARE(pagesAsked(*m_gazette).last(), 2);
    }

    // A page that never passes ends that lawyer's fetch alone: the others' come, and only their
    // period is done.
    void aLawyerWhosePageNeverCame() {
        QJsonArray items = mariasItems(3);
        items.append(item(10, QStringLiteral("98765"), QStringLiteral("RJ")));
        m_gazette->setItems(items);
        for (int i = 0; i <= GazetteClient::kMaxWaits; ++i)
            m_gazette->queue({TestGazette::Fault::Kind::Status, "504"});
        const GazetteFetch fetch = run(*m_client, {kMaria, kJoao});
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(idsOf(fetch.publications), QList<qint64>{10});
        QCOMPARE(fetch.completedLawyers, QList<OabRegistration>{kJoao.oab});
        QCOMPARE(fetch.failedLawyers.size(), 1);
        QCOMPARE(fetch.failedLawyers.at(0).lawyer.name, kMaria.name);
        verifySaid(fetch.failedLawyers.at(0).failure,
                   QStringLiteral("O DJEN está com falhas e não atendeu à busca; tente de novo mais tarde."),
                   QStringLiteral("OAB 123456/SP, página 1: HTTP 504 Gateway Timeout, 6 vezes seguidas"));
        QCOMPARE(m_waits, QList<int>({2, 4, 8, 16, 32}));
        QCOMPARE(m_gazette->requests().size(), 7);
    }

    // A gazette that fails every request ends the fetch after one lawyer's waits and one more
    // try: the next lawyers are not asked in vain, and the fetch says so in one sentence.
    void aGazetteThatKeepsFailingEndsTheFetch() {
        m_gazette->setItems(mariasItems(3));
        for (int i = 0; i < 20; ++i)
            m_gazette->queue({TestGazette::Fault::Kind::ServerError});
        const GazetteFetch fetch = run(*m_client, {kMaria, kJoao});
        verifyFailed(
            fetch,
            QStringLiteral("O DJEN não atendeu a 2 buscas seguidas; a busca foi interrompida; tente de "
                           "novo mais tarde."),
            QStringLiteral("OAB 98765/RJ, página 1: HTTP 500 Internal Server Error, uma vez"));
        QCOMPARE(m_waits, QList<int>({2, 4, 8, 16, 32}));
        QCOMPARE(m_gazette->requests().size(), GazetteClient::kMaxWaits + 2);
    }

    // A refusal of this computer, or of the address, ends the whole fetch at once, said in one
    // sentence each.
    void refusalsEndTheFetch_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("403") << QByteArray("403")
                             << QStringLiteral(
                                    "O DJEN recusou o acesso deste computador (o serviço aceita só "
                                    "conexões do Brasil; confira o provedor ou o firewall)");
        QTest::newRow("401") << QByteArray("401")
                             << QStringLiteral(
                                    "O DJEN pediu uma identificação que a consulta pública não usa; "
                                    "confira o endereço do DJEN em djen.ini.");
        QTest::newRow("404") << QByteArray("404")
                             << QStringLiteral(
                                    "O endereço do DJEN não atende à consulta de comunicações; confira "
                                    "o endereço em djen.ini.");
    }
    void refusalsEndTheFetch() {
        QFETCH(QByteArray, status);
        QFETCH(QString, sentence);
        m_gazette->setItems(mariasItems(3));
        m_gazette->queue({TestGazette::Fault::Kind::Status, status});
        const GazetteFetch fetch = run(*m_client, {kMaria, kJoao});
        verifyFailed(fetch, sentence,
                     QStringLiteral("OAB 123456/SP, página 1: HTTP %1").arg(QString::fromLatin1(status)));
        QVERIFY(m_waits.isEmpty());
        QCOMPARE(m_gazette->requests().size(), 1);
    }

    // A failure no wait mends, on a page after the first: one sentence with the detail below,
    // the lawyer's pages ended, what came kept, and the next fetch completes.
    void failures_data() {
        QTest::addColumn<TestGazette::Fault>("fault");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        using Kind = TestGazette::Fault::Kind;
        QTest::newRow("422") << TestGazette::Fault{Kind::Unprocessable}
                             << QStringLiteral(
                                    "O DJEN recusou os dados da busca (número da OAB, estado ou período).")
                             << QStringLiteral(
                                    "OAB 123456/SP, página 2: HTTP 422 Unprocessable Entity: O campo "
                                    "numeroOab deve ser numérico.");
        QTest::newRow("html") << TestGazette::Fault{Kind::Answer, "<html><body>Em manutenção</body></html>"}
                              << QStringLiteral(
                                     "O DJEN respondeu com algo que não é a lista de comunicações esperada.")
                              << QStringLiteral("OAB 123456/SP, página 2: a resposta não é JSON válido");
        QTest::newRow("empty body")
            << TestGazette::Fault{Kind::Answer, ""}
            << QStringLiteral("O DJEN respondeu com algo que não é a lista de comunicações esperada.")
            << QStringLiteral("OAB 123456/SP, página 2: a resposta veio vazia.");
        QTest::newRow("no count")
            << TestGazette::Fault{Kind::Answer, R"({"status":"success","items":[]})"}
            << QStringLiteral("O DJEN respondeu com algo que não é a lista de comunicações esperada.")
            << QStringLiteral("OAB 123456/SP, página 2: a resposta não traz o total \"count\".");
        QTest::newRow("bad item")
            << TestGazette::Fault{Kind::Answer, R"({"count":150,"items":[{"id":"x"}]})"}
            << QStringLiteral("O DJEN respondeu com algo que não é a lista de comunicações esperada.")
            << QStringLiteral("OAB 123456/SP, página 2: comunicação 1 da resposta: o campo \"id\"");
        QTest::newRow("too large") << TestGazette::Fault{Kind::Raw,
                                                         QByteArray(GazetteParser::kApiPage.maxBytes + 10,
                                                                    ' ')}
                                   << QStringLiteral("A resposta do DJEN é grande demais para ser lida.")
                                   << QStringLiteral("OAB 123456/SP, página 2: mais de 32 MB.");
        QTest::newRow("announced too large")
            << TestGazette::Fault{Kind::Huge}
            << QStringLiteral("A resposta do DJEN é grande demais para ser lida.")
            << QStringLiteral("OAB 123456/SP, página 2: mais de 32 MB.");
        QTest::newRow("count beyond a fetch")
            << TestGazette::Fault{Kind::Answer, R"({"count":100001,"items":[]})"}
            << QStringLiteral(
                   "O período escolhido tem comunicações demais para uma busca; escolha um período menor.")
            << QStringLiteral("OAB 123456/SP, página 2: o DJEN informa 100001 comunicações.");
        QTest::newRow("another status")
            << TestGazette::Fault{Kind::Status, "501"}
            << QStringLiteral("O DJEN está com falhas e não atendeu à busca; tente de "
                              "novo mais tarde.")
            << QStringLiteral("OAB 123456/SP, página 2: HTTP 501");
    }
    void failures() {
        QFETCH(TestGazette::Fault, fault);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        m_gazette->setItems(mariasItems(150));
        m_gazette->queue({TestGazette::Fault::Kind::Normal});
        m_gazette->queue(fault);
        QSignalSpy finished(m_client.get(), &GazetteClient::finished);
        const GazetteFetch fetch = run(*m_client);
        verifyLawyerFailed(fetch, sentence, detail);
        QCOMPARE(idsOf(fetch.publications), range(1, 100));
        QCOMPARE(pagesAsked(*m_gazette), QList<int>({1, 2}));
        QVERIFY(m_waits.isEmpty());
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);

        m_gazette->clearRequests();
        const GazetteFetch next = run(*m_client);
        QVERIFY2(next.completed(), qPrintable(next.failure));
        QCOMPARE(idsOf(next.publications), range(1, 150));
        QCOMPARE(pagesAsked(*m_gazette), QList<int>({1, 2}));
    }

    // A server that goes on sending what it sent, or pages far beyond its count, is given up.
    void givesUpAnEndlessServer() {
        const QByteArray same = QJsonDocument(QJsonObject{{QStringLiteral("count"), 500},
                                                          {QStringLiteral("items"), mariasItems(2)}})
                                    .toJson();
        for (int i = 0; i < 4; ++i)
            m_gazette->queue({TestGazette::Fault::Kind::Answer, same});
        verifyLawyerFailed(
            run(*m_client),
            QStringLiteral("O DJEN não terminou de enviar as comunicações que anunciou; tente de novo "
                           "mais tarde."),
            QStringLiteral("OAB 123456/SP, página 4: 2 de 500 comunicações recebidas."));
        QCOMPARE(m_gazette->requests().size(), 4);

        // Pages of one new communication each, far beyond what a count of 150 needs.
        m_gazette->clearRequests();
        for (int id = 1; id <= 30; ++id)
            m_gazette->queue({TestGazette::Fault::Kind::Answer,
                              QJsonDocument(QJsonObject{{QStringLiteral("count"), 150},
                                                        {QStringLiteral("items"), mariasItems(1, id)}})
                                  .toJson()});
        verifyLawyerFailed(
            run(*m_client),
            QStringLiteral("O DJEN não terminou de enviar as comunicações que anunciou; tente de novo "
                           "mais tarde."),
            QStringLiteral("OAB 123456/SP, página 18: 18 de 150 comunicações recebidas."));
    }

    // The server's address that no one answers at.
    void saysWhenTheGazetteCannotBeReached() {
        const QUrl address = m_gazette->address();
        m_gazette.reset();
        const GazetteFetch fetch = run(*m_client);
        verifyFailed(
            fetch,
            QStringLiteral("O DJEN não pôde ser alcançado em %1; verifique a conexão com a internet.")
                .arg(address.toDisplayString()),
            QStringLiteral("OAB 123456/SP, página 1: "));
    }

    // Cancelled while a request waits for its answer, or while waiting after a 429: it ends
    // at once, and the next fetch completes.
    void cancels() {
        m_gazette->setItems(mariasItems(5));
        m_gazette->queue({TestGazette::Fault::Kind::Silent});
        m_client->setTimeout(60000);
        QSignalSpy finished(m_client.get(), &GazetteClient::finished);
        QVERIFY(m_client->fetch({{kMaria}, kFrom, kTo}));
        QTRY_COMPARE(m_gazette->requests().size(), 1);
        QVERIFY(!m_client->fetch({{kMaria}, kFrom, kTo}));
        m_client->cancel();
        QTRY_COMPARE(finished.size(), 1);
        auto fetch = finished.at(0).at(0).value<GazetteFetch>();
        QCOMPARE(fetch.outcome, GazetteFetch::Outcome::Cancelled);
        QVERIFY(fetch.publications.isEmpty());
        QVERIFY(!m_client->busy());

        m_client->setWait([](int seconds) { return seconds * 1000; });
        m_gazette->queue({TestGazette::Fault::Kind::TooManyRequests, "120"});
        QSignalSpy waiting(m_client.get(), &GazetteClient::waiting);
        QVERIFY(m_client->fetch({{kMaria}, kFrom, kTo}));
        QVERIFY(waiting.wait(5000));
        m_client->cancel();
        QCOMPARE(finished.size(), 2);
        QCOMPARE(finished.at(1).at(0).value<GazetteFetch>().outcome, GazetteFetch::Outcome::Cancelled);

        // Cancelled before its first request went out.
        QVERIFY(m_client->fetch({{kMaria}, kFrom, kTo}));
        m_client->cancel();
        QCOMPARE(finished.size(), 3);
        QTest::qWait(50);
        QCOMPARE(finished.size(), 3);

        m_gazette->clearRequests();
        const GazetteFetch next = run(*m_client);
        QVERIFY2(next.completed(), qPrintable(next.failure));
        QCOMPARE(next.publications.size(), 5);
    }

    // What cannot be asked is said before any request.
    void refusesAQueryItCannotAsk_data() {
        QTest::addColumn<QList<OfficeLawyer>>("lawyers");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no lawyer")
            << QList<OfficeLawyer>{} << kFrom << kTo
            << QStringLiteral("Nenhum advogado do escritório foi cadastrado para a busca no DJEN.");
        QTest::newRow("bad lawyer") << QList<OfficeLawyer>{kMaria, {QStringLiteral("Sem OAB"), {}}} << kFrom
                                    << kTo
                                    << QStringLiteral(
                                           "O advogado Sem OAB não tem número da OAB e estado válidos.");
        QTest::newRow("period backwards") << QList<OfficeLawyer>{kMaria} << kTo << kFrom
                                          << QStringLiteral("O período da busca no DJEN não é válido.");
        QTest::newRow("no date") << QList<OfficeLawyer>{kMaria} << QDate() << kTo
                                 << QStringLiteral("O período da busca no DJEN não é válido.");
    }
    void refusesAQueryItCannotAsk() {
        QFETCH(QList<OfficeLawyer>, lawyers);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, failure);
        const GazetteFetch fetch = run(*m_client, lawyers, from, to);
        QCOMPARE(fetch.outcome, GazetteFetch::Outcome::Failed);
        QCOMPARE(fetch.failure, failure);
        QVERIFY(m_gazette->requests().isEmpty());
    }

    // The address is the first line of djen.ini, the official one without it.
    void readsTheAddressFromDjenIni() {
        QTemporaryDir settings;
        const QString folder = settings.path() + u'/';
        QCOMPARE(GazetteClient::addressIn(folder), QUrl(QStringLiteral("https://comunicaapi.pje.jus.br")));
        TextFile::writeLines(folder + SettingsFiles::kDjen, {QString()});
        QCOMPARE(GazetteClient::addressIn(folder), GazetteClient::officialAddress());
        TextFile::writeLines(
            folder + SettingsFiles::kDjen,
            {QStringLiteral("  %1/proxy/ ").arg(m_gazette->address().toString()), QStringLiteral("x")});
        const QUrl address = GazetteClient::addressIn(folder);
        QCOMPARE(address.path(), QStringLiteral("/proxy/"));
        for (const QString& wrong :
             {QStringLiteral("ftp://servidor"), QStringLiteral("comunicaapi.pje.jus.br"),
              QStringLiteral("https://"), QStringLiteral("https://x/?a=1")}) {
            TextFile::writeLines(folder + SettingsFiles::kDjen, {wrong});
            QVERIFY_THROWS_EXCEPTION(AppError, GazetteClient::addressIn(folder));
        }

        // The path of the address is kept before the API's.
        m_client->setAddress(address);
        run(*m_client);
        m_client->setAddress(m_gazette->address());
        QCOMPARE(run(*m_client).outcome, GazetteFetch::Outcome::Completed);
    }

    // TLS is verified: a server whose certificate no one vouches for is refused, and the same
    // server is reached once its certificate is trusted.
    void verifiesTheCertificate() {
        TestGazette secure(TestGazette::Transport::Https);
        if (!secure.failure().isEmpty())
            QFAIL(qPrintable(secure.failure()));
        secure.setItems(mariasItems(3));
        m_client->setAddress(secure.address());
        verifyFailed(
            run(*m_client),
            QStringLiteral("A conexão segura com o DJEN falhou: o certificado do servidor não foi aceito."),
            QStringLiteral("OAB 123456/SP, página 1: "));
        QVERIFY(secure.requests().isEmpty());

        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(secure.certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        GazetteClient trustingClient;
        trustingClient.setAddress(secure.address());
        const GazetteFetch fetch = run(trustingClient);
        QSslConfiguration::setDefaultConfiguration(before);
        QVERIFY2(fetch.completed(), qPrintable(fetch.failure));
        QCOMPARE(fetch.publications.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestGazetteClient)
#include "tst_gazetteclient.moc"
