// Templates made by LibreOffice Writer itself (a .fodt written here, converted to .odt and
// to .docx), a Word template with a field split across three runs and an HTML letter, filled
// for a record with accents, "&", "<", quotes and a two-line note; the formatting of the
// run around a field kept (bold stays bold, read in the XML); the documents converted to
// PDF by LibreOffice in one run and read back with pdftotext; a conversion stopped midway
// leaving nothing; the PDFs joined by qpdf in order. Each start of LibreOffice costs
// seconds, so the cases share the documents they make and start it four times in all.

#include "documentfixtures.h"
#include "pdftools.h"

#include "common/apperror.h"
#include "documents/documenttemplate.h"
#include "documents/outputfiles.h"
#include "documents/pdfconverter.h"
#include "documents/pdfjoiner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace DocumentFixtures;

namespace {

// The field "{{Nome}}" is typed in two goes: "{{No" bold, "me}}" in italics.
const QByteArray kFlatTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="Negrito" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="Italico" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:h text:outline-level="1">Procuração</text:h>
  <text:p>Outorgante: <text:span text:style-name="Negrito">{{No</text:span><text:span text:style-name="Italico">me}}</text:span>, CPF {{CPF}}, à {{Endereço}}.</text:p>
  <text:p>Notas: {{Anotações}}</text:p>
  <text:p>São Paulo, {{Hoje por extenso}}.</text:p>
 </office:text></office:body>
</office:document>
)";

const QByteArray kSplitBody =
    "<w:p><w:r><w:t>Substabelecimento</w:t></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Outorgante: </w:t></w:r>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>{{No</w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/>"
    "<w:r><w:rPr><w:i/></w:rPr><w:t>me</w:t></w:r>"
    "<w:proofErr w:type=\"spellEnd\"/>"
    "<w:r><w:t xml:space=\"preserve\">}}, CPF {{CPF}}, à {{Endereço}}.</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>Notas: {{Anotações}}</w:t></w:r></w:p>";

const QByteArray kLetter =
    "<html><head><meta charset=\"utf-8\"><title>Carta</title></head><body>"
    "<h1>Carta ao cliente</h1><p>Prezado(a) <b>{{Nome}}</b>, CPF {{CPF}}, {{Endereço}}.</p>"
    "<p>{{Anotações}}</p></body></html>";

} // namespace

class TestDocumentPdf : public QObject {
    Q_OBJECT

