// The word search on a base: the same words find the same records on a base file and on a
// server (this program runs again as tst_wordsearch_servidor), in every field, by relevance,
// with what the user types never read as the index's syntax; and the index kept current by
// every write, a transfer and the upgrade of an older base.

#include "common/apperror.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/recordreader.h"
#include "data/recordwriter.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "movements/movementstore.h"
#include "scriptedprogress.h"
#include "search/wordindex.h"
#include "search/wordquery.h"
#include "search/wordsearchsql.h"
#include "storage/nativequery.h"
#include "testenvironment.h"
#include "testserver.h"
#include "transfer/transfersource.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

namespace {

using Fields = QMap<QString, QString>;

// An office whose records hold each kind of text a lawyer remembers a record by; Código
// follows this order.
const QList<Fields> kOffice = {
    {{"AGE_NOME", "José da Silva"},
     {"AGE_ENDERECO", "Rua das Flores, 10"},
     {"AGE_CIDADE", "SÃO PAULO"},
     {"AGE_ANOTACOES", "Penhora on-line no Banco do Brasil em 2019.\r\nCliente pediu cópia."}},
    {{"AGE_NOME", "Ação Imobiliária Ltda"},
     {"AGE_ACAO", "Ação de Cobrança"},
     {"AGE_ANOTACOESpro", "Acordo de 2019 homologado pelo juiz."}},
    {{"AGE_NOME", "Ana Pereira"}, {"AGE_PCONT", "Banco Bradesco S/A"}, {"AGE_ADVCONT", "Dra. Luíza Prado"}},
    {{"AGE_NOME", "Carlos Lima"},
     {"AGE_DTAAUDIENCIA", "15/03/2021"},
     {"AGE_ANOTACOESaud", "Testemunha faltou; audiência redesignada."}},
    {{"AGE_NOME", "Bruno Alves"}, {"AGE_ANOTACOESpc", "A parte contrária ofereceu acordo em 2020."}},
    {{"AGE_NOME", "Fernanda D'Ávila"},
     {"AGE_EMAIL", "fernanda@exemplo.com.br"},
     {"AGE_PROC", "0001234-56.2019.8.26.0100"},
     {"AGE_CIC", "529.982.247-25"}},
    {{"AGE_NOME", "Orlando Neves"}, {"AGE_ANOTACOES", "Notificação extrajudicial enviada."}},
    {{"AGE_NOME", "Márcia Gonçalves"}, {"AGE_BAIRRO", "Jardim América"}, {"AGE_TELPCONT", "(11) 5555-1234"}},
};

QString names(const QList<int>& codes) {
    QStringList found;
    for (const int code : codes)
        found << kOffice[code - 1].value(QStringLiteral("AGE_NOME"));
    return found.join(QStringLiteral(" | "));
}

struct Opened {
    std::unique_ptr<Connection> connection = std::make_unique<Connection>();
    std::unique_ptr<SharedTable> table;
};

Opened open(const TestEnvironment& env) {
    Opened opened;
    opened.connection->setConnectionString(env.connectionText());
    opened.connection->open();
    opened.table = std::make_unique<SharedTable>(opened.connection.get());
    opened.table->open();
    return opened;
}

// Searches the words as "Pesquisar em tudo" does.
void search(const Opened& opened, const QString& typed) {
    const WordSearch::Query query = WordSearch::parse(typed);
    if (query.isEmpty()) {
        opened.table->setWordSearch(std::nullopt);
        return;
    }
    opened.table->setWordSearch(WordSearchSql::build(query, opened.connection->database().isServer()));
}

QList<qint64> shownCodes(const SharedTable& table) {
    QList<qint64> codes;
    for (int row = 0; row < table.recordCount(); ++row)
        codes << table.cellText(row, 0).toLongLong();
    return codes;
}

// The names found, in the order of their numbers (relevance is tested on its own).
QString found(const Opened& opened, const QString& typed) {
    search(opened, typed);
    QList<qint64> codes = shownCodes(*opened.table);
    std::sort(codes.begin(), codes.end());
    QList<int> numbers;
    for (const qint64 code : codes)
        numbers << static_cast<int>(code);
    return names(numbers);
}

QString foundNames(const Opened& opened, const QString& typed) {
    search(opened, typed);
    QStringList shown;
    for (int row = 0; row < opened.table->recordCount(); ++row)
        shown << opened.table->cellText(row, 1);
    return shown.join(QStringLiteral(" | "));
}

} // namespace

