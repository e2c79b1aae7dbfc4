// What is read from a publication's text: the deadline "Lançar prazo" suggests for what it
// asks (or the hearing it sets), court by court, and the stretches shown highlighted, its case
// number however punctuated and the lawyers' names across line breaks.

#include "courts/courtcalendar.h"
#include "publications/deadlinesuggestion.h"
#include "publications/publication.h"
#include "publications/publicationtext.h"

#include <QTest>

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
        QTest::newRow("markup stays text")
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
