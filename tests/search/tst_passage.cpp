// What is typed into "Pesquisar em tudo", read as words, phrases and words left out; and the
// passage the results show, the words found in bold and the record's text never markup.

#include "common/apperror.h"
#include "data/columns.h"
#include "search/passage.h"
#include "search/wordquery.h"

#include <QTest>

namespace {

using WordSearch::Term;

Term word(const QString& text) {
    return {{text}, true};
}

Term phrase(const QStringList& words, bool prefix = false) {
    return {words, prefix};
}

Schema::Record recordWith(const QMap<QString, QString>& fields) {
    Schema::Record record = Schema::emptyRecord();
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        record[Columns::indexOf(field.key())] = field.value();
    return record;
}

} // namespace

class TestPassage : public QObject {
    Q_OBJECT

  private slots:
    void readsWhatIsTyped_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<Term>>("wanted");
        QTest::addColumn<QList<Term>>("unwanted");
        QTest::newRow("words") << "  penhora   Bradesco " << QList<Term>{word("penhora"), word("Bradesco")}
                               << QList<Term>{};
        QTest::newRow("phrase") << "\"acordo de 2019\" banco"
                                << QList<Term>{phrase({"acordo", "de", "2019"}), word("banco")}
                                << QList<Term>{};
        QTest::newRow("left out") << "acordo -2020 -\"de 2019\"" << QList<Term>{word("acordo")}
                                  << QList<Term>{word("2020"), phrase({"de", "2019"})};
        QTest::newRow("punctuation keeps a word's parts together")
            << "0001234-56.2019 d'Ávila e-mail"
            << QList<Term>{phrase({"0001234", "56", "2019"}, true), phrase({"d", "Ávila"}, true),
                           phrase({"e", "mail"}, true)}
            << QList<Term>{};
        QTest::newRow("quote that does not pair")
            << "\"acordo de 2019" << QList<Term>{word("acordo"), word("de"), word("2019")} << QList<Term>{};
        QTest::newRow("syntax of the indexes")
            << "NEAR(a b) OR c* {AGE_NOME}:d ^e"
            << QList<Term>{phrase({"NEAR", "a"}, true),        word("b"), word("OR"), word("c"),
                           phrase({"AGE", "NOME", "d"}, true), word("e")}
            << QList<Term>{};
        QTest::newRow("a minus alone, or doubled")
            << "- --abc x-" << QList<Term>{word("x")} << QList<Term>{word("abc")};
        QTest::newRow("nothing but punctuation") << "*** () \"\" -" << QList<Term>{} << QList<Term>{};
        QTest::newRow("outside the basic plane")
            << "𝔸bc 日本" << QList<Term>{word("𝔸bc"), word("日本")} << QList<Term>{};
        QTest::newRow("an accent alone is no word")
            << QString::fromUtf8("\xcc\x81 -\xcc\x81 x") << QList<Term>{word("x")} << QList<Term>{};
        QTest::newRow("combining marks stay in the word")
            << QString::fromUtf8("a\xcc\x81gua") << QList<Term>{word(QString::fromUtf8("a\xcc\x81gua"))}
            << QList<Term>{};
    }
    void readsWhatIsTyped() {
        QFETCH(QString, typed);
        QFETCH(QList<Term>, wanted);
        QFETCH(QList<Term>, unwanted);
        const WordSearch::Query query = WordSearch::parse(typed);
        QCOMPARE(query.wanted, wanted);
        QCOMPARE(query.unwanted, unwanted);
        QCOMPARE(query.typed, typed);
    }

    void saysWhatNarrowsTheVisibleSet() {
        QCOMPARE(WordSearch::condition(QStringLiteral("  penhora   -\"banco do brasil\" ")),
                 QStringLiteral("palavras “penhora -\"banco do brasil\"” em qualquer campo"));
    }

    void refusesTooManyWords() {
        QStringList many;
        for (int i = 0; i <= WordSearch::kMostTerms; ++i)
            many << QStringLiteral("p%1").arg(i);
        QVERIFY_THROWS_EXCEPTION(AppError, WordSearch::parse(many.join(u' ')));
        many.removeLast();
        QCOMPARE(WordSearch::parse(many.join(u' ')).wanted.size(), WordSearch::kMostTerms);
    }

    void showsWhereTheWordsAre_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("a word, its accents and case apart") << "acao"
                                                            << "AGE_ACAO"
                                                            << "Ação de Cobrança"
                                                            << "<b>Ação</b> de Cobrança";
        QTest::newRow("the start of a word bolds the whole word") << "cobr"
                                                                  << "AGE_ACAO"
                                                                  << "Ação de Cobrança"
                                                                  << "Ação de <b>Cobrança</b>";
        QTest::newRow("every word found, every time") << "acordo 2019"
                                                      << "AGE_ANOTACOESpro"
                                                      << "Acordo em 2019; novo acordo."
                                                      << "<b>Acordo</b> em <b>2019</b>; novo <b>acordo</b>.";
        QTest::newRow("a phrase together, not its words apart") << "\"de 2019\""
                                                                << "AGE_ANOTACOESpro"
                                                                << "Acordo de 2020, de 2019 e 2019."
                                                                << "Acordo de 2020, <b>de 2019</b> e 2019.";
        QTest::newRow("a word's parts as typed") << "0001234-56"
                                                 << "AGE_PROC"
                                                 << "Proc. 0001234-56.2019.8.26.0100"
                                                 << "Proc. <b>0001234-56</b>.2019.8.26.0100";
        QTest::newRow("the middle of a word is not found") << "bradesco"
                                                           << "AGE_ANOTACOES"
                                                           << "Itaúbradesco, Bradesco."
                                                           << "Itaúbradesco, <b>Bradesco</b>.";
        QTest::newRow("a record's markup stays text")
            << "penhora"
            << "AGE_ANOTACOES"
            << "<b>x</b> & <script>penhora</script>"
            << "&lt;b&gt;x&lt;/b&gt; &amp; &lt;script&gt;<b>penhora</b>&lt;/script&gt;";
        QTest::newRow("line breaks as spaces") << "testemunha"
                                               << "AGE_ANOTACOESaud"
                                               << "Levar\r\ntestemunha.\tSó."
                                               << "Levar  <b>testemunha</b>. Só.";
        QTest::newRow("a long note from the word on, cut at whole words")
            << "penhora"
            << "AGE_ANOTACOES"
            << "Cliente ligou várias vezes perguntando pelo andamento do processo e reclamou da demora do "
               "juiz. "
               "Foi feita a penhora on-line de valores no Banco do Brasil, com bloqueio parcial, e o cliente "
               "pediu cópia da decisão para mostrar ao contador da empresa dele na semana que vem."
            << "…<b>penhora</b> on-line de valores no Banco do Brasil, com bloqueio parcial, e o cliente "
               "pediu cópia da decisão para mostrar ao…";
        QTest::newRow("a short text from the word on, when it is not near the start")
            << "conciliacao"
            << "AGE_ANOTACOESaud"
            << "Réu citado por edital; audiência de conciliação marcada."
            << "…<b>conciliação</b> marcada.";
        QTest::newRow("a word at the start of a long note")
            << "cliente"
            << "AGE_ANOTACOES"
            << "Cliente ligou várias vezes perguntando pelo andamento do processo e reclamou da demora do "
               "juiz, "
               "que ainda não despachou a petição."
            << "<b>Cliente</b> ligou várias vezes perguntando pelo andamento do processo e reclamou da "
               "demora do "
               "juiz, que ainda não despachou…";
    }
    void showsWhereTheWordsAre() {
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QString, html);
        const auto shown = Passage::find(recordWith({{column, text}}), WordSearch::parse(typed));
        QVERIFY(shown);
        QCOMPARE(shown->column, Columns::indexOf(column));
        QCOMPARE(shown->html, html);
        QString plain = html;
        plain.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        QCOMPARE(shown->plain, plain.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                                   .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                                   .replace(QStringLiteral("&amp;"), QStringLiteral("&")));
    }

    // The passage comes from the first field holding a word, the name and the case number
    // (shown beside it) last; a search that only leaves words out has none.
    void firstFieldHoldingAWord() {
        const Schema::Record record = recordWith({{"AGE_NOME", "Banco Azul"},
                                                  {"AGE_PROC", "banco 1"},
                                                  {"AGE_PCONT", "Banco Verde"},
                                                  {"AGE_ANOTACOESpc", "Banco Roxo"}});
        QCOMPARE(Passage::find(record, WordSearch::parse(QStringLiteral("banco")))->column,
                 Columns::indexOf(QStringLiteral("AGE_PCONT")));
        QCOMPARE(Passage::find(record, WordSearch::parse(QStringLiteral("roxo")))->column,
                 Columns::indexOf(QStringLiteral("AGE_ANOTACOESpc")));
        QCOMPARE(Passage::find(record, WordSearch::parse(QStringLiteral("azul")))->column,
                 Columns::indexOf(QStringLiteral("AGE_NOME")));
        QVERIFY(!Passage::find(record, WordSearch::parse(QStringLiteral("-azul"))));
        QVERIFY(!Passage::find(record, WordSearch::parse(QStringLiteral("amarelo"))));
    }
};

QTEST_GUILESS_MAIN(TestPassage)
#include "tst_passage.moc"
