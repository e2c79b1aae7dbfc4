// Filling templates without LibreOffice: a Word field split by the word processor across
// three runs of formatting (and a spell-check mark and a bookmark) found and filled in the
// bold run where its name starts, braces formatted apart from the name left out of it;
// LibreOffice spans likewise, its mimetype kept first and uncompressed; HTML letters in each
// encoding; values with markup characters, quotes, line breaks and a text that looks like a
// field written as that exact text; unknown fields listed before anything is written and left
// as typed, and stray braces told with the text around them; the word processor's fields that
// show a field made plain text; the document's properties and the custom XML content controls
// are bound to filled; Word's and LibreOffice's templates giving documents, macros left out;
// the settings that keep a note's line break from stretching the line before it; hostile
// templates refused with a Portuguese message; file names, collisions and atomic writing;
// LibreOffice or qpdf absent.

#include "documentfixtures.h"
#include "files.h"
#include "readonlypath.h"

#include "common/apperror.h"
#include "documents/documentfields.h"
#include "documents/documenttemplate.h"
#include "documents/fieldinstruction.h"
#include "documents/fieldscanner.h"
#include "documents/outputfiles.h"
#include "documents/pdfconverter.h"
#include "documents/pdfjoiner.h"

#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace DocumentFixtures;

namespace {

// The Word paragraph with "{{Nome}}" split as Word splits it: "{{No" bold, a spell-check
// mark, "me" in italics, a bookmark, "}}" plain.
const QByteArray kSplitParagraph =
    "<w:p><w:r><w:t xml:space=\"preserve\">Outorgante: </w:t></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>{{No</w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/>"
    "<w:r><w:rPr><w:i/></w:rPr><w:t>me</w:t></w:r>"
    "<w:bookmarkStart w:id=\"0\" w:name=\"marca\"/><w:bookmarkEnd w:id=\"0\"/>"
    "<w:r><w:t>}}</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>"
    "<w:r><w:t xml:space=\"preserve\">, CPF {{CPF}}, à {{Endereço}}.</w:t></w:r></w:p>";

QByteArray splitWordTemplate() {
    return wordDocument(kSplitParagraph + "<w:p><w:r><w:t>Notas: {{Anotações}}</w:t></w:r></w:p>"
                                          "<w:p><w:r><w:t>Vara: {{Vara}}</w:t></w:r></w:p>",
                        "<w:p><w:r><w:t>São Paulo, {{Hoje por extenso}}</w:t></w:r></w:p>");
}

DocumentFields::Values valuesWithCourt() {
    DocumentFields::Values values = recordValues();
    values.set(QStringLiteral("Vara"), QStringLiteral("2ª  Vara\x01\x0b Cível"));
    return values;
}

QString saved(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

QString errorOpening(const QString& path) {
    try {
        DocumentTemplate opened(path);
    } catch (const AppError& error) {
        return error.message();
    }
    return {};
}

const QString kExpectedNote = QStringLiteral("Primeira linha: ação\nSegunda linha < 3");

const QByteArray kJustifiedNote =
    "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>{{Anotações}}</w:t></w:r></w:p>";

// What each element named `name` is: where a hyperlink leads (its relationship's address in
// `relationships`, or "#" and its bookmark), its tooltip, and what it holds.
QStringList described(const QByteArray& xml, const QString& name, const QByteArray& relationships = {}) {
    QXmlStreamReader reader(xml);
    QStringList described;
    QStringList children;
    int depth = 0; // within the element, once found
    QString head;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && depth > 0) {
            if (++depth == 2)
                children.append(reader.qualifiedName().toString());
        } else if (reader.isStartElement() && reader.qualifiedName() == name) {
            depth = 1;
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString id = attributes.value(QStringLiteral("r:id")).toString();
            const QStringList ids =
                valuesOf(relationships, QStringLiteral("Relationship"), QStringLiteral("Id"));
            const qsizetype at = ids.indexOf(id);
            head =
                id.isEmpty() ? QStringLiteral("#") + attributes.value(QStringLiteral("w:anchor")).toString()
                : at < 0     ? QStringLiteral("(%1 sem relação)").arg(id)
                         : valuesOf(relationships, QStringLiteral("Relationship"), QStringLiteral("Target"))
                                   .at(at) +
                               u' ' +
                               valuesOf(relationships, QStringLiteral("Relationship"),
                                        QStringLiteral("TargetMode"))
                                   .at(at);
            const QString tooltip = attributes.value(QStringLiteral("w:tooltip")).toString();
            if (!tooltip.isEmpty())
                head += QStringLiteral(" \"") + tooltip + u'"';
        } else if (reader.isEndElement() && depth > 0 && --depth == 0) {
            described.append(head + QStringLiteral(": ") + children.join(u' '));
            children.clear();
        }
    }
    return described;
}

} // namespace

class TestDocumentFill : public QObject {
    Q_OBJECT

