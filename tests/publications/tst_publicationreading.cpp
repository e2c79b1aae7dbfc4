// What is read from a publication's text: the deadline "Lançar prazo" suggests for what it
// asks (or the hearing it sets), court by court, and the stretches shown highlighted, its case
// number however punctuated and the lawyers' names across line breaks.

#include "courts/courtcalendar.h"
#include "files.h"
#include "publications/deadlinesuggestion.h"
#include "publications/gazetteparser.h"
#include "publications/publication.h"
#include "publications/publicationtext.h"

#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(PublicationText::Range)

namespace {

const QDate kAvailable(2025, 3, 10);

Publication publicationOf(const QString& text, const QString& court = QStringLiteral("TJSP"),
                          const QString& className = QStringLiteral("PROCEDIMENTO COMUM CÍVEL"),
                          const QString& kind = QStringLiteral("Intimação")) {
    Publication publication;
    publication.id = 1;
    publication.availableOn = kAvailable;
    publication.court = court;
    publication.className = className;
    publication.organ = QStringLiteral("2ª Vara Cível");
    publication.kind = kind;
    publication.text = text;
    return publication;
}

} // namespace

class TestPublicationReading : public QObject {
    Q_OBJECT

  private slots:
    // The courts' texts as the gazette sends them (tests/fixtures/publications/tribunais.json):
    // the STJ's and a labour court's HTML documents, the TRF4's and the TJRS's eproc acts (entities,
    // tables, </br>, a <meta> and an XML declaration naming ISO-8859-1 over Unicode text), the
    // TJRJ's plain text with its "\n\r": shown as a reader sees them, the case number marked in
    // what is shown, the deadline suggested from it.
    void readsTheCourtsTexts_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("marked");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("evidence");
        QTest::newRow("STJ")
            << qint64(731200001)
            << QStringLiteral(
                   "SUPERIOR TRIBUNAL DE JUSTIÇA\n\nAGRAVO EM RECURSO ESPECIAL Nº 2427258 - RS "
                   "(2025/0281933-0)\n\nRELATOR\t: MINISTRO PAULO SÉRGIO DOMINGUES\nAGRAVANTE\t: "
                   "INSTITUTO NACIONAL DO SEGURO SOCIAL\nAGRAVADO\t: ANA PAULA FERREIRA\nADVOGADA\t: "
                   "MARIA APARECIDA SOUZA - SP123456\n\nProcesso nº 0281933-12.2025.3.00.0000\n\n"
                   "Intime-se a parte agravada para apresentar contrarrazões ao recurso especial.\n"
                   "Publique-se.\n\nBrasília, 15 de setembro de 2026.")
            << QStringLiteral("0281933-12.2025.3.00.0000") << QStringLiteral("Contrarrazões, 15 dias úteis")
            << QStringLiteral("contrarrazões");
        QTest::newRow("TRF4, second instance")
            << qint64(731116223)
            << QStringLiteral("Apelação Cível Nº 5002637-04.2026.4.04.7104/RS\nRELATORA\t: Juíza Federal "
                              "GRAZIELA SOARES\n"
                              "APELADO\t: ANA PAULA FERREIRA (IMPETRANTE)\nADVOGADO(A)\t: MARIA APARECIDA "
                              "SOUZA\n\nEMENTA\n\n"
                              "DIREITO PREVIDENCIÁRIO. APELAÇÃO CÍVEL EM MANDADO DE SEGURANÇA. DEMORA "
                              "INJUSTIFICADA DO INSS. "
                              "REMESSA OFICIAL DESPROVIDA.\n\nI. CASO EM EXAME:\n1. Apelação cível do INSS "
                              "contra sentença que "
                              "concedeu a segurança.\n\n___________\nDispositivos relevantes citados: Lei nº "
                              "12.016/2009, art. "
                              "14, § 1º.\n\nACÓRDÃO\n\nVistos e relatados estes autos em que são partes as "
                              "acima indicadas, a "
                              "Egrégia 5ª Turma do Tribunal Regional Federal da 4ª Região decidiu, por "
                              "unanimidade, negar "
                              "provimento à remessa oficial.\n\nPorto Alegre, 16 de setembro de 2026.")
            << QStringLiteral("5002637-04.2026.4.04.7104")
            << QStringLiteral("Recurso Especial ou Extraordinário, 15 dias úteis")
            << QStringLiteral("ACÓRDÃO");
        QTest::newRow("TRF4, first instance")
            << qint64(731069400)
            << QStringLiteral(
                   "MANDADO DE SEGURANÇA Nº 5005142-65.2026.4.04.7104/RS\nIMPETRANTE\t: JOSÉ RODRIGUES\n"
                   "ADVOGADO(A)\t: MARIA APARECIDA SOUZA\n\nSENTENÇA\n\nDISPOSITIVO Ante o exposto, CONCEDO "
                   "A SEGURANÇA, nos termos do artigo 487, I, do NCPC, a fim de determinar que a autoridade "
                   "coatora dê cumprimento à decisão administrativa.\nIntimem-se.")
            << QStringLiteral("5005142-65.2026.4.04.7104") << QStringLiteral("Apelação, 15 dias úteis")
            << QStringLiteral("SENTENÇA");
        QTest::newRow("TJRS")
            << qint64(727374960)
            << QStringLiteral(
                   "CUMPRIMENTO DE SENTENÇA Nº 5002318-22.2026.8.21.0090/RS\nEXEQUENTE\t: JOSÉ RODRIGUES\n"
                   "ADVOGADO(A)\t: MARIA APARECIDA SOUZA (OAB SP123456)\nADVOGADO(A)\t: PAULO ROBERTO DOS "
                   "REIS\n\nDESPACHO/DECISÃO\n\nVistos.\n\nIntimado da expedição do alvará, oportunizo ao "
                   "credor o prazo de 05 (cinco) dias para informar eventual saldo que entenda "
                   "remanescente, acompanhado do respectivo cálculo.\n\nNo silêncio, arquive-se.")
            << QStringLiteral("5002318-22.2026.8.21.0090") << QStringLiteral("Manifestação, 5 dias úteis")
            << QStringLiteral("prazo de 05 (cinco) dias");
        QTest::newRow("labour court")
            << qint64(730500123)
            << QStringLiteral(
                   "PODER JUDICIÁRIO\nJUSTIÇA DO TRABALHO\nTRIBUNAL REGIONAL DO TRABALHO DA 4ª REGIÃO\n\n"
                   "PROCESSO nº 0020123-45.2025.5.04.0001 (ATOrd)\nRECLAMANTE: JOSÉ RODRIGUES\nRECLAMADO: "
                   "CONSTRUTORA ALVORADA LTDA.\n\nFica V. Sa. intimado(a) para, querendo, apresentar "
                   "contrarrazões ao recurso ordinário interposto pela reclamada.\n\nPORTO ALEGRE/RS, 16 de "
                   "setembro de 2026.\n\nDocumento assinado eletronicamente")
            << QStringLiteral("0020123-45.2025.5.04.0001") << QStringLiteral("Contrarrazões, 8 dias úteis")
            << QStringLiteral("contrarrazões");
        QTest::newRow("TJRJ, plain")
            << qint64(417370278)
            << QStringLiteral(
                   "*** SECRETARIA DA 2ª CÂMARA DE DIREITO PRIVADO ***\n-------------------------\n"
                   "EDITAL-PAUTA\n-------------------------\nFAÇO PÚBLICO QUE SERÃO JULGADOS EM SESSÃO "
                   "ORDINÁRIA NO PRÓXIMO DIA 08/10/2026 OS SEGUINTES PROCESSOS: - 022. APELAÇÃO "
                   "0919992-11.2023.8.19.0001 APTE: ANA PAULA FERREIRA ADVOGADO: MARIA APARECIDA SOUZA "
                   "OAB/SP-123456 <sic> APDO: CONSTRUTORA ALVORADA LTDA.")
            << QStringLiteral("0919992-11.2023.8.19.0001") << QStringLiteral("Manifestação, 5 dias úteis")
            << QString();
    }
    void readsTheCourtsTexts() {
        QFETCH(qint64, id);
        QFETCH(QString, shown);
        QFETCH(QString, marked);
        QFETCH(QString, suggested);
        QFETCH(QString, evidence);
        const GazetteParser::Answer answer =
            GazetteParser::parse(bytesOf(QStringLiteral(VELMORA_FIXTURES "/publications/tribunais.json")),
                                 GazetteParser::kApiPage);
        const auto publication = std::find_if(answer.items.cbegin(), answer.items.cend(),
                                              [id](const Publication& each) { return each.id == id; });
        QVERIFY(publication != answer.items.cend());
        const QString text = PublicationText::readable(publication->text);
        QCOMPARE(text, shown);
        QStringList marks;
        for (const PublicationText::Range& range :
             PublicationText::highlights(text, publication->caseDigits, {}))
            marks << text.mid(range.start, range.length);
        QCOMPARE(marks, QStringList{marked});
        const DeadlineSuggestion suggestion = DeadlineSuggestions::suggest(*publication);
        QCOMPARE(suggestion.summary(), suggested);
        QCOMPARE(suggestion.evidence, evidence);
    }

    // The HTML read as a browser lays it out, with libxml2's parser: entities, breaks, blocks,
    // tables; what is never shown left out; a text whose tags lay out no lines keeps its own.
    void htmlAsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("entities")
            << "<p>contrarraz&otilde;es&nbsp;em 15 dias &amp; &#231;&#xE7; &lt;b&gt;</p>"
            << "contrarrazões em 15 dias & çç <b>";
        QTest::newRow("an unknown entity") << "<p>a &naoexiste; b</p>"
                                           << "a &naoexiste; b";
        QTest::newRow("breaks") << "linha 1<br>linha 2<br/>linha 3</br>linha 4<br><br><br><br>linha 5"
                                << "linha 1\nlinha 2\nlinha 3\nlinha 4\n\nlinha 5";
        QTest::newRow("paragraphs and blocks") << "<div>um</div><div>dois</div><p>três</p><p>quatro</"
                                                  "p><h1>cinco</h1><p>&nbsp;</p><p>&nbsp;</p><hr>seis"
                                               << "um\ndois\n\ntrês\n\nquatro\n\ncinco\n\nseis";
        QTest::newRow("a table") << "<table><tr><th>A</th><td>: "
                                    "b</td><td></td></tr><tr><td>c</td><td><p>d</p></td></tr></table>fim"
                                 << "A\t: b\nc\n\nd\n\nfim";
        QTest::newRow("blanks collapsed") << "<p>  muitos \n\t espaços   \r\n aqui  </p>"
                                          << "muitos espaços aqui";
        QTest::newRow("pre kept") << "<p>antes</p><pre>  a  b\n\tc</pre>depois"
                                  << "antes\n\n  a  b\n\tc\ndepois";
        QTest::newRow("never shown")
            << "<html><head><title>T</title><style>p{}</style><script>alert('x')</script></head><body>"
               "<!-- nota -->visível<script>document.write('y')</script> <noscript>sem "
               "script</noscript></body></html>"
            << "visível sem script";
        QTest::newRow("links and images") << "<p>veja <a href=\"https://x.invalid/\">o documento</a><img "
                                             "src=\"https://x.invalid/i.png\" alt=\"imagem\"></p>"
                                          << "veja o documento";
        QTest::newRow("an encoding named")
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><html><head><meta "
               "charset=\"windows-1252\"></head><body><p>AÇÃO Nº 1 – “ok”</p></body>"
               "</html>"
            << "AÇÃO Nº 1 – “ok”";
        QTest::newRow("markup laying out no lines keeps the lines")
            << "Vistos.\n<b>Cite-se</b> o r&eacute;u.\n\nIntime-se."
            << "Vistos.\nCite-se o réu.\n\nIntime-se.";
        QTest::newRow("badly nested") << "<b><p>um</b> dois</p><i>três"
                                      << "um dois\n\ntrês";
        QTest::newRow("a control character by reference") << "<p>a&#27;b&#0;c</p>"
                                                          << "abc";
        QTest::newRow("plain, a lone angle") << "Intime-se <sic> & cumpra-se: 3 < 5."
                                             << "Intime-se <sic> & cumpra-se: 3 < 5.";
        // A court's plain text quoting markup: a decision transcribing an e-mail, a tag typed.
        // Only the structure of HTML (lines laid out, references) makes a text HTML.
        QTest::newRow("plain, quoting a script")
            << "segue o boleto <script>alert('pagamento')</script> atualizado"
            << "segue o boleto <script>alert('pagamento')</script> atualizado";
        QTest::newRow("plain, quoting a style and a script, with a reference")
            << "Vistos.\n<style>p { color: red }</style> R$ 10 &amp; juros <SCRIPT src=x></SCRIPT>"
            << "Vistos.\n<style>p { color: red }</style> R$ 10 &amp; juros <SCRIPT src=x></SCRIPT>";
        QTest::newRow("plain, quoting inline tags")
            << "Cite-se <b>já</b> o réu.\n<i>Intime-se</i> <!-- nota -->"
            << "Cite-se <b>já</b> o réu.\n<i>Intime-se</i> <!-- nota -->";
        QTest::newRow("HTML with a script")
            << "<p>segue o boleto</p><script>alert('pagamento')</script><br>atualizado"
            << "segue o boleto\n\natualizado";
        QTest::newRow("plain") << "Linha 1\nLinha 2\n\n  recuada"
                               << "Linha 1\nLinha 2\n\n  recuada";
    }
    void htmlAsText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(PublicationText::readable(text), shown);
    }

    // Hostile markup is read, and gives no more text than it holds.
    void hostileMarkupIsBounded() {
        const QString deep = QStringLiteral("<div>").repeated(20000) + QStringLiteral("fundo") +
                             QStringLiteral("</span>").repeated(2000);
        QCOMPARE(PublicationText::readable(deep), QStringLiteral("fundo"));
        const QString breaks = QStringLiteral("<br>").repeated(50000);
        QVERIFY(PublicationText::readable(breaks).isEmpty());
        const QString cells = QStringLiteral("<table><tr>") + QStringLiteral("<td>x").repeated(30000);
        const QString shown = PublicationText::readable(cells);
        QVERIFY(shown.size() <= cells.size());
        QCOMPARE(shown.count(u'x'), 30000);
    }

    void suggestsADeadline_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("evidence");
        const QString civil = QStringLiteral("PROCEDIMENTO COMUM CÍVEL");
        const QString intimation = QStringLiteral("Intimação");
        QTest::newRow("to answer") << "TJSP" << civil << intimation
                                   << "Cite-se a ré para, querendo, CONTESTAR no prazo legal."
                                   << "Contestação, 15 dias úteis"
                                   << "Cite-se";
        QTest::newRow("a citation by its kind") << "TJSP" << civil << "Citação"
                                                << "Fica a parte citada."
                                                << "Contestação, 15 dias úteis"
                                                << "citada";
        QTest::newRow("reply") << "TJSP" << civil << intimation
                               << "Manifeste-se o autor sobre a contestação e documentos."
                               << "Réplica, 15 dias úteis"
                               << "sobre a contestação";
        QTest::newRow("to appeal") << "TJSP" << civil << intimation
                                   << "Ante o exposto, JULGO PROCEDENTE o pedido. P.R.I."
                                   << "Apelação, 15 dias úteis"
                                   << "JULGO PROCEDENTE";
        QTest::newRow("small claims") << "TJSP"
                                      << "PROCEDIMENTO DO JUIZADO ESPECIAL CÍVEL" << intimation
                                      << "Sentença: julgo improcedente a ação."
                                      << "Recurso Inominado, 10 dias úteis"
                                      << "Sentença";
        QTest::newRow("labour") << "TRT15"
                                << "AÇÃO TRABALHISTA - RITO ORDINÁRIO" << intimation
                                << "Fica a parte intimada da r. sentença de fls."
                                << "Recurso Ordinário trabalhista, 8 dias úteis"
                                << "sentença";
        QTest::newRow("criminal") << "TJSP"
                                  << "AÇÃO PENAL - PROCEDIMENTO ORDINÁRIO" << intimation
                                  << "Sentença condenatória: condeno o réu."
                                  << "Apelação criminal, 5 dias corridos"
                                  << "Sentença";
        QTest::newRow("appeal's reply") << "TJSP" << civil << intimation << "Ao apelado para contrarrazões."
                                        << "Contrarrazões, 15 dias úteis"
                                        << "contrarrazões";
        QTest::newRow("labour appeal's reply")
            << "TRT2"
            << "ATOrd" << intimation << "Intime-se o reclamado para contrarrazões."
            << "Contrarrazões, 8 dias úteis"
            << "contrarrazões";
        QTest::newRow("clarification") << "TJSP" << civil << intimation
                                       << "Opostos embargos de declaração, manifeste-se a parte contrária."
                                       << "Embargos de Declaração, 5 dias úteis"
                                       << "embargos de declaração";
        QTest::newRow("to pay")
            << "TJSP"
            << "CUMPRIMENTO DE SENTENÇA" << intimation
            << "Intime-se o executado para efetuar o pagamento do débito, nos termos do art. "
               "523 do CPC."
            << "Pagamento (art. 523 do CPC), 15 dias úteis"
            << "efetuar o pagamento";
        QTest::newRow("judgment on appeal")
            << "TJSP"
            << "APELAÇÃO CÍVEL" << intimation << "ACÓRDÃO Vistos, relatados e discutidos estes autos."
            << "Recurso Especial ou Extraordinário, 15 dias úteis"
            << "ACÓRDÃO";
        QTest::newRow("interlocutory") << "TJSP" << civil << intimation << "Indefiro a tutela de urgência."
                                       << "Agravo de Instrumento, 15 dias úteis"
                                       << "Indefiro a tutela";
        QTest::newRow("days the judge sets")
            << "TJSP" << civil << intimation << "Especifiquem as partes as provas, no prazo de 10 (dez) dias."
            << "Manifestação, 10 dias úteis"
            << "no prazo de 10 (dez) dias";
        QTest::newRow("calendar days stated")
            << "TJSP" << civil << intimation << "Junte o autor o documento em cinco dias corridos."
            << "Manifestação, 5 dias corridos"
            << "em cinco dias corridos";
        QTest::newRow("nothing said") << "TJSP" << civil << intimation << "Vista ao autor."
                                      << "Manifestação, 5 dias úteis"
                                      << "";
        QTest::newRow("words inside others")
            << "TJSP" << civil << intimation << "Recitação do despacho; precontestação não há."
            << "Manifestação, 5 dias úteis"
            << "";
    }
    void suggestsADeadline() {
        QFETCH(QString, court);
        QFETCH(QString, className);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, summary);
        QFETCH(QString, evidence);
        const DeadlineSuggestion suggestion =
            DeadlineSuggestions::suggest(publicationOf(text, court, className, kind));
        QCOMPARE(suggestion.kind, DeadlineSuggestion::Kind::Deadline);
        QCOMPARE(suggestion.summary(), summary);
        QCOMPARE(suggestion.evidence, evidence);
        QVERIFY(!suggestion.basis.isEmpty());
    }

    void readsAHearingNotice_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::newRow("numbers") << "Designo audiência de conciliação para o dia 12/05/2025, às 14h30."
                                 << QDate(2025, 5, 12) << QTime(14, 30);
        QTest::newRow("colon, across lines")
            << "Fica redesignada a AUDIÊNCIA\nde instrução para\r\n03/06/2025 às 9:00 horas."
            << QDate(2025, 6, 3) << QTime(9, 0);
        QTest::newRow("words") << "Audiência UNA designada para 7 de julho de 2025, às 10 horas, na sala 3."
                               << QDate(2025, 7, 7) << QTime(10, 0);
        QTest::newRow("no time") << "Mantida a audiência designada para 20/03/2025." << QDate(2025, 3, 20)
                                 << QTime();
    }
    void readsAHearingNotice() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        const DeadlineSuggestion suggestion = DeadlineSuggestions::suggest(publicationOf(text));
        QCOMPARE(suggestion.kind, DeadlineSuggestion::Kind::Hearing);
        QCOMPARE(suggestion.hearingDate, date);
        QCOMPARE(suggestion.hearingTime, time);
        QVERIFY(suggestion.evidence.startsWith(QStringLiteral("audiência"), Qt::CaseInsensitive));
    }

    // A hearing that has passed, or a mention without a setting, is not a hearing notice.
    void pastHearingsAreNotNotices() {
        for (const QString& text :
             {QStringLiteral("Na audiência designada em 10/01/2025, as partes não compareceram. Cite-se."),
              QStringLiteral("Juntada a ata da audiência de 15/04/2025. Cite-se.")}) {
            const DeadlineSuggestion suggestion = DeadlineSuggestions::suggest(publicationOf(text));
            QCOMPARE(suggestion.kind, DeadlineSuggestion::Kind::Deadline);
            QCOMPARE(suggestion.description, QStringLiteral("Contestação"));
        }
    }

    // The deadline asked of the deadlines window: counted from the availability on the court's
    // calendar, its due date as a lawyer counts it by hand.
    void draftFromAPublication_data() {
        QTest::addColumn<QDate>("available");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("due");
        // Available on Tuesday: published on Wednesday, counted from Thursday, 15 business days.
        QTest::newRow("answer") << QDate(2026, 3, 3) << "Cite-se." << QDate(2026, 3, 25);
        // Available on Thursday before Carnival: published on Friday; 16 and 17 February closed,
        // Ash Wednesday from 13h never the first day: counted from Thursday 19, 5 business days.
        QTest::newRow("across Carnival")
            << QDate(2026, 2, 12) << "Opostos embargos de declaração, manifeste-se." << QDate(2026, 2, 25);
    }
    void draftFromAPublication() {
        QFETCH(QDate, available);
        QFETCH(QString, text);
        QFETCH(QDate, due);
        Publication publication = publicationOf(text);
        publication.id = 42;
        publication.availableOn = available;
        const DeadlineDraft draft =
            DeadlineDraft::of(publication, 7, DeadlineSuggestions::suggest(publication));
        QCOMPARE(draft.publicationId, 42);
        QCOMPARE(draft.recordCode, 7);
        QCOMPARE(draft.court, QStringLiteral("TJSP"));
        QCOMPARE(Deadlines::eventText(draft.request.event), QStringLiteral("Disponibilização no DJEN"));
        QCOMPARE(draft.request.date, available);
        QCOMPARE(draft.request.counting, Deadlines::Counting::BusinessDays);
        const CourtCalendar tjsp = CourtCalendar::forCourt(draft.court, CourtActs::shipped());
        QCOMPARE(Deadlines::count(tjsp, draft.request).due, due);
    }

    void fold() {
        QCOMPARE(PublicationText::fold(QStringLiteral("AÇÃO Cível — São JOSÉ 😀")),
                 QStringLiteral("acao civel — sao jose 😀"));
        const QString text = QStringLiteral("Ünïcödé\tÁ");
        QCOMPARE(PublicationText::fold(text).size(), text.size());
    }

    void highlights_data() {
        using Range = PublicationText::Range;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<Range>>("ranges");
        const QStringList maria{QStringLiteral("MARIA APARECIDA SOUZA")};
        QTest::newRow("masked")
            << "Processo 1001234-56.2024.8.26.0100 - Maria Aparecida Souza (OAB 123456/SP)" << maria
            << QList<Range>{{9, 25, Range::Kind::CaseNumber}, {37, 21, Range::Kind::Name}};
        QTest::newRow("digits, name across a line")
            << "Proc. 10012345620248260100. Adv.: MARIA\nAPARECIDA  souza." << maria
            << QList<Range>{{6, 20, Range::Kind::CaseNumber}, {34, 22, Range::Kind::Name}};
        QTest::newRow("accents and case") << "Dra. MARÍA APARECIDA SOUZA e dra. maria aparecida souzas"
                                          << maria << QList<Range>{{5, 21, Range::Kind::Name}};
        QTest::newRow("a longer number") << "Nº 910012345620248260100 e 10012345620248260100" << QStringList()
                                         << QList<Range>{{27, 20, Range::Kind::CaseNumber}};
        QTest::newRow("markup left as it is")
            << "<b>Maria Aparecida Souza</b>" << maria << QList<Range>{{3, 21, Range::Kind::Name}};
        QTest::newRow("regex in a name")
            << "Fulano de Tal" << QStringList{QStringLiteral("(.*)")} << QList<Range>{};
    }
    void highlights() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QList<PublicationText::Range>, ranges);
        QCOMPARE(PublicationText::highlights(text, QStringLiteral("10012345620248260100"), names), ranges);
    }
};

QTEST_GUILESS_MAIN(TestPublicationReading)
#include "tst_publicationreading.moc"
