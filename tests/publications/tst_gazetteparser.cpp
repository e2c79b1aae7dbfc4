// The gazette's answers read as hostile input: the fields checked and cleaned, the office's
// communications kept each once, and the same reading for a file saved by a browser.

#include "common/apperror.h"
#include "files.h"
#include "publications/gazetteparser.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/publications/");

const QList<OfficeLawyer> kOffice = {
    {QStringLiteral("Maria Aparecida Souza"),
     OabRegistration::from(QStringLiteral("123456"), QStringLiteral("SP"))},
    {QStringLiteral("João Batista Araújo"),
     OabRegistration::from(QStringLiteral("98765"), QStringLiteral("RJ"))},
};

QByteArray fixture(const QString& name) {
    return bytesOf(kFixtures + name);
}

QJsonObject lawyerEntry(const QJsonValue& number, const QString& state) {
    return {{QStringLiteral("advogado"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("MARIA")},
                                                     {QStringLiteral("numero_oab"), number},
                                                     {QStringLiteral("uf_oab"), state}}}};
}

// A small valid item of Maria's, to which a case adds or replaces fields.
QJsonObject item(qint64 id, const QJsonObject& fields = {}) {
    QJsonObject item{{QStringLiteral("id"), id},
                     {QStringLiteral("hash"), QStringLiteral("h%1").arg(id)},
                     {QStringLiteral("data_disponibilizacao"), QStringLiteral("2025-03-10")},
                     {QStringLiteral("siglaTribunal"), QStringLiteral("TJSP")},
                     {QStringLiteral("texto"), QStringLiteral("Intime-se.")},
                     {QStringLiteral("numero_processo"), QStringLiteral("10012345620248260002")},
                     {QStringLiteral("destinatarioadvogados"),
                      QJsonArray{lawyerEntry(QStringLiteral("123456"), QStringLiteral("SP"))}}};
    for (auto field = fields.begin(); field != fields.end(); ++field)
        item.insert(field.key(), field.value());
    return item;
}