class TestWordSearch : public QObject {
    Q_OBJECT

  private slots:
    // A record is found by its case's movements too, by a movement's name or complements, after
    // the records its own words find.
    void findsTheCasesMovements() {
        TestEnvironment env;
        env.createBase();
        env.addRecords(kOffice);
        const Database db = env.openBase();
        const auto movement = [](qint64 code, const QString& name, const QStringList& complements) {
            Movement made;
            made.code = code;
            made.name = name;
            made.complements = complements;
            made.when = QDateTime(QDate(2025, 3, 18), QTime(13, 0), QTimeZone::utc());
            made.court = QStringLiteral("TJSP");
            made.instance = QStringLiteral("G1");
            return made;
        };
        const auto store = [&](qint64 record, const QList<Movement>& movements) {
            CaseHit hit;
            hit.court = QStringLiteral("TJSP");
            hit.instance = QStringLiteral("G1");
            hit.movements = movements;
            MovementStore::storeAnswer(db, {record}, {QStringLiteral("1"), QStringLiteral("tjsp"), {hit}, 0},
                                       QDateTime::currentDateTime());
        };
        store(6, {movement(60, QStringLiteral("Expedição de documento"),
                           {QStringLiteral("tipo de documento: Carta Precatória")})});
        store(7, {movement(466, QStringLiteral("Homologação de Acordo"), {})});
        const Opened opened = open(env);
        QCOMPARE(found(opened, QStringLiteral("precatoria")), names({6}));
        QCOMPARE(found(opened, QStringLiteral("\"carta prec")), names({6}));
        QCOMPARE(found(opened, QStringLiteral("homolog")), names({2, 7}));
        // The records' own words first.
        QVERIFY(foundNames(opened, QStringLiteral("acordo")).endsWith(QStringLiteral("| Orlando Neves")));
        QCOMPARE(found(opened, QStringLiteral("acordo")), names({2, 5, 7}));
        QCOMPARE(found(opened, QStringLiteral("acordo -homologação")), names({2, 5}));
    }

    void initTestCase() {
        m_office = std::make_unique<TestEnvironment>();
        m_office->createBase();
        m_office->addRecords(kOffice);
    }

    void cleanupTestCase() { m_office.reset(); }