  private slots:
    // LibreOffice makes the templates from a flat document, as an office would save them.
    void initTestCase() {
        QVERIFY2(PdfConverter::isInstalled(), "LibreOffice Writer is needed (libreoffice-writer-nogui)");
        QVERIFY(m_dir.isValid());
        const QString flat = m_dir.filePath(QStringLiteral("Modelo.fodt"));
        QFile file(flat);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kFlatTemplate) == kFlatTemplate.size());
        file.close();
        QVERIFY(savedByLibreOffice(flat, {QStringLiteral("odt"), QStringLiteral("docx:MS Word 2007 XML")}));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Modelo.odt"))));
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("Modelo.docx"))));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("saida")));
        m_out = m_dir.filePath(QStringLiteral("saida"));
    }

    void templatesMadeByLibreOffice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("part");
        QTest::newRow("LibreOffice Writer") << "Modelo.odt"
                                            << "content.xml";
        QTest::newRow("Word") << "Modelo.docx"
                              << "word/document.xml";
    }
    void templatesMadeByLibreOffice() {
        QFETCH(QString, name);
        QFETCH(QString, part);
        const DocumentTemplate modelo(m_dir.filePath(name));
        QCOMPARE(modelo.fields(), QStringList({"Nome", "CPF", "Endereço", "Anotações", "Hoje por extenso"}));
        QCOMPARE(modelo.unknownFields(recordValues()), QStringList());
        const QByteArray filled = modelo.fill(recordValues());
        const QByteArray xml = entryOf(filled, part);
        const QStringList texts = paragraphs(xml);
        QVERIFY2(
            texts.contains(QStringLiteral("Outorgante: ") + kName + ", CPF " + kCpf + ", à " + kStreet + "."),
            qPrintable(texts.join(u'|')));
        QVERIFY(texts.contains(QStringLiteral("Notas: Primeira linha: ação\nSegunda linha < 3")));
        QVERIFY(texts.contains(QStringLiteral("São Paulo, 11 de dezembro de 2026.")));
        if (modelo.kind() == DocumentTemplate::Kind::Word) {
            QVERIFY(wordRunFormatting(xml, kName).contains(QStringLiteral("w:b")));
            QVERIFY(!wordRunFormatting(xml, kName).contains(QStringLiteral("w:i")));
        } else {
            QVERIFY(openDocumentTextIsBold(xml, kName));
        }
        m_documents.append(OutputFiles::writeNew(
            m_out, OutputFiles::documentName(modelo.title(), kName, modelo.suffix()), filled));
    }

    void handMadeTemplates() {
        for (const auto& [name, bytes] :
             {std::pair(QStringLiteral("Substabelecimento.docx"), wordDocument(kSplitBody, "")),
              std::pair(QStringLiteral("Carta.htm"), kLetter)}) {
            const QString path = m_dir.filePath(name);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            const DocumentTemplate modelo(path);
            const QByteArray filled = modelo.fill(recordValues());
            if (modelo.kind() == DocumentTemplate::Kind::Word)
                QCOMPARE(wordRunFormatting(entryOf(filled, QStringLiteral("word/document.xml")), kName),
                         QStringList(QStringLiteral("w:b")));
            m_documents.append(OutputFiles::writeNew(
                m_out, OutputFiles::documentName(modelo.title(), kName, modelo.suffix()), filled));
        }
    }

    // Stopped at once, LibreOffice goes and leaves no PDF; the next conversion, with the
    // same profile, finds nothing of it in the way.
    void conversionStopped() {
        QTemporaryDir elsewhere;
        try {
            m_converter.convert(m_documents, elsewhere.path(), [](int) { return false; });
            QFAIL("the conversion went on");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("A conversão em PDF foi interrompida."));
        }
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList());
    }

    void pdfsReadBack() {
        QCOMPARE(m_documents.size(), 4);
        QList<int> progress;
        m_pdfs = m_converter.convert(m_documents, m_out, [&](int converted) {
            if (progress.isEmpty() || progress.last() != converted)
                progress.append(converted);
            return true;
        });
        QCOMPARE(progress.last(), 4);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QStringList names;
        for (const QString& pdf : std::as_const(m_pdfs))
            names.append(QFileInfo(pdf).fileName());
        // The Writer and Word documents of one template share a name: the second PDF gets " (2)".
        const QString base =
            OutputFiles::documentName(QStringLiteral("Modelo"), kName, QStringLiteral("pdf"));
        QCOMPARE(
            names,
            QStringList(
                {base, base.chopped(4) + QStringLiteral(" (2).pdf"),
                 OutputFiles::documentName(QStringLiteral("Substabelecimento"), kName, QStringLiteral("pdf")),
                 OutputFiles::documentName(QStringLiteral("Carta"), kName, QStringLiteral("pdf"))}));
        for (const QString& pdf : std::as_const(m_pdfs)) {
            const QString text = PdfTools::text(pdf);
            const QString words = text.simplified(); // however the lines wrap
            for (const QString& value : {kName, kCpf, kStreet})
                QVERIFY2(words.contains(value), qPrintable(QFileInfo(pdf).fileName() + u':' + text));
            // The two lines of the note are two lines.
            QVERIFY2(text.contains(QStringLiteral("Primeira linha: ação\nSegunda linha < 3")),
                     qPrintable(text));
            QVERIFY2(PdfTools::pages(pdf) == 1, qPrintable(pdf));
        }
    }

    void joinedInOrder() {
        QCOMPARE(m_pdfs.size(), 4);
        const QString joined = PdfJoiner::join(m_pdfs, m_out, QStringLiteral("Todos.pdf"));
        QCOMPARE(QFileInfo(joined).fileName(), QStringLiteral("Todos.pdf"));
        QCOMPARE(PdfTools::pages(joined), 4);
        for (int page = 1; page <= 4; ++page)
            QCOMPARE(PdfTools::text(joined, page), PdfTools::text(m_pdfs[page - 1]));
        const QString again = PdfJoiner::join(m_pdfs, m_out, QStringLiteral("Todos.pdf"));
        QCOMPARE(QFileInfo(again).fileName(), QStringLiteral("Todos (2).pdf"));
    }

  private:
    QTemporaryDir m_dir;
    QString m_out;
    QStringList m_documents;
    QStringList m_pdfs;
    PdfConverter m_converter;
};

QTEST_GUILESS_MAIN(TestDocumentPdf)
#include "tst_documentpdf.moc"