  private slots:
    void fieldNames_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::newRow("as titled") << "Nome"
                                   << "Nome";
        QTest::newRow("case") << "NÚMERO DO PROCESSO"
                              << "Número do Processo";
        QTest::newRow("blanks") << QStringLiteral(" nome\u00A0 (parte  contrária) ")
                                << "Nome (parte contrária)";
    }
    void fieldNames() {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QCOMPARE(DocumentFields::key(typed), DocumentFields::key(title));
        DocumentFields::Catalogue catalogue;
        catalogue.add({QStringLiteral("Outro"), {}, {}, {}});
        catalogue.add({title, {QStringLiteral("Título padrão")}, {}, {}});
        QCOMPARE(catalogue.indexOf(typed), 1);
        QCOMPARE(catalogue.indexOf(QStringLiteral("título PADRÃO")), 1);
        const DocumentFields::Values values = catalogue.values({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(*values.find(DocumentFields::key(typed)), QStringLiteral("b"));
        QCOMPARE(*values.find(DocumentFields::key(QStringLiteral("Título padrão"))), QStringLiteral("b"));
    }

    void dateInWords_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("words");
        QTest::newRow("december") << QDate(2026, 12, 11) << "11 de dezembro de 2026";
        QTest::newRow("first of the month") << QDate(2027, 1, 1) << "1º de janeiro de 2027";
        QTest::newRow("march") << QDate(2026, 3, 31) << "31 de março de 2026";
    }
    void dateInWords() {
        QFETCH(QDate, date);
        QFETCH(QString, words);
        QCOMPARE(DocumentFields::dateInWords(date), words);
        const QStringList office = DocumentFields::officeTexts(date, QStringLiteral("Campinas"));
        QCOMPARE(office, QStringList({date.toString(QStringLiteral("dd/MM/yyyy")), words,
                                      QStringLiteral("Campinas")}));
        QCOMPARE(DocumentFields::officeFields().size(), office.size());
    }

    void wordFieldSplitAcrossRuns() {
        QTemporaryDir dir;
        const DocumentTemplate procuracao(saved(dir, QStringLiteral("Procuração.docx"), splitWordTemplate()));
        QCOMPARE(procuracao.kind(), DocumentTemplate::Kind::Word);
        QCOMPARE(procuracao.fields(),
                 QStringList({"Nome", "CPF", "Endereço", "Anotações", "Vara", "Hoje por extenso"}));
        const QByteArray filled = procuracao.fill(valuesWithCourt());

        const QByteArray document = entryOf(filled, QStringLiteral("word/document.xml"));
        QCOMPARE(
            paragraphs(document),
            QStringList({QStringLiteral("Outorgante: ") + kName + ", CPF " + kCpf + ", à " + kStreet + ".",
                         QStringLiteral("Notas: ") + kExpectedNote, QStringLiteral("Vara: 2ª  Vara Cível")}));
        // The value takes the formatting of the run where the field's name starts.
        QCOMPARE(wordRunFormatting(document, kName), QStringList(QStringLiteral("w:b")));
        QVERIFY(document.contains("<w:proofErr w:type=\"spellStart\"/>"));
        QVERIFY(document.contains("<w:bookmarkStart w:id=\"0\" w:name=\"marca\"/>"));
        QCOMPARE(paragraphs(entryOf(filled, QStringLiteral("word/header1.xml"))),
                 QStringList(QStringLiteral("São Paulo, 11 de dezembro de 2026")));

        const ZipContainer in(splitWordTemplate(), QStringLiteral("modelo"));
        const ZipContainer out(filled, QStringLiteral("documento"));
        QCOMPARE(out.entries().size(), in.entries().size());
        for (qsizetype i = 0; i < in.entries().size(); ++i)
            QCOMPARE(out.entries()[i].name, in.entries()[i].name);
        QCOMPARE(entryOf(filled, QStringLiteral("word/_rels/document.xml.rels")),
                 entryOf(splitWordTemplate(), QStringLiteral("word/_rels/document.xml.rels")));
    }

    // A field runs across formatting only: a tab, a picture or a text box between its
    // halves makes it no field; the text box's own fields are its own.
    void fieldsStopAtWhatIsNotText_data() {
        QTest::addColumn<QByteArray>("paragraph");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("tab") << QByteArray("<w:p><w:r><w:t>{{No</w:t><w:tab/><w:t>me}}</w:t></"
                                           "w:r><w:r><w:t>{{CPF}}</w:t></w:r></w:p>")
                             << QStringList(QStringLiteral("CPF"));
        QTest::newRow("text box")
            << QByteArray(
                   "<w:p><w:r><w:t>{{No</w:t></w:r><w:r><w:pict><w:txbxContent><w:p><w:r><w:t>{{C</w:t>"
                   "</w:r><w:r><w:t>PF}}</w:t></w:r></w:p></w:txbxContent></w:pict></w:r>"
                   "<w:r><w:t>me}}</w:t></w:r></w:p>")
            << QStringList(QStringLiteral("CPF"));
        QTest::newRow("two paragraphs")
            << QByteArray("<w:p><w:r><w:t>{{No</w:t></w:r></w:p><w:p><w:r><w:t>me}}</w:t>"
                          "</w:r></w:p>")
            << QStringList();
    }
    void fieldsStopAtWhatIsNotText() {
        QFETCH(QByteArray, paragraph);
        QFETCH(QStringList, fields);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Modelo.docx"), wordDocument(paragraph, "")));
        QCOMPARE(modelo.fields(), fields);
        const QByteArray document = entryOf(modelo.fill(recordValues()), QStringLiteral("word/document.xml"));
        QCOMPARE(document.contains(kCpf.toUtf8()), !fields.isEmpty());
        QVERIFY(document.contains("<w:t>{{No</w:t>") && document.contains("<w:t>me}}</w:t>"));
    }

    void openDocumentSpans_data() {
        QTest::addColumn<bool>("mimeTypeFirst");
        QTest::newRow("as LibreOffice writes it") << true;
        QTest::newRow("mimetype out of place") << false;
    }
    void openDocumentSpans() {
        QFETCH(bool, mimeTypeFirst);
        QTemporaryDir dir;
        const QByteArray text = "<text:p>Outorgante: <text:span text:style-name=\"T1\">{{No</text:span>"
                                "<text:bookmark text:name=\"m\"/>me}}, CPF {{ cpf }}.</text:p>"
                                "<text:p>Notas: {{Anotações}}</text:p><text:p>{{Vara}}</text:p>";
        const DocumentTemplate carta(
            saved(dir, QStringLiteral("Carta.odt"), openDocument(text, mimeTypeFirst)));
        const QByteArray filled = carta.fill(valuesWithCourt());

        QCOMPARE(filled.mid(0, 4), QByteArray("PK\x03\x04"));
        QCOMPARE(filled[8], '\0');                                      // stored
        QCOMPARE(filled.mid(26, 4), QByteArray("\x08\x00\x00\x00", 4)); // name of 8, no extra field
        QCOMPARE(filled.mid(30, 8 + 39), QByteArray("mimetypeapplication/vnd.oasis.opendocument.text"));

        const QByteArray content = entryOf(filled, QStringLiteral("content.xml"));
        QCOMPARE(paragraphs(content),
                 QStringList({QStringLiteral("Outorgante: ") + kName + ", CPF " + kCpf + ".",
                              QStringLiteral("Notas: ") + kExpectedNote, QStringLiteral("2ª  Vara Cível")}));
        QVERIFY(openDocumentTextIsBold(content, kName));
        QCOMPARE(entryOf(filled, QStringLiteral("META-INF/manifest.xml")),
                 entryOf(openDocument(text), QStringLiteral("META-INF/manifest.xml")));
    }

    void htmlLetters_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-8 declared") << QByteArray("<meta charset=\"utf-8\">") << QByteArray() << "UTF-8";
        QTest::newRow("UTF-8 with a byte-order mark")
            << QByteArray() << QByteArray("\xEF\xBB\xBF") << "UTF-8";
        QTest::newRow("Windows-1252 undeclared") << QByteArray() << QByteArray() << "windows-1252";
        QTest::newRow("ISO-8859-1 declared")
            << QByteArray("<meta http-equiv=Content-Type content='text/html; charset=iso-8859-1'>")
            << QByteArray() << "windows-1252";
    }
    void htmlLetters() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, prefix);
        QFETCH(QString, encoding);
        QStringEncoder encoder(encoding == u"UTF-8" ? QStringConverter::Utf8 : QStringConverter::Latin1);
        const QString letter =
            QStringLiteral(
                "<html><head>%1<title>Carta</title><style>p { color: red } /* {{Nome}} */</style></head>"
                "<body><p class=\"a>b\">Prezado(a) <b>{{No</b><i>me}}</i>, ação &copy;</p>"
                "<p>{{Anotações}}</p><p>{{CPF}} &amp; {{Desconhecido}} {{Moeda}}</p></body></html>")
                .arg(QString::fromLatin1(head));
        const QByteArray bytes = prefix + QByteArray(encoder.encode(letter));
        QTemporaryDir dir;
        const DocumentTemplate carta(saved(dir, QStringLiteral("Carta.htm"), bytes));
        QCOMPARE(carta.kind(), DocumentTemplate::Kind::Html);
        QCOMPARE(carta.fields(), QStringList({"Nome", "Anotações", "CPF", "Desconhecido", "Moeda"}));
        DocumentFields::Values values = recordValues();
        values.set(QStringLiteral("Moeda"), QStringLiteral("€ ő"));
        QCOMPARE(carta.unknownFields(values), QStringList(QStringLiteral("Desconhecido")));
        const QByteArray filled = carta.fill(values);

        const QString expected =
            QStringLiteral(
                "<html><head>%1<title>Carta</title><style>p { color: red } /* {{Nome}} */</style></head>"
                "<body><p class=\"a>b\">Prezado(a) <b>José &amp; Conceição &lt;Ltda&gt; "
                "&quot;Sá&quot;</b><i></i>, "
                "ação &copy;</p><p>Primeira linha: ação<br>Segunda linha &lt; 3</p>"
                "<p>123.456.789-09 &amp; {{Desconhecido}} %2</p></body></html>")
                .arg(QString::fromLatin1(head));
        if (encoding == u"UTF-8") {
            QCOMPARE(filled, prefix + expected.arg(QStringLiteral("€ ő")).toUtf8());
        } else {
            QByteArray windows = expected.arg(QStringLiteral("\x80 &#337;")).toLatin1();
            QCOMPARE(filled, windows);
        }
    }

    void unknownFieldsLeftAsTyped() {
        QTemporaryDir dir;
        const QByteArray unknownSplit = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>{{Campo </w:t></w:r>"
                                        "<w:r><w:rPr><w:i/></w:rPr><w:t>Estranho}}</w:t></w:r></w:p>";
        const QByteArray body =
            "<w:p><w:r><w:t>{{Nome}} {{ nome }} {{Outro}}</w:t></w:r></w:p>" + unknownSplit;
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Modelo.docx"), wordDocument(body, "")));
        QCOMPARE(modelo.fields(), QStringList({"Nome", "Outro", "Campo Estranho"}));
        const DocumentFields::Values values = recordValues();
        QCOMPARE(modelo.unknownFields(values), QStringList({"Outro", "Campo Estranho"}));

        const QByteArray document = entryOf(modelo.fill(values), QStringLiteral("word/document.xml"));
        QCOMPARE(paragraphs(document), QStringList({kName + u' ' + kName + QStringLiteral(" {{Outro}}"),
                                                    QStringLiteral("{{Campo Estranho}}")}));
        QVERIFY(document.contains(unknownSplit));
        // Known at last, the same template fills it.
        DocumentFields::Values more = values;
        more.set(QStringLiteral("Campo Estranho"), QStringLiteral("conhecido"));
        more.set(QStringLiteral("Outro"), QString());
        QCOMPARE(paragraphs(entryOf(modelo.fill(more), QStringLiteral("word/document.xml"))),
                 QStringList({kName + u' ' + kName + u' ', QStringLiteral("conhecido")}));
    }

    // The value takes the formatting of the run where the name begins, whatever the braces'.
    void nameFormattingOverBraces() {
        QTemporaryDir dir;
        const QByteArray body =
            "<w:p><w:r><w:rPr><w:caps/></w:rPr><w:t xml:space=\"preserve\">{{ </w:t></w:r>"
            "<w:r><w:rPr><w:i/></w:rPr><w:t>Nome</w:t></w:r>"
            "<w:r><w:rPr><w:caps/></w:rPr><w:t xml:space=\"preserve\"> }}, CPF </w:t></w:r>"
            "<w:r><w:rPr><w:b/></w:rPr><w:t>{{</w:t></w:r><w:r><w:t>CPF}}</w:t></w:r></w:p>";
        const DocumentTemplate word(saved(dir, QStringLiteral("Modelo.docx"), wordDocument(body, "")));
        const QByteArray document = entryOf(word.fill(recordValues()), QStringLiteral("word/document.xml"));
        QCOMPARE(paragraphs(document), QStringList(kName + QStringLiteral(", CPF ") + kCpf));
        QCOMPARE(wordRunFormatting(document, kName), QStringList(QStringLiteral("w:i")));
        QCOMPARE(wordRunFormatting(document, kCpf), QStringList());

        const QByteArray text = "<text:p><text:span text:style-name=\"T1\">{{</text:span>Nome"
                                "<text:span text:style-name=\"T1\">}}</text:span> e "
                                "<text:span text:style-name=\"T1\">{{ CPF</text:span>}}</text:p>";
        const DocumentTemplate writer(saved(dir, QStringLiteral("Modelo.odt"), openDocument(text)));
        const QByteArray content = entryOf(writer.fill(recordValues()), QStringLiteral("content.xml"));
        QCOMPARE(paragraphs(content), QStringList(kName + QStringLiteral(" e ") + kCpf));
        QVERIFY(!openDocumentTextIsBold(content, kName));
        QVERIFY(openDocumentTextIsBold(content, kCpf));
    }

    // Braces that make no field are told, where they are and with the text around them; the
    // fields beside them are filled, and they stay as typed.
    void strayBraces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("problems");
        const auto paragraph = [](const QByteArray& text) {
            return wordDocument("<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>", "");
        };
        QTest::newRow("an opening without its closing")
            << "a.docx" << paragraph("Outorgante: {{Nome, CPF {{CPF}}.")
            << QStringList(QStringLiteral("\"{{\" sem \"}}\" no texto: Outorgante: {{Nome, CPF {{CPF}}."));
        QTest::newRow("a closing without its opening, in a header")
            << "a.docx" << wordDocument("", "<w:p><w:r><w:t>{Nome}} de tal, {{CPF}}</w:t></w:r></w:p>")
            << QStringList(QStringLiteral("\"}}\" sem \"{{\" num cabeçalho: {Nome}} de tal, {{CPF}}"));
        QTest::newRow("no name") << "a.docx" << paragraph("{{ }} e {{}}, CPF {{CPF}}")
                                 << QStringList(
                                        {QStringLiteral("\"{{ }}\" sem o nome de um campo no texto: {{ }} e "
                                                        "{{}}, CPF {{CPF}}"),
                                         QStringLiteral("\"{{ }}\" sem o nome de um campo no texto: {{ }} e "
                                                        "{{}}, CPF {{CPF}}")});
        QTest::newRow("a field cut by a tab")
            << "a.docx"
            << wordDocument("<w:p><w:r><w:t>{{No</w:t><w:tab/><w:t>me}} {{CPF}}</w:t></w:r></w:p>", "")
            << QStringList({QStringLiteral("\"{{\" sem \"}}\" no texto: {{No me}} {{CPF}}"),
                            QStringLiteral("\"}}\" sem \"{{\" no texto: {{No me}} {{CPF}}")});
        QTest::newRow("a brace too many")
            << "a.docx" << paragraph("{{{CPF}}}")
            << QStringList(QStringLiteral("\"{{\" sem \"}}\" no texto: {{{CPF}}}"));
        QTest::newRow("a long paragraph")
            << "a.docx"
            << paragraph("{{CPF}} Lorem ipsum dolor sit amet, consectetur adipiscing {{Nome elit, sed do "
                         "eiusmod tempor incididunt ut labore")
            << QStringList(QStringLiteral("\"{{\" sem \"}}\" no texto: …amet, consectetur adipiscing {{Nome "
                                          "elit, sed do eiusmod temp…"));
        QTest::newRow("a document's property")
            << "a.docx"
            << wordPackage("<w:p><w:r><w:t>{{CPF}}</w:t></w:r></w:p>", "",
                           {corePart(QStringLiteral("Procuração de {{Nome"))})
            << QStringList(
                   QStringLiteral("\"{{\" sem \"}}\" nas propriedades do documento: Procuração de {{Nome"));
        QTest::newRow("LibreOffice") << "a.odt" << openDocument("<text:p>{{CPF}} e Nome}}</text:p>")
                                     << QStringList(
                                            QStringLiteral("\"}}\" sem \"{{\" no texto: {{CPF}} e Nome}}"));
        QTest::newRow("a letter") << "a.htm" << QByteArray("<p>{{CPF}}</p><p><b>{{</b>Nome</p>")
                                  << QStringList(
                                         QStringLiteral("\"{{\" sem \"}}\" no texto: {{CPF}} {{Nome"));
    }
    void strayBraces() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, problems);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, name, bytes));
        QCOMPARE(modelo.problems(), problems);
        QCOMPARE(modelo.fields(), QStringList(QStringLiteral("CPF")));
        const QByteArray filled = modelo.fill(recordValues());
        const QByteArray text = modelo.kind() == DocumentTemplate::Kind::Html ? filled
                                : modelo.kind() == DocumentTemplate::Kind::Word
                                    ? entryOf(filled, QStringLiteral("word/document.xml")) +
                                          entryOf(filled, QStringLiteral("word/header1.xml"))
                                    : entryOf(filled, QStringLiteral("content.xml"));
        QVERIFY2(text.contains(kCpf.toUtf8()) && !text.contains("{{CPF}}"), text.constData());
    }

    // A field of the word processor whose result shows a field of the template is made plain
    // text: its program would compute it again and lose the value (or the field left as
    // typed). Fields that show none are kept.
    void wordProcessorFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("gone");
        QTest::addColumn<QStringList>("kept");
        const auto complexField = [](const QByteArray& instruction, const QByteArray& result,
                                     const QByteArray& begin = "<w:fldChar w:fldCharType=\"begin\"/>") {
            return "<w:r>" + begin + "</w:r><w:r><w:instrText xml:space=\"preserve\">" + instruction +
                   "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + result +
                   "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
        };
        const QByteArray date =
            complexField(" DATE \\@ \"d 'de' MMMM 'de' yyyy\" ",
                         "<w:r><w:rPr><w:b/></w:rPr><w:t>{{Hoje por extenso}}</w:t></w:r>",
                         "<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\"/>");
        QTest::newRow("a locked date")
            << "a.docx"
            << wordDocument("<w:p><w:r><w:t xml:space=\"preserve\">São Paulo, </w:t></w:r>" + date + "</w:p>",
                            "")
            << QStringList(QStringLiteral("São Paulo, 11 de dezembro de 2026"))
            << QStringList({"w:fldChar", "w:instrText", "DATE"}) << QStringList("<w:b/>");
        QTest::newRow("a simple field")
            << "a.docx"
            << wordDocument(
                   "<w:p><w:fldSimple w:instr=\" REF nome \\h \" w:fldLock=\"1\"><w:r><w:t>{{Nome}}</w:t>"
                   "</w:r></w:fldSimple><w:r><w:t xml:space=\"preserve\">, CPF {{CPF}}</w:t></w:r></w:p>",
                   "")
            << QStringList(kName + QStringLiteral(", CPF ") + kCpf) << QStringList({"w:fldSimple", "REF"})
            << QStringList();
        QTest::newRow("a field in another's result")
            << "a.docx"
            << wordDocument(
                   "<w:p>" +
                       complexField(" IF 1 = 1 \"sim\" ",
                                    complexField(" MERGEFIELD cpf ", "<w:r><w:t>{{CPF}}</w:t></w:r>")) +
                       "</w:p>",
                   "")
            << QStringList(kCpf) << QStringList({"w:fldChar", "MERGEFIELD", " IF "}) << QStringList();
        QTest::newRow("a field in another's instructions")
            << "a.docx"
            << wordDocument(
                   "<w:p>" +
                       complexField(" IF ", "<w:r><w:t>sim</w:t></w:r>")
                           .replace("<w:r><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>",
                                    "<w:r><w:instrText xml:space=\"preserve\"> IF </w:instrText></w:r>" +
                                        complexField(" MERGEFIELD x ", "<w:r><w:t>{{Nome}}</w:t></w:r>") +
                                        "<w:r><w:instrText xml:space=\"preserve\"> = \"a\" \"sim\" \"não\" "
                                        "</w:instrText></w:r>") +
                       "<w:r><w:t xml:space=\"preserve\"> {{CPF}}</w:t></w:r></w:p>",
                   "")
            << QStringList(QStringLiteral("{{Nome}}sim ") + kCpf) << QStringList()
            << QStringList({"MERGEFIELD", " IF ", "{{Nome}}"});
        QTest::newRow("a page number")
            << "a.docx"
            << wordDocument("<w:p><w:r><w:t xml:space=\"preserve\">{{CPF}}, página </w:t></w:r>" +
                                complexField(" PAGE ", "<w:r><w:t>1</w:t></w:r>") + "</w:p>",
                            "")
            << QStringList(kCpf + QStringLiteral(", página 1")) << QStringList() << QStringList({"PAGE"});
        QTest::newRow("an unknown field in a result")
            << "a.docx"
            << wordDocument("<w:p>" + complexField(" DATE ", "<w:r><w:t>{{Desconhecido}}</w:t></w:r>") +
                                "<w:r><w:t xml:space=\"preserve\"> {{CPF}}</w:t></w:r></w:p>",
                            "")
            << QStringList(QStringLiteral("{{Desconhecido}} ") + kCpf) << QStringList({"DATE", "w:fldChar"})
            << QStringList();
        QTest::newRow("LibreOffice's date")
            << "a.odt"
            << openDocument("<text:p>São Paulo, <text:span text:style-name=\"T1\"><text:date text:date-value="
                            "\"2020-01-01\">{{Hoje por extenso}}</text:date></text:span>, {{CPF}}</text:p>")
            << QStringList(QStringLiteral("São Paulo, 11 de dezembro de 2026, ") + kCpf)
            << QStringList("text:date") << QStringList("text:span");
        QTest::newRow("LibreOffice's title")
            << "a.odt"
            << openDocument("<text:p><text:title>{{ Nome }}</text:title> <text:page-number>1"
                            "</text:page-number></text:p>")
            << QStringList(kName + QStringLiteral(" ")) << QStringList("text:title")
            << QStringList("text:page-number");
    }
    void wordProcessorFields() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, gone);
        QFETCH(QStringList, kept);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, name, bytes));
        const QByteArray xml =
            entryOf(modelo.fill(recordValues()), modelo.kind() == DocumentTemplate::Kind::Word
                                                     ? QStringLiteral("word/document.xml")
                                                     : QStringLiteral("content.xml"));
        QCOMPARE(paragraphs(xml), texts);
        for (const QString& markup : gone)
            QVERIFY2(!xml.contains(markup.toUtf8()), qPrintable(markup));
        for (const QString& markup : kept)
            QVERIFY2(xml.contains(markup.toUtf8()), qPrintable(markup));
    }

    // The copies of a text Word keeps besides the body: the properties and the custom XML its
    // content controls are bound to (Word refreshes a control from them, and so does
    // LibreOffice). Each is filled as the body is; what holds no field stays byte for byte.
    void boundCopiesFilled() {
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Controles.docx"), boundControlsTemplate()));
        QCOMPARE(modelo.fields(), QStringList({"Nome", "CPF", "Anotações"}));
        QCOMPARE(modelo.problems(), QStringList());
        const QByteArray filled = modelo.fill(recordValues());
        QCOMPARE(paragraphs(entryOf(filled, QStringLiteral("word/document.xml"))),
                 QStringList({QStringLiteral("Título: ") + kName, QStringLiteral("Cliente: ") + kName}));
        const QByteArray core = entryOf(filled, QStringLiteral("docProps/core.xml"));
        QCOMPARE(valuesOf(core, QStringLiteral("dc:title")), QStringList(kName));
        QCOMPARE(valuesOf(core, QStringLiteral("dc:subject")),
                 QStringList(QStringLiteral("Procuração de ") + kName));
        QCOMPARE(valuesOf(core, QStringLiteral("cp:keywords")), QStringList(kCpf));
        QCOMPARE(valuesOf(core, QStringLiteral("dc:creator")), QStringList(QStringLiteral("Ana")));
        QCOMPARE(
            valuesOf(entryOf(filled, QStringLiteral("docProps/custom.xml")), QStringLiteral("vt:lpwstr")),
            QStringList({kName, kExpectedNote}));
        QCOMPARE(valuesOf(entryOf(filled, QStringLiteral("docProps/app.xml")), QStringLiteral("Company")),
                 QStringList(kName));
        const QByteArray item = entryOf(filled, QStringLiteral("customXml/item1.xml"));
        QCOMPARE(valuesOf(item, QStringLiteral("cliente")), QStringList(kName));
        QCOMPARE(valuesOf(item, QStringLiteral("cpf")), QStringList(kCpf));
        for (const QString& same :
             {QStringLiteral("[Content_Types].xml"), QStringLiteral("customXml/itemProps1.xml"),
              QStringLiteral("word/_rels/document.xml.rels")})
            QCOMPARE(entryOf(filled, same), entryOf(boundControlsTemplate(), same));
    }

    // Templates give documents: Word's templates, with macros or without, Word documents
    // (their macros left out: a .docx holds none), LibreOffice's a Writer document.
    void templatesGiveDocuments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray body = "<w:p><w:r><w:t>{{Nome}}</w:t></w:r></w:p>";
        QTest::newRow("Word template")
            << "Procuração.dotx"
            << wordPackage(body, "", {}, kWordSettings, kWordTypes + "template.main+xml");
        QTest::newRow("Word template renamed")
            << "Procuração.docx"
            << wordPackage(body, "", {}, kWordSettings, kWordTypes + "template.main+xml");
        QTest::newRow("Word template with macros") << "Procuração.dotm" << macroTemplate(body);
        QTest::newRow("LibreOffice template")
            << "Procuração.ott"
            << openDocument("<text:p>{{Nome}}</text:p>", true, kOdfSettings,
                            "application/vnd.oasis.opendocument.text-template");
    }
    void templatesGiveDocuments() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(DocumentTemplate::isTemplateName(name));
        QVERIFY(DocumentTemplate::nameFilters().contains(QStringLiteral("*.") + QFileInfo(name).suffix()));
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, name, bytes));
        QCOMPARE(modelo.leftOut().size(), name.endsWith(u'm') ? 1 : 0);
        const QByteArray filled = modelo.fill(recordValues());
        const ZipContainer zip(filled, name);
        QStringList names;
        for (const ZipContainer::Entry& entry : zip.entries())
            names.append(entry.name);
        if (modelo.kind() == DocumentTemplate::Kind::OpenDocument) {
            QCOMPARE(modelo.suffix(), QStringLiteral("odt"));
            QCOMPARE(filled.mid(30, 8 + 39), QByteArray("mimetypeapplication/vnd.oasis.opendocument.text"));
            QCOMPARE(entryOf(filled, QStringLiteral("mimetype")),
                     QByteArray("application/vnd.oasis.opendocument.text"));
            QCOMPARE(valuesOf(entryOf(filled, QStringLiteral("META-INF/manifest.xml")),
                              QStringLiteral("manifest:file-entry"), QStringLiteral("manifest:media-type"))
                         .first(),
                     QStringLiteral("application/vnd.oasis.opendocument.text"));
            QCOMPARE(paragraphs(entryOf(filled, QStringLiteral("content.xml"))), QStringList(kName));
            return;
        }
        QCOMPARE(modelo.suffix(), QStringLiteral("docx"));
        const QByteArray types = entryOf(filled, QStringLiteral("[Content_Types].xml"));
        QCOMPARE(valuesOf(types, QStringLiteral("Override"), QStringLiteral("ContentType")).first(),
                 QString::fromUtf8(kWordTypes + "document.main+xml"));
        QVERIFY2(!types.contains("vba") && !types.contains("macroEnabled"), types.constData());
        QVERIFY2(!entryOf(filled, QStringLiteral("word/_rels/document.xml.rels")).contains("vba"),
                 entryOf(filled, QStringLiteral("word/_rels/document.xml.rels")).constData());
        QStringList kept;
        const ZipContainer given(bytes, name);
        for (const ZipContainer::Entry& entry : given.entries())
            kept.append(entry.name);
        QCOMPARE(names, kept.filter(QRegularExpression(QStringLiteral("^(?!.*vba)"))));
        QCOMPARE(paragraphs(entryOf(filled, QStringLiteral("word/document.xml"))), QStringList(kName));
    }

    // A note's line break in a justified paragraph must not stretch the line before it: Word's
    // and LibreOffice's settings say that a line ending in a line break is not justified.
    void lineBreaksLeftUnjustified_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QStringList>("children");
        const QByteArray body =
            "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>{{Anotações}}</w:t></w:r></w:p>";
        const QString compat = QStringLiteral("w:compat");
        QTest::newRow("Word's settings")
            << "a.docx" << wordDocument(body, "") << "word/settings.xml" << compat
            << QStringList({"w:doNotExpandShiftReturn", "w:compatSetting"});
        QTest::newRow("Word's settings without compat")
            << "a.docx"
            << wordPackage(
                   body, "", {},
                   "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"708\"/><w:rsids><w:rsidRoot "
                   "w:val=\"00B1264E\"/></w:rsids><w14:docId xmlns:w14=\"http://schemas.microsoft.com/"
                   "office/word/2010/wordml\" w14:val=\"1A2B3C4D\"/>")
            << "word/settings.xml"
            << "w:settings"
            << QStringList({"w:zoom", "w:defaultTabStop", "w:compat", "w:rsids", "w14:docId"});
        QTest::newRow("Word's settings saying no")
            << "a.docx"
            << wordPackage(body, "", {},
                           "<w:compat><w:noLeading/><w:doNotExpandShiftReturn w:val=\"0\"/><w:compatSetting "
                           "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
                           "w:val=\"15\"/></w:compat>")
            << "word/settings.xml" << compat
            << QStringList({"w:noLeading", "w:doNotExpandShiftReturn", "w:compatSetting"});
        QTest::newRow("Word without settings")
            << "a.docx" << wordPackage(body, "", {}, QByteArray()) << "word/settings.xml" << compat
            << QStringList("w:doNotExpandShiftReturn");
        const QByteArray text = "<text:p text:style-name=\"Justificado\">{{Anotações}}</text:p>";
        const QString set = QStringLiteral("config:config-item-set");
        QTest::newRow("LibreOffice's settings")
            << "a.odt" << openDocument(text) << "settings.xml" << set
            << QStringList({"config:config-item", "config:config-item", "config:config-item"});
        QTest::newRow("LibreOffice's settings without it")
            << "a.odt"
            << openDocument(text, true,
                            "<config:config-item config:name=\"PrintReversed\" config:type=\"boolean\">false"
                            "</config:config-item>")
            << "settings.xml" << set << QStringList({"config:config-item", "config:config-item"});
        QTest::newRow("LibreOffice without settings")
            << "a.odt" << openDocument(text, true, QByteArray()) << "settings.xml"
            << "office:settings" << QStringList(set);
    }
    void lineBreaksLeftUnjustified() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, settings);
        QFETCH(QString, parent);
        QFETCH(QStringList, children);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, name, bytes));
        const QByteArray filled = modelo.fill(recordValues());
        const QByteArray xml = entryOf(filled, settings);
        QCOMPARE(childNames(xml, parent), children);
        if (modelo.kind() == DocumentTemplate::Kind::Word) {
            QCOMPARE(valuesOf(xml, QStringLiteral("w:doNotExpandShiftReturn"), QStringLiteral("w:val")),
                     QStringList(QString()));
            QVERIFY(valuesOf(entryOf(filled, QStringLiteral("[Content_Types].xml")),
                             QStringLiteral("Override"), QStringLiteral("PartName"))
                        .contains(QStringLiteral("/word/settings.xml")));
            QVERIFY(valuesOf(entryOf(filled, QStringLiteral("word/_rels/document.xml.rels")),
                             QStringLiteral("Relationship"), QStringLiteral("Target"))
                        .contains(QStringLiteral("settings.xml")));
        } else {
            const QStringList names =
                valuesOf(xml, QStringLiteral("config:config-item"), QStringLiteral("config:name"));
            const QStringList values = valuesOf(xml, QStringLiteral("config:config-item"));
            QCOMPARE(names.count(QStringLiteral("DoNotJustifyLinesWithManualBreak")), 1);
            QCOMPARE(values[names.indexOf(QStringLiteral("DoNotJustifyLinesWithManualBreak"))],
                     QStringLiteral("true"));
            QVERIFY(valuesOf(entryOf(filled, QStringLiteral("META-INF/manifest.xml")),
                             QStringLiteral("manifest:file-entry"), QStringLiteral("manifest:full-path"))
                        .contains(QStringLiteral("settings.xml")));
        }
        QCOMPARE(paragraphs(entryOf(filled, modelo.kind() == DocumentTemplate::Kind::Word
                                                ? QStringLiteral("word/document.xml")
                                                : QStringLiteral("content.xml"))),
                 QStringList(kExpectedNote));
        // A template without fields is copied as it was.
        const QByteArray plain = modelo.kind() == DocumentTemplate::Kind::Word
                                     ? wordDocument("<w:p><w:r><w:t>Sem campos</w:t></w:r></w:p>", "")
                                     : openDocument("<text:p>Sem campos</text:p>");
        const DocumentTemplate semCampos(
            saved(dir, QStringLiteral("Sem campos.") + QFileInfo(name).suffix(), plain));
        QCOMPARE(entryOf(semCampos.fill(recordValues()), settings), entryOf(plain, settings));
    }

    // Word reads the settings the document's relationships name. A glossary (the texts Word's
    // content controls show while empty) has settings of its own, of the same type, which stay
    // as they were wherever the container keeps them.
    void settingsTheDocumentNames_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("named");
        const QByteArray body = "<w:p>" + placeholderControl("Clique ou toque aqui para inserir o texto.") +
                                "</w:p>" + kJustifiedNote;
        const QList<WordPart> glossary = glossaryParts("Clique ou toque aqui para inserir o texto.");
        const QByteArray settingsType = kWordTypes + "settings+xml";
        QTest::newRow("a glossary's after the document's")
            << wordPackage(body, "", glossary) << "word/settings.xml" << QStringList("settings.xml");
        QTest::newRow("of another name")
            << wordPackage(body, "",
                           QList<WordPart>{{"word/configuracoes.xml", settingsType,
                                            kOfficeRelationships + "settings", false,
                                            kXmlDeclaration + "<w:settings " + kWordNamespaces + ">" +
                                                kWordSettings + "</w:settings>"}} +
                               glossary,
                           QByteArray())
            << "word/configuracoes.xml" << QStringList("configuracoes.xml");
        QTest::newRow("none but a glossary's") << wordPackage(body, "", glossary, QByteArray())
                                               << "word/settings.xml" << QStringList("settings.xml");
    }
    void settingsTheDocumentNames() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, settings);
        QFETCH(QStringList, named);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Controles.docx"), bytes));
        const QByteArray filled = modelo.fill(recordValues());
        QCOMPARE(valuesOf(entryOf(filled, settings), QStringLiteral("w:doNotExpandShiftReturn"),
                          QStringLiteral("w:val")),
                 QStringList(QString()));
        const QString glossary = QStringLiteral("word/glossary/settings.xml");
        QCOMPARE(entryOf(filled, glossary), entryOf(bytes, glossary));
        QStringList targets;
        const QByteArray relationships = entryOf(filled, QStringLiteral("word/_rels/document.xml.rels"));
        const QStringList types =
            valuesOf(relationships, QStringLiteral("Relationship"), QStringLiteral("Type"));
        for (qsizetype i = 0; i < types.size(); ++i) {
            if (types[i].endsWith(QStringLiteral("/settings")))
                targets.append(
                    valuesOf(relationships, QStringLiteral("Relationship"), QStringLiteral("Target")).at(i));
        }
        QCOMPARE(targets, named);
        const QStringList overrides = valuesOf(entryOf(filled, QStringLiteral("[Content_Types].xml")),
                                               QStringLiteral("Override"), QStringLiteral("PartName"));
        QCOMPARE(overrides.count(u'/' + settings), 1);
        QCOMPARE(paragraphs(entryOf(filled, QStringLiteral("word/document.xml"))),
                 QStringList({QStringLiteral("Clique ou toque aqui para inserir o texto."), kExpectedNote}));
    }

    // The text of charts (titles, series, categories, data labels, axes, a text box drawn on
    // one) and diagrams (the data of a SmartArt and the drawing Word keeps of it) is filled as
    // the document's:
    // a field split across runs, a note's line break a break of DrawingML's (<a:br/>), a
    // chart's values as they are. The workbook a chart keeps its data in cannot be filled:
    // its fields are named before anything is written.
    void fieldsInChartsAndDiagrams_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("texts");  // each part's paragraphs, apart by "|"
        QTest::addColumn<QStringList>("values"); // a chart's values
        QTest::addColumn<QStringList>("unfilled");
        const QByteArray chart =
            chartXml(drawingRun("Before {{No") + drawingRun("me}} After", "lang=\"pt-BR\" b=\"1\""),
                     "{{CPF}}", "{{Nome}}", drawingRun("{{Anotações}}"), drawingRun("Vara: {{Vara}}"));
        const QString workbook = QStringLiteral(
            " num objeto incorporado (word/embeddings/Microsoft_Excel_Worksheet.xlsx: xl/sharedStrings.xml)");
        QTest::newRow("a chart")
            << wordPackage(
                   "<w:p><w:r><w:t>Gráfico</w:t></w:r></w:p>" + chartInText(), "",
                   chartParts(chart, chartWorkbook({"{{CPF}}", "{{Nome}}", "Outros"}), "Cliente: {{Nome}}"))
            << QStringList({"Nome", "CPF", "Anotações", "Vara"})
            << QStringList({"word/charts/chart1.xml", "word/drawings/drawing1.xml"})
            << QStringList({QStringLiteral("Before %1 After|%2|Vara: {{Vara}}").arg(kName, kExpectedNote),
                            QStringLiteral("Cliente: ") + kName})
            << QStringList(
                   {kCpf, kName, QStringLiteral("Outros"), QStringLiteral("4.3"), QStringLiteral("2.5")})
            << QStringList({QStringLiteral("{{CPF}}") + workbook, QStringLiteral("{{Nome}}") + workbook});
        QTest::newRow("a diagram")
            << wordPackage("<w:p><w:r><w:t>Diagrama</w:t></w:r></w:p>" + diagramInText(), "",
                           diagramParts({"Cliente: {{Nome}}", "CPF {{CPF}}", "{{Anotações}}"}))
            << QStringList({"Nome", "CPF", "Anotações"})
            << QStringList({"word/diagrams/data1.xml", "word/diagrams/drawing1.xml"})
            << QStringList({QStringLiteral("|Cliente: %1|CPF %2|%3").arg(kName, kCpf, kExpectedNote),
                            QStringLiteral("Cliente: %1|CPF %2|%3").arg(kName, kCpf, kExpectedNote)})
            << QStringList() << QStringList();
    }
    void fieldsInChartsAndDiagrams() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, parts);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, values);
        QFETCH(QStringList, unfilled);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Desenhos.docx"), bytes));
        QCOMPARE(modelo.fields(), fields);
        QCOMPARE(modelo.unfilled(), unfilled);
        QCOMPARE(modelo.problems(), QStringList());
        const QByteArray filled = modelo.fill(recordValues());
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QByteArray xml = entryOf(filled, parts[i]);
            QCOMPARE(paragraphs(xml).join(u'|'), texts[i]);
            QVERIFY2(!xml.contains("{{Nome}}") && !xml.contains("{{CPF}}"), xml.constData());
            // The run a line break begins has the properties of the run it breaks.
            QCOMPARE(valuesOf(xml, QStringLiteral("a:rPr"), QStringLiteral("lang")).size(),
                     valuesOf(xml, QStringLiteral("a:r")).size());
        }
        QCOMPARE(valuesOf(entryOf(filled, parts.first()), QStringLiteral("c:v")), values);
        // The rest of the container as it was.
        const ZipContainer given(bytes, QStringLiteral("Desenhos.docx"));
        for (const ZipContainer::Entry& entry : given.entries()) {
            if (!parts.contains(entry.name) && entry.name != u"word/settings.xml")
                QVERIFY2(entryOf(filled, entry.name) == entryOf(bytes, entry.name), qPrintable(entry.name));
        }
    }

    // A field of the template in a part that cannot be filled is named with its part before
    // anything is written, and stays as typed: the texts Word's content controls show while
    // empty, a document embedded whole; one that cannot be read is said so.
    void unfilledPartsNamed() {
        QTemporaryDir dir;
        const QByteArray bytes = wordPackage(
            "<w:p><w:r><w:t xml:space=\"preserve\">Cliente: </w:t></w:r>" + placeholderControl("{{Nome}}") +
                "</w:p>",
            "",
            glossaryParts("{{Nome}}") +
                QList<WordPart>{{"word/embeddings/Documento.docx",
                                 "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                                 "", false, wordDocument("<w:p><w:r><w:t>{{CPF}}</w:t></w:r></w:p>", ""),
                                 true},
                                {"word/embeddings/Planilha.xlsx",
                                 "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "",
                                 false, "não sou um zip", true}});
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Controles.docx"), bytes));
        QCOMPARE(modelo.fields(), QStringList("Nome"));
        const QStringList unfilled = modelo.unfilled();
        QCOMPARE(unfilled.size(), 3);
        QCOMPARE(unfilled[0],
                 QStringLiteral("{{Nome}} nos textos que os controles de conteúdo mostram vazios "
                                "(word/glossary/document.xml)"));
        QCOMPARE(unfilled[1],
                 QStringLiteral("{{CPF}} num objeto incorporado (word/embeddings/Documento.docx: "
                                "word/document.xml)"));
        QVERIFY2(
            unfilled[2].startsWith(QStringLiteral("O objeto incorporado word/embeddings/Planilha.xlsx não "
                                                  "pôde ser lido para procurar campos: ")),
            qPrintable(unfilled[2]));
        const QByteArray filled = modelo.fill(recordValues());
        QCOMPARE(paragraphs(entryOf(filled, QStringLiteral("word/document.xml"))),
                 QStringList(QStringLiteral("Cliente: ") + kName));
        for (const QString& same :
             {QStringLiteral("word/glossary/document.xml"), QStringLiteral("word/embeddings/Documento.docx")})
            QCOMPARE(entryOf(filled, same), entryOf(bytes, same));
    }

    // A HYPERLINK field whose result shows a field of the template becomes a hyperlink to where
    // it led (a new relationship of its part to the address, or its bookmark): in a paragraph,
    // in each of the paragraphs it spans, in a header. Its marks and instructions go, and with
    // them the tracked insertions that held nothing else.
    void hyperlinkFieldsKeepTheirLinks_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QStringList>("insertions");
        const QByteArray address = "\"https://www.exemplo.com.br/clientes?id=7&amp;aba=ficha\" \\o \"Ficha\"";
        const QString external =
            QStringLiteral("https://www.exemplo.com.br/clientes?id=7&aba=ficha External \"Ficha\"");
        const QByteArray name = hyperlinkRun("{{Nome}}");
        const QByteArray before = "<w:r><w:t xml:space=\"preserve\">Cliente: </w:t></w:r>";
        const QByteArray after = "<w:r><w:t xml:space=\"preserve\">, CPF {{CPF}}</w:t></w:r>";
        const QString text = QStringLiteral("Cliente: %1, CPF %2").arg(kName, kCpf);
        QTest::newRow("a link") << wordDocument("<w:p>" + before + hyperlinkField(address, name) + after +
                                                    "</w:p>",
                                                "")
                                << "word/document.xml" << QStringList(text)
                                << QStringList(external + QStringLiteral(": w:r")) << QStringList();
        QTest::newRow("to a bookmark, a simple field")
            << wordDocument("<w:p>" + before +
                                "<w:fldSimple w:instr=\" HYPERLINK \\l &quot;assinatura&quot; \">" + name +
                                "</w:fldSimple>" + after + "</w:p>",
                            "")
            << "word/document.xml" << QStringList(text) << QStringList(QStringLiteral("#assinatura: w:r"))
            << QStringList();
        QTest::newRow("tracked, each run inserted")
            << wordDocument("<w:p>" + before + hyperlinkField(address, name, "Ana") + after + "</w:p>", "")
            << "word/document.xml" << QStringList(text) << QStringList(external + QStringLiteral(": w:ins"))
            << QStringList("w:r");
        QTest::newRow("tracked, inserted whole")
            << wordDocument("<w:p>" + before +
                                "<w:ins w:id=\"3\" w:author=\"Ana\" w:date=\"2026-03-02T10:15:00Z\">" +
                                hyperlinkField(address, name) + "</w:ins>" + after + "</w:p>",
                            "")
            << "word/document.xml" << QStringList(text) << QStringList(external + QStringLiteral(": w:ins"))
            << QStringList("w:r");
        QTest::newRow("across paragraphs")
            << wordDocument("<w:p>" + before +
                                hyperlinkField(address, name + "</w:p><w:p>" + hyperlinkRun("CPF {{CPF}}")) +
                                "</w:p>",
                            "")
            << "word/document.xml"
            << QStringList({QStringLiteral("Cliente: ") + kName, QStringLiteral("CPF ") + kCpf})
            << QStringList({external + QStringLiteral(": w:r"), external + QStringLiteral(": w:r")})
            << QStringList();
        QTest::newRow("in a header") << wordDocument("<w:p/>", "<w:p>" + before +
                                                                   hyperlinkField(address, name) + after +
                                                                   "</w:p>")
                                     << "word/header1.xml" << QStringList(text)
                                     << QStringList(external + QStringLiteral(": w:r")) << QStringList();
        QTest::newRow("a date, tracked")
            << wordDocument(
                   "<w:p>" + before +
                       hyperlinkField("x", name, "Ana").replace(" HYPERLINK x ", " DATE \\@ \"d/M/yyyy\" ") +
                       after + "</w:p>",
                   "")
            << "word/document.xml" << QStringList(text) << QStringList() << QStringList("w:r");
    }
    void hyperlinkFieldsKeepTheirLinks() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, part);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, links);
        QFETCH(QStringList, insertions);
        QTemporaryDir dir;
        const DocumentTemplate modelo(saved(dir, QStringLiteral("Links.docx"), bytes));
        const QByteArray filled = modelo.fill(recordValues());
        const QByteArray xml = entryOf(filled, part);
        const QString relationships = QFileInfo(part).path() + QStringLiteral("/_rels/") +
                                      QFileInfo(part).fileName() + QStringLiteral(".rels");
        QCOMPARE(paragraphs(xml), texts);
        QCOMPARE(described(xml, QStringLiteral("w:hyperlink"), entryOf(filled, relationships)), links);
        QCOMPARE(described(xml, QStringLiteral("w:ins"))
                     .replaceInStrings(QRegularExpression(QStringLiteral("^.*: ")), QString()),
                 insertions);
        for (const char* gone :
             {"w:fldChar", "w:instrText", "w:fldSimple", "HYPERLINK", "<w:r/>", "<w:r></w:r>"})
            QVERIFY2(!xml.contains(gone), xml.constData());
        // Each address once among the part's relationships, which keep what they had.
        const QByteArray given = entryOf(bytes, relationships);
        const QStringList targets = valuesOf(entryOf(filled, relationships), QStringLiteral("Relationship"),
                                             QStringLiteral("Target"));
        QCOMPARE(targets.mid(0, valuesOf(given, QStringLiteral("Relationship")).size()),
                 valuesOf(given, QStringLiteral("Relationship"), QStringLiteral("Target")));
        QCOMPARE(QSet<QString>(targets.begin(), targets.end()).size(), targets.size());
    }

    // Where a HYPERLINK field's code says it leads, read as Word reads the code.
    void hyperlinkCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("link"); // address, bookmark, tooltip, frame; none when empty
        QTest::newRow("as Word writes it")
            << " HYPERLINK \"https://www.exemplo.com.br/a b\" \\o \"Ficha do cliente\" "
            << QStringList({"https://www.exemplo.com.br/a b", "", "Ficha do cliente", ""});
        QTest::newRow("a bookmark, a new window, a format")
            << "hyperlink \\l \"assinatura\" \\n \\* MERGEFORMAT"
            << QStringList({"", "assinatura", "", "_blank"});
        QTest::newRow("unquoted, a frame") << "HYPERLINK mailto:ana@exemplo.com.br \\t _top"
                                           << QStringList({"mailto:ana@exemplo.com.br", "", "", "_top"});
        QTest::newRow("backslashes and quotes in quotes")
            << "HYPERLINK \"C:\\\\Modelos\\\\a \\\"b\\\".docx\" \\l \"x\""
            << QStringList({"C:\\Modelos\\a \"b\".docx", "x", "", ""});
        QTest::newRow("an address cut short")
            << "HYPERLINK \"https://exemplo" << QStringList({"https://exemplo", "", "", ""});
        QTest::newRow("leading nowhere") << "HYPERLINK \\o \"dica\"" << QStringList();
        QTest::newRow("another field") << " DATE \\@ \"d/M/yyyy\" " << QStringList();
        QTest::newRow("the name quoted") << "\"HYPERLINK\" \"https://exemplo\"" << QStringList();
        QTest::newRow("nothing") << "" << QStringList();
    }
    void hyperlinkCodes() {
        QFETCH(QString, code);
        QFETCH(QStringList, link);
        const auto read = FieldInstruction::hyperlink(code);
        QCOMPARE(read.has_value(), !link.isEmpty());
        if (read)
            QCOMPARE(QStringList({read->address, read->anchor, read->tooltip, read->frame}), link);
    }

    void hostileTemplates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray document = splitWordTemplate();
        const auto withEntry = [](const TestZip::Entry& entry) {
            return TestZip::zip({{"[Content_Types].xml", "<Types/>"}, entry});
        };
        const QByteArray zeros(24 << 20, '\0');
        QTest::newRow("not a zip") << "a.docx" << QByteArray("não sou um zip")
                                   << "não é um arquivo compactado";
        QTest::newRow("cut short") << "a.docx" << document.left(document.size() / 2) << "não pode ser usado";
        QTest::newRow("path traversal")
            << "a.docx" << withEntry({"../../etc/cron.d/x", "x"}) << "aponta para fora";
        QTest::newRow("absolute path") << "a.docx" << withEntry({"/etc/passwd", "x"}) << "aponta para fora";
        QTest::newRow("backslashes") << "a.docx" << withEntry({"word\\..\\..\\x", "x"}) << "aponta para fora";
        QTest::newRow("a name twice")
            << "a.odt"
            << TestZip::zip({{"mimetype", "x", false}, {"content.xml", "<a/>"}, {"Content.xml", "<b/>"}})
            << "aparece duas vezes";
        QTest::newRow("zip bomb") << "a.docx" << withEntry({"word/document.xml", zeros})
                                  << "se expande a 24 MB";
        QTest::newRow("entry larger than it says")
            << "a.docx" << withEntry({"word/document.xml", zeros.left(4 << 20), true, 1000})
            << "além do tamanho";
        QTest::newRow("huge entry") << "a.docx" << withEntry({"word/media/x.png", "x", true, 0xF0000000u})
                                    << "se expande a 3840 MB";
        QList<TestZip::Entry> many;
        for (int i = 0; i <= ZipContainer::kMaxEntries; ++i)
            many.append({"p" + QByteArray::number(i), "", false});
        QTest::newRow("too many entries") << "a.docx" << TestZip::zip(many) << "tem 5001 partes";
        QTest::newRow("encrypted") << "a.docx" << withEntry({"word/document.xml", "x", false, {}, true})
                                   << "protegida por senha";
        QTest::newRow("malformed XML") << "a.docx" << wordDocument("<w:p><w:r><w:t>{{Nome}}</w:r></w:p>", "")
                                       << "o XML não é válido (linha";
        const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                  "<w:document " +
                                  kWordNamespaces +
                                  "><w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p>"
                                  "</w:body></w:document>";
        QTest::newRow("entities declared")
            << "a.docx"
            << TestZip::zip(
                   {{"[Content_Types].xml",
                     "<Types><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                     "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
                    {"word/document.xml", laughs}})
            << "DTD";
        QTest::newRow("Word without its parts")
            << "a.docx" << withEntry({"word/document.xml", "<a/>"}) << "não é um documento do Word";
        QTest::newRow("Writer without mimetype") << "a.odt" << TestZip::zip({{"content.xml", "<a/>"}})
                                                 << "não é um documento do LibreOffice Writer";
        QByteArray fields;
        for (int i = 0; i <= FieldScanner::kMaxMatches; ++i)
            fields += "{{A}}";
        QTest::newRow("too many fields")
            << "a.docx" << wordDocument("<w:p><w:r><w:t>" + fields + "</w:t></w:r></w:p>", "")
            << "tem mais de 10000 campos";
        QTest::newRow("another kind") << "a.pdf" << QByteArray("%PDF-1.4") << "não é de um tipo";
        QTest::newRow("another encoding")
            << "a.htm" << QByteArray("<meta charset=\"koi8-r\">{{Nome}}") << "declara uma codificação";
    }
    void hostileTemplates() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString message0 = errorOpening(saved(dir, name, bytes));
        QVERIFY2(message0.contains(message), qPrintable(message0));
        QVERIFY(message0.contains(name));
    }

    void templatesTooLarge_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("document") << "a.docx" << DocumentTemplate::kMaxFileBytes + 1 << "tem 64 MB";
        QTest::newRow("letter") << "a.htm" << DocumentTemplate::kMaxTextBytes + 1 << "tem 32 MB de texto";
    }
    void templatesTooLarge() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size)); // sparse: no disk used
        file.close();
        const QString error = errorOpening(file.fileName());
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // A template that names a long field very many times would make a document of gigabytes.
    void filledDocumentTooLarge() {
        QTemporaryDir dir;
        QByteArray many;
        for (int i = 0; i < 9000; ++i)
            many += "<p>{{Anotações}}</p>";
        const DocumentTemplate carta(saved(dir, QStringLiteral("Carta.htm"), many));
        DocumentFields::Values values;
        values.set(QStringLiteral("Anotações"), QString(32 * 1024, u'a'));
        try {
            carta.fill(values);
            QFAIL("filled a document of 288 MB");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("passaria de 256 MB")),
                     qPrintable(error.message()));
        }
    }

    void outputNames_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Procuração"
                               << "Maria da Silva"
                               << "Procuração - Maria da Silva.docx";
        QTest::newRow("characters no file name holds")
            << "Contrato: honorários"
            << "Ana/Beto \"Zé\" <ME> | a*b?"
            << "Contrato- honorários - Ana-Beto -Zé- -ME- - a-b-.docx";
        QTest::newRow("dots and blanks at the ends") << "Procuração"
                                                     << " ..Maria\tda\nSilva.. "
                                                     << "Procuração - Maria da Silva.docx";
        QTest::newRow("no name") << "Procuração"
                                 << "  "
                                 << "Procuração - sem nome.docx";
        QTest::newRow("very long") << "Procuração" << QString(300, u'ã')
                                   << QStringLiteral("Procuração - ") + QString(60, u'ã') +
                                          QStringLiteral(".docx");
    }
    void outputNames() {
        QFETCH(QString, title);
        QFETCH(QString, record);
        QFETCH(QString, name);
        QCOMPARE(OutputFiles::documentName(title, record, QStringLiteral("docx")), name);
    }

    void writingNeverReplaces() {
        QTemporaryDir dir;
        const QString name = QStringLiteral("Procuração - Maria da Silva.docx");
        QStringList written;
        for (const QByteArray& bytes : {QByteArray("um"), QByteArray("dois"), QByteArray("três")})
            written.append(QFileInfo(OutputFiles::writeNew(dir.path(), name, bytes)).fileName());
        QCOMPARE(written, QStringList({name, "Procuração - Maria da Silva (2).docx",
                                       "Procuração - Maria da Silva (3).docx"}));
        QCOMPARE(bytesOf(dir.filePath(name)), QByteArray("um"));
        QCOMPARE(bytesOf(dir.filePath(written[2])), QByteArray("três"));
        const QString copy = OutputFiles::copyNew(dir.path(), name, dir.filePath(written[1]));
        QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("Procuração - Maria da Silva (4).docx"));
        QCOMPARE(bytesOf(copy), QByteArray("dois"));
        // A batch's document, made durable with the others at the end, is as readable by the
        // office as any other.
        const QString later = OutputFiles::writeNew(dir.path(), name, "seis", OutputFiles::Sync::Later);
        OutputFiles::syncWritten(dir.path());
        QCOMPARE(QFileInfo(later).fileName(), QStringLiteral("Procuração - Maria da Silva (5).docx"));
        QCOMPARE(bytesOf(later), QByteArray("seis"));
        QCOMPARE(QFileInfo(later).permissions(), QFileInfo(copy).permissions());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 5); // nothing half-written left

        ReadOnlyPath locked(dir.path());
        if (!locked.ok())
            QSKIP("the folder cannot be made read-only here");
        try {
            OutputFiles::writeNew(dir.path(), name, "cinco");
            QFAIL("a document was written into a read-only folder");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("não pôde ser criado")),
                     qPrintable(error.message()));
        }
        try {
            OutputFiles::writeNew(dir.path(), name, "sete", OutputFiles::Sync::Later);
            QFAIL("a document was written into a read-only folder");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("não pôde ser criado")),
                     qPrintable(error.message()));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }

    // Without LibreOffice Writer on the PATH (or with LibreOffice but not its Writer), and
    // without qpdf, the window is told why and what to install, and nothing is written.
    void pdfToolsAbsent() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bin")));
        const QString bin = dir.filePath(QStringLiteral("bin"));
        writeFile(bin + QStringLiteral("/soffice"), "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(bin + QStringLiteral("/soffice"), QFile::ReadOwner | QFile::ExeOwner);
        writeFile(bin + QStringLiteral("/soffice.bin"), ""); // LibreOffice's layout, without libswlo.so
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("PATH", path); });

        QVERIFY(!PdfConverter::isInstalled());
        QVERIFY(PdfConverter::notInstalledText().contains(QStringLiteral("libreoffice-writer-nogui")));
        QVERIFY(!PdfJoiner::isInstalled());
        QVERIFY(PdfJoiner::notInstalledText().contains(QStringLiteral("qpdf")));
        const QString document = OutputFiles::writeNew(dir.path(), QStringLiteral("Carta.htm"), "<p>oi</p>");
        PdfConverter converter;
        try {
            converter.convert({document}, dir.path());
            QFAIL("converted without LibreOffice");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), PdfConverter::notInstalledText());
        }
        try {
            PdfJoiner::join({document}, dir.path(), QStringLiteral("Todos.pdf"));
            QFAIL("joined without qpdf");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), PdfJoiner::notInstalledText());
        }
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDocumentFill)
#include "tst_documentfill.moc"
