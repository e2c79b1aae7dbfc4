// Reading DataJud's answers as the index sends them, and as a hostile server might: every hit
// and movement of a case, in the instance it came from, repeats kept apart, texts made plain
// lines; anything of the wrong type or size refused with what and where. Also which index a case
// number is asked at, what datajud.ini says, and which movements usually open a deadline.

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "movements/courtalias.h"
#include "movements/datajudreader.h"
#include "movements/datajudsettings.h"
#include "testdatajud.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <algorithm>

namespace {

const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/datajud/");

QByteArray fixture(const QString& name) {
    return TestDatajud::fileBytes(kFixtures + name);
}

// An answer holding `source` as its one hit.
QByteArray answerWith(const QJsonObject& source) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("hits"),
                            QJsonObject{{QStringLiteral("hits"),
                                         QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("X")},
                                                                {QStringLiteral("_source"), source}}}}}}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject sourceWith(const QJsonArray& movements) {
    return {{QStringLiteral("numeroProcesso"), QStringLiteral("10012348820238260100")},
            {QStringLiteral("tribunal"), QStringLiteral("TJSP")},
            {QStringLiteral("grau"), QStringLiteral("G1")},
            {QStringLiteral("movimentos"), movements}};
}

QString refusal(const QByteArray& body) {
    try {
        DatajudReader::parse(body);
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

} // namespace

class TestDatajudReader : public QObject {
    Q_OBJECT

  private slots:
    void readsEveryInstanceOfACase() {
        const DatajudReader::Answer answer = DatajudReader::parse(fixture(QStringLiteral("dois-graus.json")));
        QCOMPARE(answer.total, 2);
        QVERIFY(!answer.partial);
        QCOMPARE(answer.hits.size(), 2);
        QCOMPARE(answer.lastSort, QJsonArray{qint64(1714759186214)});

        const CaseHit& first = answer.hits.at(0);
        QCOMPARE(first.digits, QStringLiteral("10012348820238260100"));
        QCOMPARE(first.court, QStringLiteral("TJSP"));
        QCOMPARE(first.instance, QStringLiteral("G1"));
        QCOMPARE(first.className, QStringLiteral("Procedimento Comum Cível"));
        QCOMPARE(first.subjects, (QStringList{QStringLiteral("Indenização por Dano Moral"),
                                              QStringLiteral("Cobrança indevida de ligações")}));
        QCOMPARE(first.division, QStringLiteral("1ª Vara Cível - Foro Central Cível"));
        QCOMPARE(first.system, QStringLiteral("Pje"));
        QCOMPARE(first.updatedAt, QDateTime(QDate(2024, 3, 12), QTime(19, 10, 8, 483), QTimeZone::utc()));
        QCOMPARE(first.movements.size(), 8);

        const Movement& distribution = first.movements.at(0);
        QCOMPARE(distribution.code, 26);
        QCOMPARE(distribution.when, QDateTime(QDate(2023, 2, 10), QTime(14, 6, 24), QTimeZone::utc()));
        QCOMPARE(distribution.complements,
                 QStringList{QStringLiteral("tipo de distribuicao redistribuicao: sorteio")});
        QCOMPARE(distribution.instance, QStringLiteral("G1"));
        QCOMPARE(distribution.division, first.division);
        // A movement naming its own division keeps it.
        QCOMPARE(first.movements.at(2).division, QStringLiteral("Cartório da 1ª Vara Cível"));
        QCOMPARE(first.movements.at(2).complementsText(), QStringLiteral("tipo de documento: Certidão"));
        // A movement without a name is kept, named by its code.
        QVERIFY(first.movements.at(6).name.isEmpty());
        QCOMPARE(first.movements.at(6).shownName(), QStringLiteral("Movimento 14732"));

        // Identical movements the court sent twice are two movements, told apart.
        const Movement& once = first.movements.at(3);
        const Movement& again = first.movements.at(4);
        QCOMPARE(once.occurrence, 0);
        QCOMPARE(again.occurrence, 1);
        QVERIFY(once.key() != again.key());

        // Subjects sent as lists of lists read alike.
        const CaseHit& second = answer.hits.at(1);
        QCOMPARE(second.instance, QStringLiteral("G2"));
        QCOMPARE(second.subjects, first.subjects);
        QCOMPARE(second.movements.at(1).instance, QStringLiteral("G2"));
    }

    // The key of a movement does not depend on where in the list the court put it.
    void keysDoNotDependOnOrder() {
        const QJsonObject a{{QStringLiteral("codigo"), 1051},
                            {QStringLiteral("nome"), QStringLiteral("Decurso de Prazo")},
                            {QStringLiteral("dataHora"), QStringLiteral("2023-04-20T15:37:43.000Z")}};
        const QJsonObject b{{QStringLiteral("codigo"), 85},
                            {QStringLiteral("nome"), QStringLiteral("Petição")},
                            {QStringLiteral("dataHora"), QStringLiteral("2023-04-21T10:00:00.000Z")}};
        const auto keys = [](const QJsonArray& movements) {
            QStringList keys;
            const DatajudReader::Answer answer = DatajudReader::parse(answerWith(sourceWith(movements)));
            for (const Movement& movement : answer.hits.at(0).movements)
                keys << movement.key();
            keys.sort();
            return keys;
        };
        QCOMPARE(keys({a, b, a}), keys({a, a, b}));
        QCOMPARE(keys({a, b, a}).size(), 3);
    }

    void readsTheTimesCourtsSend_data() {
        QTest::addColumn<QJsonValue>("sent");
        QTest::addColumn<QDateTime>("utc");
        const QDateTime noon(QDate(2024, 1, 10), QTime(12, 0), QTimeZone::utc());
        QTest::newRow("UTC") << QJsonValue(QStringLiteral("2024-01-10T12:00:00.000Z")) << noon;
        QTest::newRow("nanossegundos")
            << QJsonValue(QStringLiteral("2024-01-10T12:00:00.000000000Z")) << noon;
        QTest::newRow("com fuso") << QJsonValue(QStringLiteral("2024-01-10T09:00:00-03:00")) << noon;
        QTest::newRow("sem fuso: Brasília") << QJsonValue(QStringLiteral("2024-01-10T09:00:00")) << noon;
        QTest::newRow("compacta") << QJsonValue(QStringLiteral("20240110090000")) << noon;
        QTest::newRow("compacta como número") << QJsonValue(qint64(20240110090000)) << noon;
        QTest::newRow("só a data") << QJsonValue(QStringLiteral("2024-01-10"))
                                   << QDateTime(QDate(2024, 1, 10), QTime(3, 0), QTimeZone::utc());
    }
    void readsTheTimesCourtsSend() {
        QFETCH(QJsonValue, sent);
        QFETCH(QDateTime, utc);
        const QJsonObject movement{{QStringLiteral("codigo"), 26}, {QStringLiteral("dataHora"), sent}};
        QCOMPARE(DatajudReader::parse(answerWith(sourceWith({movement}))).hits.at(0).movements.at(0).when,
                 utc);
    }

    void aCaseWithoutMovementsOrHits() {
        const DatajudReader::Answer withoutMovements =
            DatajudReader::parse(fixture(QStringLiteral("sem-movimentos.json")));
        QCOMPARE(withoutMovements.hits.size(), 1);
        QVERIFY(withoutMovements.hits.at(0).movements.isEmpty());
        QCOMPARE(withoutMovements.hits.at(0).division, QStringLiteral("11ª Vara do Trabalho de São Paulo"));
        const DatajudReader::Answer empty = DatajudReader::parse(fixture(QStringLiteral("vazio.json")));
        QCOMPARE(empty.total, 0);
        QVERIFY(empty.hits.isEmpty());
        QVERIFY(empty.lastSort.isEmpty());
    }

    // Texts are plain lines: markup stays text to be shown as text, control characters and
    // direction overrides go.
    void textsAreText() {
        QJsonObject source = sourceWith({QJsonObject{
            {QStringLiteral("codigo"), 85},
            {QStringLiteral("nome"), QStringLiteral("<img src=x onerror=alert(1)> Petição\r\njuntada\u202e")},
            {QStringLiteral("dataHora"), QStringLiteral("2024-02-01T09:30:00Z")}}});
        source.insert(
            QStringLiteral("classe"),
            QJsonObject{{QStringLiteral("nome"), QStringLiteral("<b>Procedimento</b>\u0000\u0007 Comum")}});
        const CaseHit hit = DatajudReader::parse(answerWith(source)).hits.at(0);
        QCOMPARE(hit.movements.at(0).name, QStringLiteral("<img src=x onerror=alert(1)> Petição juntada"));
        QCOMPARE(hit.className, QStringLiteral("<b>Procedimento</b> Comum"));
    }

    // An answer that is not a search answer at all is refused whole, said in a detail line.
    void refusesWhatIsNotAnAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("said");
        QTest::newRow("vazia") << QByteArray("  ") << QStringLiteral("veio vazia");
        QTest::newRow("não é JSON") << QByteArray("<html>502</html>") << QStringLiteral("não é JSON válido");
        QTest::newRow("lista") << QByteArray("[]") << QStringLiteral("não é um objeto JSON");
        QTest::newRow("sem hits") << QByteArray(R"({"took":1})")
                                  << QStringLiteral("não traz o objeto \"hits\"");
        QTest::newRow("hits.hits não é lista") << QByteArray(R"({"hits":{"hits":{}}})")
                                               << QStringLiteral("\"hits.hits\" da resposta não é uma lista");
        QJsonArray manyHits;
        for (int i = 0; i <= DatajudReader::kMaxHits; ++i)
            manyHits.append(QJsonObject());
        QTest::newRow("resultados demais")
            << QJsonDocument(
                   QJsonObject{{QStringLiteral("hits"), QJsonObject{{QStringLiteral("hits"), manyHits}}}})
                   .toJson(QJsonDocument::Compact)
            << QStringLiteral("traz 101 resultados, mais que os 100 admitidos");
        QTest::newRow("erro do índice")
            << fixture(QStringLiteral("indice-inexistente.json"))
            << QStringLiteral("o DataJud informou: index_not_found_exception: no such index "
                              "[api_publica_stf]");
    }
    void refusesWhatIsNotAnAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(QString, said);
        const QString message = refusal(body);
        QVERIFY2(message.contains(said), qPrintable(message));
    }

    // A hit or a movement that is not well formed is set aside with where and why, and the rest
    // of the answer kept: one odd movement never blocks its case.
    void setsAsideWhatIsNotWellFormed_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("said");
        const auto withMovement = [](const QJsonObject& movement) {
            return answerWith(sourceWith({movement}));
        };
        const QString when = QStringLiteral("2024-02-01T09:30:00Z");
        QTest::newRow("resultado não é objeto")
            << QByteArray(R"({"hits":{"hits":[1]}})")
            << QStringLiteral("o resultado 1 da resposta não é um objeto");
        QTest::newRow("sem _source") << QByteArray(R"({"hits":{"hits":[{"_id":"x"}]}})")
                                     << QStringLiteral("resultado 1: o campo \"_source\" falta");
        QTest::newRow("sem número") << answerWith({{QStringLiteral("grau"), QStringLiteral("G1")}})
                                    << QStringLiteral("\"numeroProcesso\" falta");
        QTest::newRow("movimentos não é lista")
            << answerWith(QJsonObject{{QStringLiteral("numeroProcesso"), QStringLiteral("1")},
                                      {QStringLiteral("movimentos"), QStringLiteral("x")}})
            << QStringLiteral("\"movimentos\" não é uma lista");
        QTest::newRow("movimento sem data") << withMovement({{QStringLiteral("codigo"), 26}})
                                            << QStringLiteral("movimento 1: o campo \"dataHora\" falta");
        QTest::newRow("data inválida")
            << withMovement({{QStringLiteral("codigo"), 26},
                             {QStringLiteral("dataHora"), QStringLiteral("2024-02-31T00:00:00Z")}})
            << QStringLiteral("não é uma data e hora");
        QTest::newRow("código não numérico")
            << withMovement({{QStringLiteral("codigo"), QStringLiteral("oitenta")},
                             {QStringLiteral("dataHora"), when}})
            << QStringLiteral("\"codigo\" não é um número inteiro");
        QTest::newRow("código negativo")
            << withMovement({{QStringLiteral("codigo"), -5}, {QStringLiteral("dataHora"), when}})
            << QStringLiteral("\"codigo\" não é um número inteiro");
        QTest::newRow("nome que é número")
            << withMovement({{QStringLiteral("nome"), 5}, {QStringLiteral("dataHora"), when}})
            << QStringLiteral("\"nome\" não é um texto");
        QTest::newRow("complementos que não são objetos")
            << withMovement({{QStringLiteral("complementosTabelados"), QJsonArray{1}},
                             {QStringLiteral("dataHora"), when}})
            << QStringLiteral("\"complementosTabelados\" tem um elemento que não é um objeto");
        QTest::newRow("resposta hostil") << fixture(QStringLiteral("hostil.json"))
                                         << QStringLiteral("resultado 1, movimento 2: o campo \"codigo\"");
    }
    void setsAsideWhatIsNotWellFormed() {
        QFETCH(QByteArray, body);
        QFETCH(QString, said);
        const DatajudReader::Answer answer = DatajudReader::parse(body);
        QVERIFY2(std::any_of(answer.setAside.cbegin(), answer.setAside.cend(),
                             [&](const QString& line) { return line.contains(said); }),
                 qPrintable(answer.setAside.join(u'\n')));
    }

    // Five good movements beside four odd ones and a second hit whose movements are a text, as
    // a real answer came: the five kept, the five others set aside, each with why.
    void keepsTheGoodBesideTheOdd() {
        const QString when = QStringLiteral("2025-12-05T01:33:34.000Z");
        QJsonArray movements;
        for (int i = 1; i <= 5; ++i)
            movements.append(QJsonObject{{QStringLiteral("codigo"), 60 + i},
                                         {QStringLiteral("nome"), QStringLiteral("Andamento %1").arg(i)},
                                         {QStringLiteral("dataHora"), when}});
        movements.append(QJsonObject{{QStringLiteral("codigo"), 11},
                                     {QStringLiteral("dataHora"), when},
                                     {QStringLiteral("complementosTabelados"), QJsonObject{}}});
        movements.append(
            QJsonObject{{QStringLiteral("codigo"), 12}, {QStringLiteral("dataHora"), 1764898414000.0}});
        movements.append(QJsonObject{{QStringLiteral("codigo"), QStringLiteral("treze")},
                                     {QStringLiteral("nome"), QJsonArray{QStringLiteral("Juntada")}},
                                     {QStringLiteral("dataHora"), when}});
        movements.append(QStringLiteral("Conclusos para despacho"));
        QJsonObject second = sourceWith({});
        second.insert(QStringLiteral("movimentos"), QStringLiteral("Distribuído"));
        const QByteArray body =
            QJsonDocument(
                QJsonObject{
                    {QStringLiteral("hits"),
                     QJsonObject{{QStringLiteral("hits"),
                                  QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("A")},
                                                         {QStringLiteral("_source"), sourceWith(movements)}},
                                             QJsonObject{{QStringLiteral("_id"), QStringLiteral("B")},
                                                         {QStringLiteral("_source"), second}}}}}}})
                .toJson(QJsonDocument::Compact);
        const DatajudReader::Answer answer = DatajudReader::parse(body);
        QCOMPARE(answer.hits.size(), 1);
        QCOMPARE(answer.hits.at(0).movements.size(), 5);
        QCOMPARE(
            answer.setAside,
            (QStringList{
                QStringLiteral(
                    "resultado 1, movimento 6: o campo \"complementosTabelados\" não é uma lista."),
                QStringLiteral("resultado 1, movimento 7: o campo \"dataHora\" não é uma data e hora: "
                               "1764898414000."),
                QStringLiteral("resultado 1, movimento 8: o campo \"codigo\" não é um número inteiro."),
                QStringLiteral("resultado 1, movimento 9: o campo \"movimentos\" tem aqui um elemento que "
                               "não é um objeto."),
                QStringLiteral("resultado 2: o campo \"movimentos\" não é uma lista.")}));
    }

    // A name or complement beyond its size is cut, with a mark, rather than set aside.
    void cutsATextTooLong() {
        const QJsonObject movement{
            {QStringLiteral("nome"), QString(2001, u'a')},
            {QStringLiteral("dataHora"), QStringLiteral("2024-02-01T09:30:00Z")},
            {QStringLiteral("complementosTabelados"),
             QJsonArray{QJsonObject{{QStringLiteral("descricao"), QStringLiteral("tipo")},
                                    {QStringLiteral("nome"), QString(3000, u'b')}}}}};
        const DatajudReader::Answer answer = DatajudReader::parse(answerWith(sourceWith({movement})));
        QVERIFY(answer.setAside.isEmpty());
        const Movement& read = answer.hits.at(0).movements.at(0);
        QCOMPARE(read.name, QString(1999, u'a') + u'…');
        QCOMPARE(read.complements.at(0), QStringLiteral("tipo: ") + QString(1999, u'b') + u'…');
    }

    void partialAnswersAreSaid() {
        QVERIFY(DatajudReader::parse(R"({"timed_out":true,"hits":{"hits":[]}})").partial);
        QVERIFY(DatajudReader::parse(R"({"_shards":{"failed":2},"hits":{"hits":[]}})").partial);
    }

    void errorAnswersAreRead() {
        QCOMPARE(DatajudReader::errorOf(fixture(QStringLiteral("chave-recusada.json"))),
                 QStringLiteral(
                     "security_exception: unable to authenticate with provided credentials and anonymous "
                     "access is not allowed for this request"));
        QCOMPARE(DatajudReader::errorOf("Too Many Requests"), QString());
    }

    void aliasOfACaseNumber_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QString>("problem");
        QTest::newRow("TJSP") << "1001234-88.2023.8.26.0100" << QStringList{"tjsp"} << QString();
        QTest::newRow("só dígitos") << "10012348820238260100" << QStringList{"tjsp"} << QString();
        QTest::newRow("TJRJ") << "0801234-10.2022.8.19.0001" << QStringList{"tjrj"} << QString();
        QTest::newRow("TRF3") << "5001234-08.2021.4.03.6100" << QStringList{"trf3"} << QString();
        QTest::newRow("TRT2") << "1000567-04.2020.5.02.0011" << QStringList{"trt2"} << QString();
        QTest::newRow("TRE-SP") << "0600012-90.2024.6.26.0001" << QStringList{"tre-sp"} << QString();
        QTest::newRow("TRE-DF") << "0600034-79.2024.6.07.0001" << QStringList{"tre-dft", "tre-df"}
                                << QString();
        QTest::newRow("TJDFT") << "0700001-03.2022.8.07.0001" << QStringList{"tjdft"} << QString();
        QTest::newRow("TJMMG") << "0000123-71.2023.9.13.0001" << QStringList{"tjmmg"} << QString();
        QTest::newRow("STJ") << "1234567-96.2023.3.00.0000" << QStringList{"stj"} << QString();
        QTest::newRow("TST") << "0000999-25.2023.5.00.0000" << QStringList{"tst"} << QString();
        QTest::newRow("STF") << "0001234-88.2024.1.00.0000" << QStringList()
                             << "O tribunal do processo (STF) não publica seus processos no DataJud.";
        QTest::newRow("circunscrição militar")
            << "0012345-72.2023.7.01.0001" << QStringList()
            << "O tribunal do processo (1ª CJM) não publica seus processos no DataJud.";
        QTest::newRow("dígitos errados")
            << "1001234-87.2023.8.26.0100" << QStringList()
            << "O número do processo não confere (dígitos verificadores não conferem: "
               "esperado 88).";
        QTest::newRow("outra forma") << "123/2020" << QStringList()
                                     << "O número do processo não está na numeração única (20 dígitos).";
        QTest::newRow("vazio") << " " << QStringList() << "O registro não tem número de processo.";
    }
    void aliasOfACaseNumber() {
        QFETCH(QString, number);
        QFETCH(QStringList, aliases);
        QFETCH(QString, problem);
        const CourtAlias::Found found = CourtAlias::of(number);
        QCOMPARE(found.aliases, aliases);
        QCOMPARE(found.problem, problem);
        QCOMPARE(found.askable(), problem.isEmpty());
        if (found.askable())
            QCOMPARE(found.digits.size(), 20);
    }

    void movementsThatUsuallyOpenADeadline_data() {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("complements");
        QTest::addColumn<int>("hint");
        const QStringList none;
        QTest::newRow("expedida/certificada")
            << qint64(12265) << "Expedida/certificada" << none << int(DeadlineHint::Intimation);
        QTest::newRow("disponibilização no DJE")
            << qint64(1061) << "Disponibilização no Diário da Justiça Eletrônico" << none
            << int(DeadlineHint::Intimation);
        QTest::newRow("publicação") << qint64(92) << "Publicação" << none << int(DeadlineHint::Intimation);
        QTest::newRow("intimação pelo nome")
            << qint64(0) << "Intimação" << none << int(DeadlineHint::Intimation);
        QTest::newRow("documento: intimação")
            << qint64(60) << "Expedição de documento" << QStringList{"tipo de documento: Intimação"}
            << int(DeadlineHint::Intimation);
        QTest::newRow("documento: citação")
            << qint64(60) << "Expedição de documento" << QStringList{"tipo de documento: Carta de Citação"}
            << int(DeadlineHint::Citation);
        QTest::newRow("procedência") << qint64(219) << "Procedência" << none << int(DeadlineHint::Judgment);
        QTest::newRow("não-provimento")
            << qint64(239) << "Não-Provimento" << none << int(DeadlineHint::Judgment);
        QTest::newRow("sentença pelo nome")
            << qint64(0) << "Sentença proferida" << none << int(DeadlineHint::Judgment);
        QTest::newRow("mero expediente")
            << qint64(11010) << "Mero expediente" << none << int(DeadlineHint::Dispatch);
        QTest::newRow("distribuição")
            << qint64(26) << "Distribuição" << QStringList{"tipo de distribuicao: sorteio"}
            << int(DeadlineHint::None);
        QTest::newRow("conclusão para julgamento")
            << qint64(51) << "Conclusão" << QStringList{"tipo de conclusao: para julgamento"}
            << int(DeadlineHint::None);
        QTest::newRow("decurso de prazo")
            << qint64(1051) << "Decurso de Prazo" << none << int(DeadlineHint::None);
        QTest::newRow("incitação não é citação")
            << qint64(0) << "Incitação ao crime" << none << int(DeadlineHint::None);
    }
    void movementsThatUsuallyOpenADeadline() {
        QFETCH(qint64, code);
        QFETCH(QString, name);
        QFETCH(QStringList, complements);
        QFETCH(int, hint);
        QCOMPARE(int(Movement::hintOf(code, name, complements)), hint);
    }

    void settingsFile() {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const DatajudSettings defaults = DatajudSettings::read(folder);
        QCOMPARE(defaults.address, DatajudSettings::officialAddress());
        QCOMPARE(defaults.key, DatajudSettings::publicKey());
        QCOMPARE(defaults.intervalMs, 1000);

        TextFile::writeLines(folder + SettingsFiles::kDatajud,
                             {QStringLiteral("http://127.0.0.1:9200/"), QStringLiteral("APIKey nova-chave=="),
                              QStringLiteral("0,25")});
        const DatajudSettings local = DatajudSettings::read(folder);
        QCOMPARE(local.address, QUrl(QStringLiteral("http://127.0.0.1:9200/")));
        QCOMPARE(local.key, QStringLiteral("nova-chave=="));
        QCOMPARE(local.intervalMs, 250);
        QCOMPARE(local.path, folder + SettingsFiles::kDatajud);

        // The official service is never asked more than once a second.
        TextFile::writeLines(folder + SettingsFiles::kDatajud, {QString(), QString(), QStringLiteral("0")});
        QCOMPARE(DatajudSettings::read(folder).intervalMs, 1000);
        TextFile::writeLines(folder + SettingsFiles::kDatajud, {QString(), QString(), QStringLiteral("2.5")});
        QCOMPARE(DatajudSettings::read(folder).intervalMs, 2500);

        for (const QStringList& lines : {QStringList{QStringLiteral("ftp://x")},
                                         QStringList{QString(), QStringLiteral("chave com espaço")},
                                         QStringList{QString(), QString(), QStringLiteral("rápido")}}) {
            TextFile::writeLines(folder + SettingsFiles::kDatajud, lines);
            QVERIFY_THROWS_EXCEPTION(AppError, DatajudSettings::read(folder));
        }
    }
};

QTEST_GUILESS_MAIN(TestDatajudReader)
#include "tst_datajudreader.moc"