    // One table of cases, the same on both storages.
    void findsWordsInEveryField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("codes");
        // accents and letter case
        QTest::newRow("accents left out") << "acao" << QList<int>{2};
        QTest::newRow("capitals and accents") << "AÇÃO IMOBILIÁRIA" << QList<int>{2};
        QTest::newRow("city in capitals, typed plain") << "sao paulo" << QList<int>{1};
        QTest::newRow("name in small letters") << "josé" << QList<int>{1};
        // the start of a word, not its middle
        QTest::newRow("start of a word") << "imob" << QList<int>{2};
        QTest::newRow("start of two words") << "banc" << QList<int>{1, 3};
        QTest::newRow("middle of a word") << "obiliaria" << QList<int>{};
        QTest::newRow("words in any order") << "brasil penhora" << QList<int>{1};
        QTest::newRow("every word must be there") << "penhora bradesco" << QList<int>{};
        // phrases
        QTest::newRow("phrase") << "\"acordo de 2019\"" << QList<int>{2};
        QTest::newRow("phrase, its words apart") << "\"acordo 2020\"" << QList<int>{};
        QTest::newRow("words of a phrase apart, typed plain") << "acordo 2020" << QList<int>{5};
        QTest::newRow("phrase of whole words") << "\"acord\"" << QList<int>{};
        QTest::newRow("phrase never across two fields") << "\"silva rua\"" << QList<int>{};
        // exclusion
        QTest::newRow("excluded word") << "acordo -2020" << QList<int>{2};
        QTest::newRow("excluded phrase") << "acordo -\"de 2019\"" << QList<int>{5};
        QTest::newRow("only an excluded word") << "-acordo" << QList<int>{1, 3, 4, 6, 7, 8};
        QTest::newRow("excluded start of a word") << "banco -brad" << QList<int>{1};
        // every field: the name, the opposing party, each annotation block and the others
        QTest::newRow("client's annotations") << "penhora" << QList<int>{1};
        QTest::newRow("process annotations") << "homologado" << QList<int>{2};
        QTest::newRow("hearing annotations") << "redesignada" << QList<int>{4};
        QTest::newRow("opposing party's annotations") << "ofereceu" << QList<int>{5};
        QTest::newRow("opposing party") << "bradesco" << QList<int>{3};
        QTest::newRow("opposing party's lawyer") << "luiza" << QList<int>{3};
        QTest::newRow("district") << "jardim america" << QList<int>{8};
        QTest::newRow("e-mail") << "fernanda@exemplo" << QList<int>{6};
        QTest::newRow("case number as written") << "0001234-56.2019.8.26.0100" << QList<int>{6};
        QTest::newRow("start of a case number") << "0001234-56" << QList<int>{6};
        QTest::newRow("CPF") << "529.982.247-25" << QList<int>{6};
        // A number pasted as its digits alone is found as the Consulta page finds it.
        QTest::newRow("case number as digits") << "00012345620198260100" << QList<int>{6};
        QTest::newRow("start of a case number as digits") << "0001234562" << QList<int>{6};
        QTest::newRow("CPF as digits") << "52998224725" << QList<int>{6};
        QTest::newRow("digits with another word") << "52998224725 fernanda" << QList<int>{6};
        QTest::newRow("digits and a word of another record") << "52998224725 penhora" << QList<int>{};
        QTest::newRow("digits, their record left out") << "52998224725 -avila" << QList<int>{};
        QTest::newRow("digits in quotes, whole") << "\"52998224725\"" << QList<int>{6};
        QTest::newRow("digits in quotes, not their start") << "\"5299822472\"" << QList<int>{};
        QTest::newRow("hearing date") << "15/03/2021" << QList<int>{4};
        QTest::newRow("opposing party's telephone") << "5555-1234" << QList<int>{8};
        QTest::newRow("apostrophe") << "d'avila" << QList<int>{6};
        QTest::newRow("after the apostrophe") << "avila" << QList<int>{6};
        // what the storages' own query languages would read as syntax is searched as words
        QTest::newRow("OR is a word") << "penhora OR acordo" << QList<int>{};
        QTest::newRow("OR alone, the start of a word") << "OR" << QList<int>{7};
        QTest::newRow("NOT alone") << "NOT" << QList<int>{7};
        QTest::newRow("AND between words") << "acordo AND 2019" << QList<int>{};
        QTest::newRow("NEAR with parentheses") << "NEAR(penhora banco)" << QList<int>{};
        QTest::newRow("parentheses around a word") << "(penhora)" << QList<int>{1};
        QTest::newRow("star after a word") << "penh*" << QList<int>{1};
        QTest::newRow("column filter") << "AGE_NOME:jose" << QList<int>{};
        QTest::newRow("column filter of the index") << "{AGE_NOME}: jose" << QList<int>{};
        QTest::newRow("caret") << "^penhora" << QList<int>{1};
        QTest::newRow("quote that does not pair") << "\"penhora banco" << QList<int>{1};
        QTest::newRow("quotes inside a word") << "pen\"hora\"" << QList<int>{};
        QTest::newRow("tsquery operators") << "penhora & !banco | acordo <-> 2019 :*" << QList<int>{};
        QTest::newRow("single quotes and backslash") << "'penhora' \\banco" << QList<int>{1};
        QTest::newRow("SQL") << "'; DROP TABLE clientes; --" << QList<int>{};
    }
    void findsWordsInEveryField() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, codes);
        const Opened opened = open(*m_office);
        QCOMPARE(found(opened, typed), names(codes));
        QVERIFY(opened.table->wordSearch().has_value());
        QCOMPARE(opened.table->wordSearch()->typed, typed);
    }

    // A match in the name comes before one in the opposing party, and that before a match in
    // a note, however often the note says the word; records equally relevant keep their order.
    void mostRelevantFirst() {
        TestEnvironment env;
        env.createBase();
        env.addRecords(
            {{{"AGE_NOME", "Ana"}, {"AGE_ANOTACOES", "Ligar ao Bradesco. Bradesco pediu prazo; Bradesco."}},
             {{"AGE_NOME", "Bia"}, {"AGE_PCONT", "Bradesco"}},
             {{"AGE_NOME", "Caio Bradesco"}},
             {{"AGE_NOME", "Dora"}, {"AGE_VARA", "Vara do Bradesco"}},
             {{"AGE_NOME", "Eva"}}});
        const Opened opened = open(env);
        QCOMPARE(foundNames(opened, QStringLiteral("bradesco")),
                 QStringLiteral("Caio Bradesco | Bia | Dora | Ana"));
        QVERIFY(opened.table->orderedByRelevance());
        // An order chosen by the user orders the records found; a new search is by relevance.
        opened.table->setSort(QStringLiteral("AGE_NOME ASC"));
        QCOMPARE(shownCodes(*opened.table), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(!opened.table->orderedByRelevance());
        QCOMPARE(foundNames(opened, QStringLiteral("bradesco")),
                 QStringLiteral("Caio Bradesco | Bia | Dora | Ana"));
        // The same order asked for again leaves relevance for it.
        opened.table->setSort(QStringLiteral("AGE_NOME ASC"));
        QCOMPARE(shownCodes(*opened.table), (QList<qint64>{1, 2, 3, 4}));
        // Cleared, every record shows, in the order chosen.
        opened.table->setWordSearch(std::nullopt);
        QCOMPARE(shownCodes(*opened.table), (QList<qint64>{1, 2, 3, 4, 5}));
    }

    // The search goes with the other conditions: a name typed on "Consulta" and a range of
    // hearing dates narrow its records further; the records of the visible set are what a
    // listing, the agenda and the calendar read.
    void narrowedByTheOtherConditions() {
        TestEnvironment env;
        env.createBase();
        env.addRecords(
            {{{"AGE_NOME", "Ana Lima"}, {"AGE_DTAAUDIENCIA", "10/03/2020"}, {"AGE_ANOTACOES", "penhora"}},
             {{"AGE_NOME", "Ana Souza"}, {"AGE_DTAAUDIENCIA", "10/05/2020"}, {"AGE_ANOTACOES", "penhora"}},
             {{"AGE_NOME", "Bia Lima"}, {"AGE_DTAAUDIENCIA", "11/03/2020"}, {"AGE_ANOTACOES", "penhora"}},
             {{"AGE_NOME", "Ana Reis"}, {"AGE_DTAAUDIENCIA", "12/03/2020"}}});
        const Opened opened = open(env);
        SharedTable& table = *opened.table;
        search(opened, QStringLiteral("penhora"));
        table.filterBy(QStringLiteral("AGE_NOME LIKE 'ana%'"));
        QCOMPARE(shownCodes(table), (QList<qint64>{1, 2}));
        RecordRule march =
            RecordRule::range(QStringLiteral("AGE_DTAAUDIENCIA"), QDate(2020, 3, 1), QDate(2020, 3, 31));
        table.setRecordPredicate([&march] { return march; });
        table.setFiltered(true);
        QCOMPARE(shownCodes(table), (QList<qint64>{1}));
        table.setFiltered(false);
        QCOMPARE(shownCodes(table), (QList<qint64>{1, 2, 3}));
        table.setFilterText(QString());
        table.setFiltered(true);
        QCOMPARE(shownCodes(table), (QList<qint64>{1, 3}));
        RecordReader reader = table.reader({0, 1});
        QStringList read;
        for (QStringList values; reader.next(values);)
            read << values.join(u' ');
        QCOMPARE(read, (QStringList{"1 Ana Lima", "3 Bia Lima"}));
        table.setSort(QStringLiteral("AGE_NOME DESC"));
        QCOMPARE(shownCodes(table), (QList<qint64>{3, 1}));
    }

    // A search made for one base is not run on the next one the connection opens, which may be
    // of the other storage.
    void endsWithTheConnection() {
        const Opened opened = open(*m_office);
        search(opened, QStringLiteral("penhora"));
        QCOMPARE(opened.table->recordCount(), 1);
        opened.table->close();
        opened.connection->close();
        QVERIFY(!opened.table->wordSearch());
        opened.connection->open();
        opened.table->open();
        QCOMPARE(opened.table->recordCount(), kOffice.size());
    }

    // A word held by one record of 100,000.
    void oneRecordAmongAHundredThousand() {
        TestEnvironment env;
        env.createBase();
        const Database db = env.openBase();
        {
            RecordWriter writer(db);
            Schema::Record record = Schema::emptyRecord();
            for (int i = 1; i <= 100000; ++i) {
                record[1] = QStringLiteral("Cliente %1").arg(i);
                record[Columns::indexOf(QStringLiteral("AGE_ANOTACOES"))] =
                    QStringLiteral("Documentos entregues; aguardando a audiência de conciliação.");
                record[Columns::indexOf(QStringLiteral("AGE_ANOTACOESpc"))] =
                    i == 61803 ? QStringLiteral("Réu apresentou xilogravura como garantia.") : QString();
                writer.insertMany(record);
            }
            writer.commit();
        }
        const Opened opened = open(env);
        QCOMPARE(foundNames(opened, QStringLiteral("xilogravura")), QStringLiteral("Cliente 61803"));
        QCOMPARE(foundNames(opened, QStringLiteral("XILO garantia")), QStringLiteral("Cliente 61803"));
        search(opened, QStringLiteral("conciliacao"));
        QCOMPARE(opened.table->recordCount(), 100000);
        search(opened, QStringLiteral("conciliacao -xilogravura"));
        QCOMPARE(opened.table->recordCount(), 99999);
    }

    // Every write keeps the index: a record added, changed and deleted here, and one restored
    // from the history.
    void keptByEveryWrite() {
        TestEnvironment env;
        env.createBase();
        env.addRecords({{{"AGE_NOME", "Ana"}}});
        const Opened opened = open(env);
        SharedTable& table = *opened.table;
        table.append();
        table.setFieldText(QStringLiteral("AGE_NOME"), QStringLiteral("Bruno Tavares"));
        table.setFieldText(QStringLiteral("AGE_ANOTACOESpro"),
                           QStringLiteral("Pedido de tutela antecipada."));
        table.post();
        QCOMPARE(foundNames(opened, QStringLiteral("tutela")), QStringLiteral("Bruno Tavares"));
        table.edit();
        table.setFieldText(QStringLiteral("AGE_ANOTACOESpro"), QStringLiteral("Liminar deferida."));
        table.post();
        QCOMPARE(foundNames(opened, QStringLiteral("tutela")), QString());
        QCOMPARE(foundNames(opened, QStringLiteral("liminar")), QStringLiteral("Bruno Tavares"));
        // A change of another field leaves the record's words as they were.
        table.edit();
        table.setFieldText(QStringLiteral("AGE_CIDADE"), QStringLiteral("Campinas"));
        table.post();
        QCOMPARE(foundNames(opened, QStringLiteral("liminar campinas")), QStringLiteral("Bruno Tavares"));
        table.remove();
        QCOMPARE(foundNames(opened, QStringLiteral("liminar")), QString());
        // Written straight into the base, as another station writes.
        env.addRecords({{{"AGE_NOME", "Carla"}, {"AGE_ANOTACOESaud", "Liminar cassada."}}});
        QCOMPARE(foundNames(opened, QStringLiteral("liminar")), QStringLiteral("Carla"));
    }

    // A note far longer than any office types is saved and found by its words.
    void veryLongNoteIsKept() {
        TestEnvironment env;
        env.createBase();
        const Opened opened = open(env);
        SharedTable& table = *opened.table;
        table.append();
        table.setFieldText(QStringLiteral("AGE_NOME"), QStringLiteral("Colado"));
        table.setFieldText(QStringLiteral("AGE_ANOTACOES"),
                           QStringLiteral("Início da petição colada. ") +
                               QStringLiteral("Texto %1 sem fim. ").repeated(100000).arg(u'x'));
        table.post();
        QCOMPARE(foundNames(opened, QStringLiteral("inicio peticao")), QStringLiteral("Colado"));
    }

    // A transfer that writes many records at once builds the index once, at the end.
    void keptByATransfer() {
        TestEnvironment env;
        env.createBase();
        env.addRecords({{{"AGE_NOME", "Ana"}, {"AGE_ANOTACOES", "usucapião"}}});
        const QString packet = env.root() + QStringLiteral("Agenda.xml");
        QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
            "<FIELD attrname=\"AGE_COD\" fieldtype=\"i4\"/><FIELD attrname=\"AGE_NOME\" "
            "fieldtype=\"string\"/><FIELD attrname=\"AGE_ENDERECO\" fieldtype=\"string\"/>"
            "</FIELDS></METADATA><ROWDATA>";
        constexpr int kTransferred = kTransferBlock; // enough to be written in one go, indexed at the end
        for (int i = 1; i <= kTransferred; ++i)
            text += "<ROW AGE_COD=\"" + QByteArray::number(i + 1) + "\" AGE_NOME=\"Transferido " +
                    QByteArray::number(i) + "\" AGE_ENDERECO=\"" +
                    (i == 300 ? QByteArray("Rua Usucapião, 300") : QByteArray("Rua das Palmeiras")) + "\"/>";
        text += "</ROWDATA></DATAPACKET>";
        QFile file(packet);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const Opened opened = open(env);
        TransferSource source;
        source.load(TransferSource::File::Packet, packet, {});
        QCOMPARE(transferAll(source, opened.connection->database(), {}), kTransferred);
        QVERIFY(WordIndex::kept(opened.connection->database()));
        opened.table->reread();
        // The address before the note.
        QCOMPARE(foundNames(opened, QStringLiteral("usucapiao")), QStringLiteral("Transferido 300 | Ana"));
        search(opened, QStringLiteral("palmeiras"));
        QCOMPARE(opened.table->recordCount(), kTransferred - 1);
        // Kept afterwards too.
        env.addRecords({{{"AGE_NOME", "Depois"}, {"AGE_ANOTACOES", "usucapião especial"}}});
        QCOMPARE(foundNames(opened, QStringLiteral("usucapiao especial")), QStringLiteral("Depois"));
    }

    // A base of the version before the index gets it when it is opened, built once with its
    // progress shown, and keeps it from then on.
    void builtWhenAnOlderBaseIsUpgraded() {
        TestEnvironment env;
        env.createBase();
        env.addRecords({{{"AGE_NOME", "Ana"}, {"AGE_ANOTACOESpc", "Réu revel."}},
                        {{"AGE_NOME", "Bia"}, {"AGE_ANOTACOES", "Revelia decretada."}}});
        ScriptedProgress progress;
        makeVersionFive(env);
        const Opened opened = open(env);
        QVERIFY(!progress.counts.isEmpty());
        QCOMPARE(currentVersion(env), Schema::currentVersion());
        QVERIFY(WordIndex::kept(opened.connection->database()));
        QCOMPARE(foundNames(opened, QStringLiteral("revel")), QStringLiteral("Ana | Bia"));
        opened.table->first();
        opened.table->edit();
        opened.table->setFieldText(QStringLiteral("AGE_ANOTACOESpc"), QStringLiteral("Réu citado."));
        opened.table->post();
        QCOMPARE(foundNames(opened, QStringLiteral("citado")), QStringLiteral("Ana"));
    }

    // The words typed reach the index as values: its own syntax in them is never read.
    void typedTextIsBoundNeverSpliced() {
        const QString typed = QStringLiteral("NEAR(a b) OR \"c\"\" d\" -e* x:'y");
        const WordSearch::Query query = WordSearch::parse(typed);
        // The same statement for any words of the same shape: the words are only its values.
        QString plain = typed;
        for (QChar& character : plain)
            if (character.isLetter())
                character = u'k';
        for (const bool server : {false, true})
            QCOMPARE(WordSearchSql::build(query, server).sql,
                     WordSearchSql::build(WordSearch::parse(plain), server).sql);
        // The records' index, then the movements'.
        const QString match = "(\"NEAR\" + \"a\"* AND \"b\"* AND \"OR\"* AND \"c\" AND \"d\" AND \"x\" + "
                              "\"y\"*) NOT (\"e\"*)";
        QCOMPARE(WordSearchSql::build(query, false).values, (QVariantList{match, match}));
        QCOMPARE(WordSearchSql::build(query, true).values,
                 (QVariantList{"NEAR", "a",    "b", "OR", "c",  "d", "x", "y", "e", "NEAR",
                               "x",    "NEAR", "a", "b",  "OR", "c", "d", "x", "y", "e"}));
    }

  private:
    // The base as the version before the word index left it.
    static void makeVersionFive(const TestEnvironment& env) {
        if (!TestEnvironment::onServer()) {
            const Database db = env.openBase();
            WordIndex::drop(db);
            NativeQuery::exec(db, QStringLiteral("DROP TABLE %1").arg(WordIndex::kTable));
            NativeQuery::exec(db, QStringLiteral("PRAGMA user_version = 5"));
            return;
        }
        const QString dropped = env.serverSql(QStringLiteral("ALTER TABLE clientes DROP COLUMN %1; UPDATE "
                                                             "velmora_versao SET versao = 5")
                                                  .arg(WordIndex::kVectorColumn));
        QVERIFY2(dropped.isEmpty(), qPrintable(dropped));
        // Only the base's owner brings a server's base up to date.
        Schema::prepareServer(Database::openServer(env.serverOwnerText()));
    }

    static int currentVersion(const TestEnvironment& env) {
        const Database db = env.openBase();
        return static_cast<int>(
            NativeQuery::integers(db,
                                  db.isServer() ? QStringLiteral("SELECT versao FROM velmora_versao")
                                                : QStringLiteral("PRAGMA user_version"),
                                  {})
                .value(0));
    }

    std::unique_ptr<TestEnvironment> m_office;
};

QTEST_GUILESS_MAIN(TestWordSearch)
#include "tst_wordsearch.moc"
