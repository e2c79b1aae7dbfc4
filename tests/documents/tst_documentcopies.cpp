// Every copy of a field's text that Word and LibreOffice keep, in templates as offices have
// them: made by LibreOffice Writer from a flat document written here (a .ott and a .dotx
// whose title, subject, keywords and own property name fields, whose braces are formatted
// apart from the name, with a stray brace, a two-line note in a justified paragraph and
// LibreOffice's title field), and written as Word writes them where LibreOffice cannot
// (content controls bound to the title and to a custom XML part, a locked DATE field and a
// REF showing fields, a .dotm with macros, a glossary with settings of its own, a chart and a
// diagram (SmartArt) naming fields, HYPERLINK fields showing fields). Each is filled, read back
// with python-docx or odfpy, and through LibreOffice's PDF with pdftotext and pdfinfo: no known
// field is left in any part of any document that can be filled (the others are named), each
// document opens, and its links lead where the template's did. LibreOffice starts three times:
// for the .ott, for the .dotx and for the PDFs.

#include "documentfixtures.h"
#include "files.h"
#include "pdftools.h"

#include "documents/documenttemplate.h"
#include "documents/outputfiles.h"
#include "documents/pdfconverter.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace DocumentFixtures;

namespace {

const QByteArray kFlatTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:meta>
  <dc:title>{{ Nome }}</dc:title>
  <dc:subject>Substabelecimento de {{Nome}}</dc:subject>
  <meta:keyword>{{CPF}}</meta:keyword>
  <meta:user-defined meta:name="Cliente">{{Nome}}</meta:user-defined>
 </office:meta>
 <office:automatic-styles>
  <style:style style:name="Justificado" style:family="paragraph"><style:paragraph-properties fo:text-align="justify"/></style:style>
  <style:style style:name="Chaves" style:family="text"><style:text-properties fo:text-transform="uppercase" fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p>Outorgante: <text:span text:style-name="Chaves">{{ </text:span>Nome<text:span text:style-name="Chaves"> }}</text:span>, CPF {{CPF}}.</text:p>
  <text:p text:style-name="Justificado">Notas do processo, escritas num parágrafo justificado que ocupa mais de uma linha, antes da nota do cliente, que tem duas linhas: {{Anotações}}</text:p>
  <text:p>Título: <text:title>{{ Nome }}</text:title></text:p>
  <text:p>Falta uma chave em {{Nome}, CPF {{CPF}}.</text:p>
 </office:text></office:body>
</office:document>
)";

// A date and a reference as Word writes them: a locked DATE whose result names a field, and a
// REF to a bookmarked field.
const QByteArray kWordFields =
    "<w:p><w:r><w:t xml:space=\"preserve\">São Paulo, </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\" "
    "w:fldLock=\"1\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DATE \\@ \"d' de 'MMMM' de 'yyyy\" "
    "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>{{Hoje por "
    "extenso}}</w:t>"
    "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Outorgante: </w:t></w:r><w:bookmarkStart w:id=\"0\" "
    "w:name=\"outorgante\"/><w:r><w:t>{{Nome}}</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Assina: </w:t></w:r><w:r><w:fldChar "
    "w:fldCharType=\"begin\"/></w:r>"
    "<w:r><w:instrText xml:space=\"preserve\"> REF outorgante \\h </w:instrText></w:r><w:r><w:fldChar "
    "w:fldCharType=\"separate\"/></w:r><w:r><w:t>{{Nome}}</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>"
    "</w:r></w:p>";

// The text Word's content controls show while empty, kept in the glossary.
const QByteArray kPlaceholder = "Clique ou toque aqui para inserir o texto.";
const QString kAddress = QStringLiteral("https://www.exemplo.com.br/clientes?id=7&aba=ficha");

// A document whose content control has its placeholder in a glossary with settings of its
// own, and a two-line note opening a justified paragraph (its first line, short, would be
// stretched to the margin).
QByteArray glossaryTemplate() {
    return wordPackage(
        "<w:p><w:r><w:t xml:space=\"preserve\">Título: </w:t></w:r>" + placeholderControl(kPlaceholder) +
            "</w:p><w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Notas: "
            "{{Anotações}}, escritas num parágrafo justificado que ocupa mais de uma linha depois da nota do "
            "cliente, que tem duas linhas.</w:t></w:r></w:p><w:p><w:r><w:t>Outorgante: {{Nome}}, CPF "
            "{{CPF}}.</w:t></w:r></w:p>",
        "", glossaryParts(kPlaceholder));
}

// A chart whose title, series and category name fields, and a diagram (SmartArt) whose boxes do.
QByteArray drawingsTemplate() {
    const QByteArray chart = chartXml(drawingRun("Honorários de {{Nome}}"), "{{CPF}}", "{{Nome}}",
                                      drawingRun("Parcela"), drawingRun("Mês"));
    return wordPackage("<w:p><w:r><w:t>Outorgante: {{Nome}}, CPF {{CPF}}.</w:t></w:r></w:p>" + chartInText() +
                           diagramInText(),
                       "",
                       chartParts(chart, chartWorkbook({"{{CPF}}", "{{Nome}}", "Outros"})) +
                           diagramParts({"Cliente: {{Nome}}", "CPF {{CPF}}"}));
}

// A HYPERLINK field to a web address typed with changes tracked, and one to a bookmark, with
// Word's styles (LibreOffice's PDF of a document without them has no links).
QByteArray linksTemplate() {
    return wordPackage("<w:p><w:r><w:t xml:space=\"preserve\">Site: </w:t></w:r>" +
                           hyperlinkField("\"" + kAddress.toUtf8().replace("&", "&amp;") + "\"",
                                          hyperlinkRun("{{Nome}}"), "Ana") +
                           "</w:p><w:p><w:fldSimple w:instr=\" HYPERLINK \\l &quot;assinatura&quot; \">" +
                           hyperlinkRun("Assinatura de {{Nome}}") +
                           "</w:fldSimple></w:p><w:p><w:bookmarkStart w:id=\"0\" "
                           "w:name=\"assinatura\"/><w:r><w:t>{{CPF}}</w:t>"
                           "</w:r><w:bookmarkEnd w:id=\"0\"/></w:p>",
                       "", {stylesPart()});
}

// Prints what python-docx and odfpy read in each document given, or why they could not.
const char* const kReader = R"(
import sys
for path in sys.argv[1:]:
    print("==", path)
    try:
        if path.endswith(".docx"):
            import docx
            from docx.oxml.ns import qn
            document = docx.Document(path)
            properties = document.core_properties
            print("título:", properties.title)
            print("assunto:", properties.subject)
            print("palavras:", properties.keywords)
            for part in [document.element] + [section.header._element for section in document.sections]:
                for paragraph in part.iter(qn("w:p")):
                    print("texto:", "".join(t.text or "" for t in paragraph.iter(qn("w:t"))).replace("\n", "|"))
            for link in document.element.iter(qn("w:hyperlink")):
                id = link.get(qn("r:id"))
                to = document.part.rels[id].target_ref if id else "#" + link.get(qn("w:anchor"))
                print("link:", to, "".join(t.text or "" for t in link.iter(qn("w:t"))))
        else:
            from odf.opendocument import load
            from odf import dc, meta, teletype, text
            document = load(path)
            for title in document.meta.getElementsByType(dc.Title):
                print("título:", teletype.extractText(title))
            for subject in document.meta.getElementsByType(dc.Subject):
                print("assunto:", teletype.extractText(subject))
            for keyword in document.meta.getElementsByType(meta.Keyword):
                print("palavras:", teletype.extractText(keyword))
            for own in document.meta.getElementsByType(meta.UserDefined):
                print("propriedade:", own.getAttribute("name"), teletype.extractText(own))
            for paragraph in document.getElementsByType(text.P):
                print("texto:", teletype.extractText(paragraph).replace("\n", "|"))
    except Exception as error:
        print("erro:", type(error).__name__, error)
)";