QByteArray answerOf(const QJsonArray& items, const QJsonValue& count = QJsonValue::Undefined) {
    QJsonObject answer{{QStringLiteral("status"), QStringLiteral("success")},
                       {QStringLiteral("count"), count.isUndefined() ? QJsonValue(items.size()) : count},
                       {QStringLiteral("items"), items}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QString refusal(const QByteArray& body, const GazetteParser::Limits& limits = GazetteParser::kApiPage) {
    try {
        GazetteParser::parse(body, limits);
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

QList<qint64> idsOf(const QList<Publication>& publications) {
    QList<qint64> ids;
    for (const Publication& publication : publications)
        ids << publication.id;
    return ids;
}

} // namespace

class TestGazetteParser : public QObject {
    Q_OBJECT

  private slots:
    // A real-looking answer: every field where it belongs, line breaks of both habits made
    // one, accents kept, class names as they come, the OAB number without its zeros.
    void readsAnAnswer() {
        const GazetteParser::Answer answer =
            GazetteParser::parse(fixture(QStringLiteral("acentos.json")), GazetteParser::kApiPage);
        QCOMPARE(answer.count, 3);
        QCOMPARE(answer.items.size(), 3);
        const Publication& first = answer.items.at(0);
        QCOMPARE(first.id, 401000001);
        QCOMPARE(first.hash, QStringLiteral("Xk2d9QpLm3"));
        QCOMPARE(first.availableOn, QDate(2025, 3, 10));
        QCOMPARE(first.court, QStringLiteral("TJSP"));
        QCOMPARE(first.kind, QStringLiteral("Intimação"));
        QCOMPARE(first.organ, QStringLiteral("1ª Vara Cível do Foro Regional de Santo Amaro"));
        QCOMPARE(first.text, QStringLiteral("Vistos.\nManifeste-se o réu, em 15 (quinze) dias úteis, sobre o "
                                            "laudo pericial.\nIntime-se.\n"));
        QCOMPARE(first.caseDigits, QStringLiteral("10012345620248260002"));
        QCOMPARE(first.caseNumber, QStringLiteral("1001234-56.2024.8.26.0002"));
        QCOMPARE(first.className, QStringLiteral("PROCEDIMENTO COMUM CIVEL"));
        QCOMPARE(first.link,
                 QStringLiteral("https://esaj.tjsp.jus.br/cpopg/show.do?processo.codigo=401000001"));
        QVERIFY(!first.cancelled);
        QCOMPARE(first.recipients.size(), 2);
        QCOMPARE(first.recipients.at(0).name, QStringLiteral("JOSÉ DA CONCEIÇÃO"));
        QCOMPARE(first.recipients.at(1).side, QStringLiteral("P"));
        QCOMPARE(first.lawyers.size(), 2);
        QCOMPARE(first.lawyers.at(0).name, QStringLiteral("MARIA APARECIDA SOUZA"));
        QCOMPARE(first.lawyers.at(0).oab.text(), QStringLiteral("123456/SP"));
        QCOMPARE(first.lawyers.at(1).oab.text(), QStringLiteral("55555/MG"));
        QCOMPARE(answer.items.at(2).lawyers.at(1).name, QStringLiteral("JOÃO BATISTA ARAÚJO"));
    }

    // A communication cancelled after publication: its text is the reason, and it says so.
    void recognisesACancelledItem() {
        const GazetteParser::Answer answer =
            GazetteParser::parse(fixture(QStringLiteral("cancelada.json")), GazetteParser::kApiPage);
        QVERIFY(answer.items.at(0).cancelled);
        QCOMPARE(answer.items.at(0).cancelReason, QStringLiteral("Publicada por engano no processo errado."));
        QVERIFY(!answer.items.at(1).cancelled);
        QVERIFY(answer.items.at(1).cancelReason.isEmpty());
    }

    void cancellationSigns_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("reason");
        const auto fields = [](std::initializer_list<std::pair<QString, QJsonValue>> list) {
            return QJsonObject(list);
        };
        QTest::newRow("ativo") << fields({{QStringLiteral("ativo"), true},
                                          {QStringLiteral("status"), QStringLiteral("P")}})
                               << false << QString();
        QTest::newRow("inativo") << fields({{QStringLiteral("ativo"), false},
                                            {QStringLiteral("texto"), QStringLiteral("Erro material.")}})
                                 << true << QStringLiteral("Erro material.");
        QTest::newRow("inativo 0") << fields({{QStringLiteral("ativo"), 0}}) << true
                                   << QStringLiteral("Intime-se.");
        QTest::newRow("status C") << fields({{QStringLiteral("status"), QStringLiteral("C")}}) << true
                                  << QStringLiteral("Intime-se.");
        QTest::newRow("status cancelada") << fields({{QStringLiteral("status"), QStringLiteral("Cancelada")}})
                                          << true << QStringLiteral("Intime-se.");
        QTest::newRow("motivo") << fields({{QStringLiteral("motivo_cancelamento"),
                                            QStringLiteral(" Duplicada.\r\n")}})
                                << true << QStringLiteral("Duplicada.");
        QTest::newRow("motivo nulo") << fields({{QStringLiteral("motivo_cancelamento"), QJsonValue::Null}})
                                     << false << QString();
    }
    void cancellationSigns() {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, cancelled);
        QFETCH(QString, reason);
        const Publication publication =
            GazetteParser::parse(answerOf({item(7, fields)}), GazetteParser::kApiPage).items.at(0);
        QCOMPARE(publication.cancelled, cancelled);
        QCOMPARE(publication.cancelReason, reason);
    }

    // Markup, control characters, direction overrides and broken surrogates: the markup kept
    // as text (it is shown, never interpreted), the rest taken out, names on one line, and a
    // link that is not http(s) dropped.
    void cleansHostileTexts() {
        const Publication publication =
            GazetteParser::parse(fixture(QStringLiteral("hostil.json")), GazetteParser::kApiPage).items.at(0);
        QCOMPARE(publication.text,
                 QStringLiteral("<script>alert('x')</script><b>negrito</b> &amp; &lt;i&gt;[31mvermelho"
                                "[0mtxt.exe \uFFFD fim\n\nlinha"));
        QCOMPARE(publication.kind, QStringLiteral("<img src=x onerror=alert(1)>"));
        QCOMPARE(publication.organ, QStringLiteral("Vara <u>Cível</u> de Santos"));
        QCOMPARE(publication.className, QStringLiteral("<h1>CLASSE</h1>"));
        QCOMPARE(publication.caseDigits, QStringLiteral("10000033320248260562"));
        QCOMPARE(publication.hash, QStringLiteral("H0st1l"));
        QVERIFY(publication.link.isEmpty());
        QCOMPARE(publication.availableOn, QDate(2025, 3, 18));
        QCOMPARE(publication.lawyers.at(0).name, QStringLiteral("<script>MARIA</script>"));
        QCOMPARE(publication.lawyers.at(0).oab.text(), QStringLiteral("123456/SP"));
        QCOMPARE(publication.recipients.at(0).name, QStringLiteral("ROBERT'); DROP TABLE clientes;--"));
        QCOMPARE(publication.recipients.at(0).side, QStringLiteral("A"));
    }

    // The case number's digits however the answer holds them: a text, a JSON number that lost
    // the leading zeros of a unified number, or only the printed number.
    void caseDigits_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("digits");
        QTest::newRow("text") << QJsonObject{{QStringLiteral("numero_processo"),
                                              QStringLiteral("00012345620248260100")}}
                              << QStringLiteral("00012345620248260100");
        QTest::newRow("number") << QJsonObject{{QStringLiteral("numero_processo"), 1234562024826010.0}}
                                << QStringLiteral("00001234562024826010");
        QTest::newRow("printed only") << QJsonObject{{QStringLiteral("numero_processo"), QJsonValue::Null},
                                                     {QStringLiteral("numeroprocessocommascara"),
                                                      QStringLiteral("0001234-56.2024.8.26.0100")}}
                                      << QStringLiteral("00012345620248260100");
        QTest::newRow("none") << QJsonObject{{QStringLiteral("numero_processo"), QString()}} << QString();
    }
    void caseDigits() {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, digits);
        const Publication publication =
            GazetteParser::parse(answerOf({item(7, fields)}), GazetteParser::kApiPage).items.at(0);
        QCOMPARE(publication.caseDigits, digits);
    }

    void cleanText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
        QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a\nb");
        QTest::newRow("CR LF twice") << QStringLiteral("a\r\n\r\nb") << QStringLiteral("a\n\nb");
        QTest::newRow("LF CR twice") << QStringLiteral("a\n\r\n\rb") << QStringLiteral("a\n\nb");
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a\nb");
        QTest::newRow("tab kept") << QStringLiteral("a\tb") << QStringLiteral("a\tb");
        QTest::newRow("NUL, BEL, ESC, DEL, C1")
            << QStringLiteral("a\u0000\u0007\u001b\u007f\u0085\u009fb") << QStringLiteral("ab");
        QTest::newRow("overrides") << QStringLiteral("a\u202eb\u2066c\u2069") << QStringLiteral("abc");
        QTest::newRow("pair kept") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600");
        QTest::newRow("lone high") << QString(QChar(0xD800)) + u'x' << QStringLiteral("\uFFFDx");
        QTest::newRow("lone low") << QString(QChar(0xDC00)) << QStringLiteral("\uFFFD");
        QTest::newRow("high at end") << u'x' + QString(QChar(0xD83D)) << QStringLiteral("x\uFFFD");
    }
    void cleanText() {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(GazetteParser::cleanText(text), clean);
    }

    // The number people type and the gazette sends compare without leading zeros, dots and
    // dashes; the state is one of the 27.
    void oabRegistrations_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("123456") << QStringLiteral("SP")
                               << QStringLiteral("123456/SP") << true;
        QTest::newRow("zeros") << QStringLiteral("00123456") << QStringLiteral("sp")
                               << QStringLiteral("123456/SP") << true;
        QTest::newRow("dots") << QStringLiteral("123.456") << QStringLiteral(" rj ")
                              << QStringLiteral("123456/RJ") << true;
        QTest::newRow("suffix") << QStringLiteral("012.345-a") << QStringLiteral("MG")
                                << QStringLiteral("12345A/MG") << true;
        QTest::newRow("no state") << QStringLiteral("123456") << QStringLiteral("XX")
                                  << QStringLiteral("123456/") << false;
        QTest::newRow("zero") << QStringLiteral("000") << QStringLiteral("SP") << QStringLiteral("/SP")
                              << false;
        QTest::newRow("too long") << QStringLiteral("1234567890123") << QStringLiteral("SP")
                                  << QStringLiteral("/SP") << false;
        QTest::newRow("letter first")
            << QStringLiteral("A123") << QStringLiteral("SP") << QStringLiteral("A123/SP") << false;
        QTest::newRow("state in front")
            << QStringLiteral("RS062492") << QStringLiteral("RS") << QStringLiteral("62492/RS") << true;
        QTest::newRow("state in front, none given")
            << QStringLiteral("RS062492") << QString() << QStringLiteral("62492/RS") << true;
        QTest::newRow("suffix after zeros")
            << QStringLiteral("0046601a") << QStringLiteral("SP") << QStringLiteral("46601A/SP") << true;
    }
    void oabRegistrations() {
        QFETCH(QString, number);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const OabRegistration oab = OabRegistration::from(number, state);
        QCOMPARE(oab.text(), text);
        QCOMPARE(oab.isValid(), valid);
    }

    // An answer that is not what the gazette sends is refused whole, saying where and what.
    void refusesMalformedAnswers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("problem");
        const auto with = [](const QJsonObject& fields) { return answerOf({item(5, fields)}); };
        QTest::newRow("empty") << QByteArray(" \r\n") << QStringLiteral("a resposta veio vazia.");
        QTest::newRow("html") << QByteArray("<html>Manutenção</html>") << QStringLiteral("não é JSON válido");
        QTest::newRow("truncated") << answerOf({item(5)}).chopped(10) << QStringLiteral("não é JSON válido");
        QTest::newRow("array") << QByteArray("[]") << QStringLiteral("não é um objeto JSON");
        QTest::newRow("no items") << QByteArray(R"({"status":"success","count":0})")
                                  << QStringLiteral("não traz a lista \"items\"");
        QTest::newRow("items object") << QByteArray(R"({"count":0,"items":{}})")
                                      << QStringLiteral("\"items\" da resposta não é uma lista");
        QTest::newRow("status error") << QByteArray(R"({"status":"error","message":"Serviço\nindisponível"})")
                                      << QStringLiteral("o DJEN informou: Serviço indisponível");
        QTest::newRow("status number") << QByteArray(R"({"status":1,"items":[]})")
                                       << QStringLiteral("\"status\" da resposta não é um texto");
        QTest::newRow("count negative") << answerOf({}, -1) << QStringLiteral("\"count\"");
        QTest::newRow("count fraction") << answerOf({}, 1.5) << QStringLiteral("\"count\"");
        QTest::newRow("count absurd") << answerOf({}, 1e12) << QStringLiteral("\"count\"");
        QTest::newRow("count text") << answerOf({}, QStringLiteral("muitos")) << QStringLiteral("\"count\"");
        QTest::newRow("item number") << answerOf({QJsonValue(3)})
                                     << QStringLiteral("a comunicação 1 da resposta não é um objeto");
        QTest::newRow("no id") << answerOf({QJsonObject{{QStringLiteral("texto"), QStringLiteral("x")}}})
                               << QStringLiteral("comunicação 1 da resposta: o campo \"id\" falta.");
        QTest::newRow("id negative") << with({{QStringLiteral("id"), -4}})
                                     << QStringLiteral("\"id\" não é um número inteiro positivo");
        QTest::newRow("id fraction") << with({{QStringLiteral("id"), 4.5}})
                                     << QStringLiteral("\"id\" não é um número inteiro positivo");
        QTest::newRow("id huge") << with({{QStringLiteral("id"), 1e300}})
                                 << QStringLiteral("\"id\" não é um número inteiro positivo");
        QTest::newRow("id object") << with({{QStringLiteral("id"), QJsonObject()}})
                                   << QStringLiteral("\"id\"");
        QTest::newRow("no date")
            << with({{QStringLiteral("data_disponibilizacao"), QJsonValue::Null}})
            << QStringLiteral("comunicação 1 da resposta (id 5): o campo \"data_disponibilizacao\" falta.");
        QTest::newRow("date dd/mm") << with({{QStringLiteral("data_disponibilizacao"),
                                              QStringLiteral("10/03/2025")}})
                                    << QStringLiteral("não é uma data aaaa-mm-dd: 10/03/2025");
        QTest::newRow("date 31 Feb") << with({{QStringLiteral("data_disponibilizacao"),
                                               QStringLiteral("2025-02-31")}})
                                     << QStringLiteral("não é uma data");
        QTest::newRow("date short") << with({{QStringLiteral("data_disponibilizacao"),
                                              QStringLiteral("2025-3-1")}})
                                    << QStringLiteral("não é uma data");
        QTest::newRow("date tail") << with({{QStringLiteral("data_disponibilizacao"),
                                             QStringLiteral("2025-02-01x")}})
                                   << QStringLiteral("não é uma data");
        QTest::newRow("text number") << with({{QStringLiteral("texto"), 12}})
                                     << QStringLiteral("\"texto\" não é um texto");
        QTest::newRow("text too long")
            << with({{QStringLiteral("texto"), QString(GazetteParser::kMaxText + 1, u'a')}})
            << QStringLiteral("\"texto\" tem 1000001 caracteres, mais que os 1000000 admitidos");
        QTest::newRow("court too long") << with({{QStringLiteral("siglaTribunal"), QString(201, u'T')}})
                                        << QStringLiteral("\"siglaTribunal\" tem 201 caracteres");
        QTest::newRow("organ too long") << with({{QStringLiteral("nomeOrgao"), QString(2001, u'V')}})
                                        << QStringLiteral("\"nomeOrgao\" tem 2001 caracteres");
        QTest::newRow("case number array") << with({{QStringLiteral("numero_processo"), QJsonArray()}})
                                           << QStringLiteral("\"numero_processo\" não é um texto");
        QTest::newRow("ativo text") << with({{QStringLiteral("ativo"), QStringLiteral("talvez")}})
                                    << QStringLiteral("\"ativo\" não é verdadeiro nem falso");
        QTest::newRow("lawyers object") << with({{QStringLiteral("destinatarioadvogados"), QJsonObject()}})
                                        << QStringLiteral("\"destinatarioadvogados\" não é uma lista");
        QTest::newRow("lawyer text") << with({{QStringLiteral("destinatarioadvogados"),
                                               QJsonArray{QStringLiteral("x")}}})
                                     << QStringLiteral("tem um elemento que não é um objeto");
        QTest::newRow("advogado text")
            << with({{QStringLiteral("destinatarioadvogados"),
                      QJsonArray{QJsonObject{{QStringLiteral("advogado"), QStringLiteral("MARIA")}}}}})
            << QStringLiteral("\"advogado\" não é um objeto");
        QTest::newRow("oab fraction") << with({{QStringLiteral("destinatarioadvogados"),
                                                QJsonArray{lawyerEntry(12.5, QStringLiteral("SP"))}}})
                                      << QStringLiteral("\"numero_oab\" não é um número inteiro");
        QTest::newRow("oab list") << with({{QStringLiteral("destinatarioadvogados"),
                                            QJsonArray{lawyerEntry(QJsonArray(), QStringLiteral("SP"))}}})
                                  << QStringLiteral("\"numero_oab\" não é um texto");
        QJsonArray many;
        for (int i = 0; i < 5001; ++i)
            many.append(QJsonObject{{QStringLiteral("nome"), QStringLiteral("X")}});
        QTest::newRow("too many parties") << with({{QStringLiteral("destinatarios"), many}})
                                          << QStringLiteral("\"destinatarios\" tem 5001 nomes");
        QJsonArray items;
        for (int id = 1; id <= 101; ++id)
            items.append(item(id));
        QTest::newRow("page over 100")
            << answerOf(items)
            << QStringLiteral("a resposta traz 101 comunicações, mais que as 100 admitidas.");
        QTest::newRow("too many bytes") << QByteArray(GazetteParser::kApiPage.maxBytes + 1, ' ')
                                        << QStringLiteral("mais que os 33554432 admitidos");
        QTest::newRow("nested") << QByteArray(100000, '[') << QStringLiteral("não é JSON válido");
    }
    void refusesMalformedAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(QString, problem);
        const QString message = refusal(body);
        QVERIFY2(message.contains(problem), qPrintable(message));
    }

    // What real answers hold in other shapes is read: nulls, numbers as texts and texts as
    // numbers, dates with a time, a lawyer entry without its lawyer.
    void readsTheVariantsAnswersHold() {
        QJsonObject fields{{QStringLiteral("id"), QStringLiteral("88")},
                           {QStringLiteral("hash"), QJsonValue::Null},
                           {QStringLiteral("data_disponibilizacao"), QStringLiteral("2025-03-10 00:00:00")},
                           {QStringLiteral("texto"), QJsonValue::Null},
                           {QStringLiteral("nomeClasse"), QJsonValue::Null},
                           {QStringLiteral("link"), QStringLiteral("ftp://x/y")},
                           {QStringLiteral("ativo"), QStringLiteral("S")},
                           {QStringLiteral("destinatarios"), QJsonValue::Null},
                           {QStringLiteral("destinatarioadvogados"),
                            QJsonArray{QJsonObject{{QStringLiteral("advogado"), QJsonValue::Null}},
                                       lawyerEntry(123456, QStringLiteral("SP"))}}};
        const GazetteParser::Answer answer =
            GazetteParser::parse(answerOf({item(1, fields)}, QStringLiteral("1")), GazetteParser::kApiPage);
        QCOMPARE(answer.count, 1);
        const Publication& publication = answer.items.at(0);
        QCOMPARE(publication.id, 88);
        QVERIFY(publication.hash.isEmpty());
        QCOMPARE(publication.availableOn, QDate(2025, 3, 10));
        QVERIFY(publication.text.isEmpty());
        QVERIFY(publication.link.isEmpty());
        QVERIFY(!publication.cancelled);
        QCOMPARE(publication.lawyers.size(), 1);
        QCOMPARE(publication.lawyers.at(0).oab.text(), QStringLiteral("123456/SP"));
        QCOMPARE(GazetteParser::parse(R"({"items":[]})", GazetteParser::kApiPage).count, -1);
    }

    // A text as long as the gazette may send is read whole, and the error message of a 422
    // comes out on one line.
    void readsTheLongestTextAndMessages() {
        const QString longest(GazetteParser::kMaxText, u'á');
        const GazetteParser::Answer answer = GazetteParser::parse(
            answerOf({item(1, {{QStringLiteral("texto"), longest}})}), GazetteParser::kApiPage);
        QCOMPARE(answer.items.at(0).text, longest);
        QCOMPARE(GazetteParser::messageOf(R"({"message":"Parâmetro\r\ninválido"})"),
                 QStringLiteral("Parâmetro inválido"));
        QVERIFY(GazetteParser::messageOf("<html/>").isEmpty());
        QVERIFY(GazetteParser::messageOf(R"({"message":5})").isEmpty());
    }

    // The office's communications, and set aside with the reason, the others the gazette sent:
    // another state's lawyer with the same number, or no lawyer at all. Nothing is dropped.
    void setsAsideWhatIsNotTheOffices() {
        PublicationCollector collector(kOffice);
        for (Publication& publication :
             GazetteParser::parse(fixture(QStringLiteral("outro_estado.json")), GazetteParser::kApiPage)
                 .items)
            collector.add(std::move(publication));
        for (Publication& publication :
             GazetteParser::parse(fixture(QStringLiteral("acentos.json")), GazetteParser::kApiPage).items)
            collector.add(std::move(publication));
        QCOMPARE(
            collector.add(GazetteParser::parse(
                              answerOf({item(9, {{QStringLiteral("destinatarioadvogados"), QJsonArray()}})}),
                              GazetteParser::kApiPage)
                              .items.at(0)),
            PublicationCollector::Outcome::SetAside);
        QCOMPARE(idsOf(collector.publications()),
                 QList<qint64>({401000020, 401000021, 401000001, 401000002, 401000003, 9}));
        const ReceivedCounts counts = collector.counts();
        QCOMPARE(counts.office, 4);
        QCOMPARE(counts.otherLawyers, 1);
        QCOMPARE(counts.namesNoLawyer, 1);
        QCOMPARE(counts.total(), 6);
        const QList<Publication> kept = collector.take();
        QCOMPARE(kept.at(0).setAside, SetAside::OtherLawyers);
        QVERIFY(kept.at(0).officeLawyers.isEmpty());
        QCOMPARE(setAsideReason(kept.at(0)),
                 QStringLiteral("nomeia só advogados de fora do escritório (123456/RJ)"));
        QCOMPARE(kept.at(5).setAside, SetAside::NamesNoLawyer);
        QCOMPARE(setAsideReason(kept.at(5)), QStringLiteral("não nomeia advogado com inscrição na OAB"));
        QCOMPARE(kept.at(1).officeLawyers, QList<OabRegistration>{kOffice.at(0).oab});
        QCOMPARE(kept.at(2).officeLawyers, QList<OabRegistration>{kOffice.at(0).oab});
        QCOMPARE(kept.at(3).officeLawyers, QList<OabRegistration>{kOffice.at(1).oab});
        QCOMPARE(kept.at(4).officeLawyers, QList<OabRegistration>({kOffice.at(0).oab, kOffice.at(1).oab}));
        QCOMPARE(kept.at(4).setAside, SetAside::No);
        QVERIFY(collector.publications().isEmpty());

        PublicationCollector nobody({});
        QCOMPARE(nobody.add(kept.at(1)), PublicationCollector::Outcome::SetAside);
    }

    // The office's lawyer in every form the gazette writes the number: the state's letters in
    // front, leading zeros, a letter after it. A suffix may be there or not, unless the office
    // registered both.
    void recognisesTheOfficesLawyer_data() {
        QTest::addColumn<QStringList>("office"); // "number/UF" of each of the office's lawyers
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("found");
        const QStringList rafael{QStringLiteral("62492/RS")};
        QTest::newRow("state in front") << rafael << "RS062492"
                                        << "RS" << rafael;
        QTest::newRow("state in front only") << rafael << "RS062492"
                                             << "" << rafael;
        QTest::newRow("punctuated") << rafael << "rs-062.492"
                                    << "" << rafael;
        QTest::newRow("another state in front") << rafael << "SC062492"
                                                << "RS" << QStringList();
        QTest::newRow("another state") << rafael << "62492"
                                       << "SC" << QStringList();
        const QStringList ana{QStringLiteral("46601/SP")};
        QTest::newRow("suffix the office lacks") << ana << "46601A"
                                                 << "SP" << ana;
        QTest::newRow("zeros and suffix") << ana << "0046601a"
                                          << "sp" << ana;
        const QStringList suffixed{QStringLiteral("46601A/SP")};
        QTest::newRow("no suffix, the office's has one") << suffixed << "46601"
                                                         << "SP" << suffixed;
        const QStringList both{QStringLiteral("46601/SP"), QStringLiteral("46601A/SP")};
        QTest::newRow("both registered: A") << both << "46601A"
                                            << "SP" << QStringList{"46601A/SP"};
        QTest::newRow("both registered: none") << both << "046601"
                                               << "SP" << QStringList{"46601/SP"};
        QTest::newRow("both registered: B") << both << "46601B"
                                            << "SP" << both;
        QTest::newRow("other digits") << ana << "466010"
                                      << "SP" << QStringList();
    }
    void recognisesTheOfficesLawyer() {
        QFETCH(QStringList, office);
        QFETCH(QString, number);
        QFETCH(QString, state);
        QFETCH(QStringList, found);
        QList<OfficeLawyer> lawyers;
        for (const QString& registration : office)
            lawyers.append({registration, OabRegistration::from(registration.section(u'/', 0, 0),
                                                                registration.section(u'/', 1))});
        const QList<PublicationLawyer> named{
            {QStringLiteral("ADVOGADO"), OabRegistration::from(number, state)}};
        QStringList texts;
        for (const OabRegistration& oab : officeRegistrationsIn(named, lawyers))
            texts << oab.text();
        QCOMPARE(texts, found);
    }

    // Each communication once: by its id, and by its hash across ids; a repeat that says it
    // was cancelled cancels the one kept.
    void keepsEachCommunicationOnce() {
        PublicationCollector collector(kOffice);
        const GazetteParser::Answer answer =
            GazetteParser::parse(fixture(QStringLiteral("repetida.json")), GazetteParser::kApiPage);
        QCOMPARE(collector.add(answer.items.at(0)), PublicationCollector::Outcome::Kept);
        QCOMPARE(collector.add(answer.items.at(1)), PublicationCollector::Outcome::Repeated);
        QCOMPARE(collector.add(answer.items.at(2)), PublicationCollector::Outcome::Repeated);
        QCOMPARE(collector.size(), 1);
        QCOMPARE(collector.counts().repeated, 2);

        Publication cancelled = answer.items.at(0);
        cancelled.cancelled = true;
        cancelled.text = cancelled.cancelReason = QStringLiteral("Cancelada.");
        QCOMPARE(collector.add(cancelled), PublicationCollector::Outcome::Repeated);
        QVERIFY(collector.publications().at(0).cancelled);
        QCOMPARE(collector.publications().at(0).text, QStringLiteral("Cancelada."));
        // Another id with the same hash does not replace what is kept.
        Publication other = answer.items.at(2);
        other.cancelled = true;
        collector.add(other);
        QCOMPARE(collector.publications().at(0).id, 401000030);
        // Without a hash, only the id tells.
        Publication first = answer.items.at(0), second = answer.items.at(0);
        first.hash.clear();
        first.id = 1;
        second.hash.clear();
        second.id = 2;
        QCOMPARE(collector.add(first), PublicationCollector::Outcome::Kept);
        QCOMPARE(collector.add(second), PublicationCollector::Outcome::Kept);
    }

    // A fetch holds at most what memory allows.
    void boundsWhatAFetchHolds() {
        PublicationCollector collector(kOffice);
        Publication publication =
            GazetteParser::parse(answerOf({item(1)}), GazetteParser::kApiPage).items.at(0);
        publication.text = QString(GazetteParser::kMaxText, u'x');
        const int fitting = int(PublicationCollector::kMaxTextCharacters / GazetteParser::kMaxText);
        for (int id = 1; id <= fitting; ++id) {
            publication.id = id;
            publication.hash = QString::number(id);
            collector.add(publication);
        }
        publication.id = fitting + 1;
        publication.hash.clear();
        QVERIFY_THROWS_EXCEPTION(AppError, collector.add(publication));
        QCOMPARE(collector.size(), fitting);
    }

    // A file saved by a browser: the JSON as it came (with or without a byte-order mark, in
    // UTF-16), or the page that shows it; the office's communications each once.
    void importsASavedAnswer_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<qint64>>("ids");
        const QByteArray json = fixture(QStringLiteral("acentos.json"));
        const QList<qint64> all{401000001, 401000002, 401000003};
        QTest::newRow("json") << json << all;
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF") + json << all;
        const QString text = QString::fromUtf8(json);
        QTest::newRow("utf-16") << QByteArray("\xFF\xFE") +
                                       QByteArray(reinterpret_cast<const char*>(text.utf16()),
                                                  text.size() * 2)
                                << all;
        QTest::newRow("page") << fixture(QStringLiteral("pagina_salva.html")) << QList<qint64>{401000050};
        QTest::newRow("repeats") << fixture(QStringLiteral("repetida.json")) << QList<qint64>{401000030};
        QJsonArray hundreds;
        for (int id = 1; id <= 500; ++id)
            hundreds.append(item(id));
        QList<qint64> ids;
        for (int id = 1; id <= 500; ++id)
            ids << id;
        QTest::newRow("500 items") << answerOf(hundreds) << ids;
    }
    void importsASavedAnswer() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<qint64>, ids);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("comunicacoes.json"));
        writeFile(path, bytes);
        const GazetteImport::Result result = GazetteImport::read(path, kOffice);
        QCOMPARE(idsOf(result.publications), ids);
    }

    void importedPageKeepsItsText() {
        const GazetteImport::Result result = GazetteImport::parse(
            fixture(QStringLiteral("pagina_salva.html")), QStringLiteral("p.html"), kOffice);
        QCOMPARE(result.publications.at(0).text, QStringLiteral("Intime-se <sic> & cumpra-se."));
        QCOMPARE(result.publications.at(0).recipients.at(0).name, QStringLiteral("ÉRICA"));
        const GazetteImport::Result others = GazetteImport::parse(
            fixture(QStringLiteral("outro_estado.json")), QStringLiteral("o.json"), kOffice);
        QCOMPARE(others.counts.otherLawyers, 1);
        QCOMPARE(others.counts.office, 1);
        QCOMPARE(idsOf(others.publications), QList<qint64>({401000020, 401000021}));
    }

    // A real answer's fields and values the local gazette never sent are read as optional:
    // "dataenvio", "meiocompleto", sides T and D, "message", "link" null, a class written half in
    // lower case; the OAB number with its state in front.
    void readsARealAnswer() {
        const GazetteParser::Answer answer =
            GazetteParser::parse(fixture(QStringLiteral("tribunais.json")), GazetteParser::kApiPage);
        QCOMPARE(answer.count, 6);
        QCOMPARE(answer.items.size(), 6);
        const Publication& stj = answer.items.at(0);
        QCOMPARE(stj.court, QStringLiteral("STJ"));
        QCOMPARE(stj.lawyers.at(0).oab.text(), QStringLiteral("123456/SP"));
        QVERIFY(stj.text.startsWith(QStringLiteral("<html><head>")));
        const Publication& sentence = answer.items.at(2);
        QCOMPARE(sentence.recipients.size(), 3);
        QCOMPARE(sentence.recipients.at(1).side, QStringLiteral("T"));
        QCOMPARE(sentence.recipients.at(2).side, QStringLiteral("D"));
        QCOMPARE(sentence.className, QStringLiteral("MANDADO DE SEGURANçA CíVEL"));
        QVERIFY(sentence.link.isEmpty());
        PublicationCollector collector(kOffice);
        for (const Publication& publication : answer.items)
            QCOMPARE(collector.add(publication), PublicationCollector::Outcome::Kept);
    }

    // A file that is not a saved answer: one sentence naming it, the detail below.
    void refusesAFileThatIsNotAnAnswer_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail");
        QTest::newRow("text") << QByteArray("Consulta de comunicações")
                              << QStringLiteral("não é JSON válido");
        QTest::newRow("page without pre")
            << QByteArray("<html><body>Sem dados</body></html>") << QStringLiteral("não é JSON válido");
        QTest::newRow("other json") << QByteArray(R"({"nome":"x"})")
                                    << QStringLiteral("não traz a lista \"items\"");
        QTest::newRow("too large") << QByteArray(GazetteParser::kSavedPage.maxBytes + 1, ' ')
                                   << QStringLiteral("o arquivo tem 67108865 bytes");
    }
    void refusesAFileThatIsNotAnAnswer() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("salvo.json"));
        writeFile(path, bytes);
        try {
            GazetteImport::read(path, kOffice);
            QFAIL("read");
        } catch (const AppError& error) {
            const QStringList lines = error.message().split(u'\n');
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines.at(0),
                     QStringLiteral("O arquivo \"salvo.json\" não é uma lista de comunicações do DJEN "
                                    "que o Velmora possa ler."));
            QVERIFY2(lines.at(1).contains(detail), qPrintable(lines.at(1)));
        }
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 GazetteImport::read(dir.filePath(QStringLiteral("nenhum.json")), kOffice));
    }

    // Inputs the fuzzer found, kept (tests/fixtures/fuzz/djen, seeds of scripts/fuzz.sh): each
    // is read or refused with a message.
    void fuzzFindings_data() {
        QTest::addColumn<QString>("path");
        const QDir folder(QStringLiteral(VELMORA_FIXTURES "/fuzz/djen"));
        for (const QString& name : folder.entryList(QDir::Files))
            QTest::newRow(qPrintable(name)) << folder.filePath(name);
        if (folder.entryList(QDir::Files).isEmpty())
            QTest::newRow("none") << QString();
    }
    void fuzzFindings() {
        QFETCH(QString, path);
        if (path.isEmpty())
            return;
        try {
            GazetteImport::parse(bytesOf(path), QStringLiteral("achado"), kOffice);
        } catch (const AppError&) {
            // Refused with a message.
        }
    }
};

QTEST_GUILESS_MAIN(TestGazetteParser)
#include "tst_gazetteparser.moc"