QMap<QString, QStringList> readWithPython(const QStringList& documents) {
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(kReader)} + documents);
    QMap<QString, QStringList> read;
    if (!reader.waitForFinished(60000))
        return read;
    QString document;
    for (const QString& line : QString::fromUtf8(reader.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("== ")))
            document = QFileInfo(line.mid(3)).fileName();
        else if (!line.isEmpty())
            read[document].append(line);
    }
    return read;
}

// A field the record knows, as a template writes it.
const QRegularExpression
    kKnownField(QStringLiteral("\\{\\{\\s*(Nome|CPF|Anotações|Hoje por extenso)\\s*\\}\\}"));

} // namespace

class TestDocumentCopies : public QObject {
    Q_OBJECT

  private slots:
    // LibreOffice makes the .ott and the .dotx from the flat document; the Word templates
    // it cannot make are written as Word writes them.
    void initTestCase() {
        QVERIFY2(PdfConverter::isInstalled(), "LibreOffice Writer is needed (libreoffice-writer-nogui)");
        QVERIFY(m_dir.isValid());
        const QString flat = m_dir.filePath(QStringLiteral("Substabelecimento.fodt"));
        writeFile(flat, kFlatTemplate);
        QVERIFY(savedByLibreOffice(
            flat, {QStringLiteral("ott"), QStringLiteral("dotx:MS Word 2007 XML Template")}));
        writeFile(m_dir.filePath(QStringLiteral("Controles.docx")), boundControlsTemplate(kWordFields));
        writeFile(m_dir.filePath(QStringLiteral("Macros.dotm")),
                  macroTemplate("<w:p><w:r><w:t>Outorgante: {{Nome}}, CPF {{CPF}}.</w:t></w:r></w:p>"));
        writeFile(m_dir.filePath(QStringLiteral("Glossario.docx")), glossaryTemplate());
        writeFile(m_dir.filePath(QStringLiteral("Graficos.docx")), drawingsTemplate());
        writeFile(m_dir.filePath(QStringLiteral("Links.docx")), linksTemplate());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("saida")));
    }

    void templatesFilled_data() { templates(); }
    void templatesFilled() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, problems);
        QFETCH(QStringList, unfilled);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        const DocumentTemplate modelo(m_dir.filePath(name));
        QCOMPARE(modelo.fields(), fields);
        QCOMPARE(modelo.problems(), problems);
        QCOMPARE(modelo.unfilled(), unfilled);
        QCOMPARE(modelo.unknownFields(recordValues()), QStringList());
        const QByteArray filled = modelo.fill(recordValues());
        m_documents.insert(
            name,
            OutputFiles::writeNew(m_dir.filePath(QStringLiteral("saida")),
                                  OutputFiles::documentName(modelo.title(), kName, modelo.suffix()), filled));
        // No part of the document, whatever it holds, still names a field the record knows.
        const ZipContainer zip(filled, name);
        for (int entry = 0; entry < static_cast<int>(zip.entries().size()); ++entry) {
            const QString text = QString::fromUtf8(zip.read(entry, 64 << 20));
            QVERIFY2(!text.contains(kKnownField), qPrintable(zip.entries()[entry].name + u':' + text));
        }
    }

    // python-docx refuses a document that keeps a template's content type, and odfpy reads
    // the properties LibreOffice keeps in meta.xml.
    void readByPython_data() { templates(); }
    void readByPython() {
        QFETCH(QStringList, python);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        QVERIFY(m_documents.contains(name));
        if (m_read.isEmpty())
            m_read = readWithPython(m_documents.values());
        const QStringList read = m_read.value(QFileInfo(m_documents[name]).fileName());
        QVERIFY2(!read.isEmpty() && read.filter(QRegularExpression(QStringLiteral("^erro:"))).isEmpty(),
                 qPrintable(read.join(u'\n')));
        for (const QString& line : python)
            QVERIFY2(read.contains(line), qPrintable(line + QStringLiteral("\n--\n") + read.join(u'\n')));
    }

    // LibreOffice shows what the document holds: the values where the fields were, in their
    // formatting, and the note's first line not stretched to the margin.
    void readThroughPdf_data() { templates(); }
    void readThroughPdf() {
        QFETCH(QStringList, pdf);
        QFETCH(QString, title);
        QFETCH(QStringList, links);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        QVERIFY(m_documents.contains(name));
        if (m_pdfs.isEmpty()) {
            const QStringList documents = m_documents.values();
            const QStringList pdfs = m_converter.convert(documents, m_dir.filePath(QStringLiteral("saida")));
            for (qsizetype i = 0; i < documents.size(); ++i)
                m_pdfs.insert(m_documents.key(documents[i]), pdfs[i]);
        }
        const QString text = PdfTools::text(m_pdfs[name]);
        const QString words = text.simplified();
        QVERIFY2(!text.contains(kKnownField), qPrintable(text));
        for (const QString& expected : pdf)
            QVERIFY2(words.contains(expected), qPrintable(expected + QStringLiteral("\n--\n") + text));
        QVERIFY2(!words.contains(kName.toUpper()), qPrintable(text));
        QCOMPARE(PdfTools::title(m_pdfs[name]), title);
        const QString addresses = PdfTools::urls(m_pdfs[name]);
        for (const QString& link : links)
            QVERIFY2(addresses.contains(link), qPrintable(addresses));
        if (!text.contains(QStringLiteral("Segunda linha")))
            return;
        const QStringList lines = PdfTools::layoutText(m_pdfs[name]).split(u'\n');
        const qsizetype second = lines.indexOf(QRegularExpression(QStringLiteral("\\s*Segunda linha.*")));
        QVERIFY2(second > 0 && lines[second - 1].trimmed().endsWith(QStringLiteral("ação")) &&
                     !lines[second - 1].trimmed().contains(QStringLiteral("   ")),
                 qPrintable(lines.join(u'\n')));
    }

  private:
    // The templates, by name, with the fields and problems each shows, what python-docx or
    // odfpy read in its document, and what its PDF says.
    void templates() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QStringList>("python");
        QTest::addColumn<QStringList>("pdf");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("unfilled");
        QTest::addColumn<QStringList>("links"); // the addresses the PDF links to
        const QStringList fields = {"Nome", "CPF", "Anotações"};
        const QStringList stray(
            QStringLiteral("\"{{\" sem \"}}\" no texto: Falta uma chave em {{Nome}, CPF {{CPF}}."));
        const QString outorgante =
            QStringLiteral("Outorgante: ") + kName + QStringLiteral(", CPF ") + kCpf + u'.';
        const QStringList substabelecimento = {QStringLiteral("título: ") + kName,
                                               QStringLiteral("assunto: Substabelecimento de ") + kName,
                                               QStringLiteral("palavras: ") + kCpf,
                                               QStringLiteral("texto: ") + outorgante,
                                               QStringLiteral("texto: Título: ") + kName,
                                               QStringLiteral("texto: Falta uma chave em {{Nome}, CPF ") +
                                                   kCpf + u'.'};
        const QStringList substabelecimentoPdf = {outorgante, QStringLiteral("Título: ") + kName,
                                                  QStringLiteral("Falta uma chave em {{Nome}, CPF ") + kCpf +
                                                      u'.',
                                                  QStringLiteral("Primeira linha: ação Segunda linha < 3")};
        QTest::newRow("Substabelecimento.ott")
            << fields << stray
            << substabelecimento + QStringList(QStringLiteral("propriedade: Cliente ") + kName)
            << substabelecimentoPdf << kName << QStringList() << QStringList();
        QTest::newRow("Substabelecimento.dotx")
            << fields << stray << substabelecimento << substabelecimentoPdf << kName << QStringList()
            << QStringList();
        const QStringList controls = {QStringLiteral("Título: ") + kName, QStringLiteral("Cliente: ") + kName,
                                      QStringLiteral("São Paulo, 11 de dezembro de 2026"),
                                      QStringLiteral("Outorgante: ") + kName,
                                      QStringLiteral("Assina: ") + kName};
        QStringList controlsRead = {QStringLiteral("título: ") + kName,
                                    QStringLiteral("assunto: Procuração de ") + kName,
                                    QStringLiteral("palavras: ") + kCpf};
        for (const QString& paragraph : controls)
            controlsRead.append(QStringLiteral("texto: ") + paragraph);
        QTest::newRow("Controles.docx")
            << QStringList({"Nome", "Hoje por extenso", "CPF", "Anotações"}) << QStringList() << controlsRead
            << controls << kName << QStringList() << QStringList();
        QTest::newRow("Macros.dotm") << QStringList({"Nome", "CPF"}) << QStringList()
                                     << QStringList(QStringLiteral("texto: ") + outorgante)
                                     << QStringList(outorgante) << QString() << QStringList()
                                     << QStringList();
        QTest::newRow("Glossario.docx")
            << QStringList({"Anotações", "Nome", "CPF"}) << QStringList()
            << QStringList(
                   {QStringLiteral("texto: ") + outorgante, QStringLiteral("texto: Título: ") + kPlaceholder})
            << QStringList({outorgante, QStringLiteral("Título: ") + kPlaceholder,
                            QStringLiteral("Primeira linha: ação Segunda linha < 3")})
            << QString() << QStringList() << QStringList();
        const QString workbook = QStringLiteral(
            " num objeto incorporado (word/embeddings/Microsoft_Excel_Worksheet.xlsx: xl/sharedStrings.xml)");
        QTest::newRow("Graficos.docx")
            << QStringList({"Nome", "CPF"}) << QStringList()
            << QStringList(QStringLiteral("texto: ") + outorgante)
            << QStringList({outorgante, QStringLiteral("Honorários de ") + kName, kCpf,
                            QStringLiteral("Cliente: ") + kName, QStringLiteral("CPF ") + kCpf})
            << QString()
            << QStringList({QStringLiteral("{{CPF}}") + workbook, QStringLiteral("{{Nome}}") + workbook})
            << QStringList();
        QTest::newRow("Links.docx")
            << QStringList({"Nome", "CPF"}) << QStringList()
            << QStringList({QStringLiteral("texto: Site: ") + kName,
                            QStringLiteral("link: ") + kAddress + u' ' + kName,
                            QStringLiteral("link: #assinatura Assinatura de ") + kName})
            << QStringList({QStringLiteral("Site: ") + kName, QStringLiteral("Assinatura de ") + kName, kCpf})
            << QString() << QStringList() << QStringList(kAddress);
    }

  private:
    QTemporaryDir m_dir;
    QMap<QString, QString> m_documents; // by the template's name
    QMap<QString, QStringList> m_read;  // by the document's file name
    QMap<QString, QString> m_pdfs;      // by the template's name
    PdfConverter m_converter;
};

QTEST_GUILESS_MAIN(TestDocumentCopies)
#include "tst_documentcopies.moc"
