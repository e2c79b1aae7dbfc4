#pragma once

#include "testzip.h"

#include "documents/documentfields.h"
#include "documents/zipcontainer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// Templates made by hand for the tests, the record they are filled with, and readers of
// what the filled documents say.
namespace DocumentFixtures {

inline const QByteArray kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A Word document with `body` (the content of <w:body>) and a header with `header` (the
// content of <w:hdr>).
inline QByteArray wordDocument(const QByteArray& body, const QByteArray& header) {
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/header1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
        "</Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    const QByteArray documentRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" "
        "Target=\"header1.xml\"/></Relationships>";
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " + kWordNamespaces +
        "><w:body>" + body +
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/>"
        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    const QByteArray headerPart = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:hdr " +
                                  kWordNamespaces + ">" + header + "</w:hdr>";
    return TestZip::zip({{"[Content_Types].xml", types},
                         {"_rels/.rels", rels},
                         {"word/_rels/document.xml.rels", documentRels},
                         {"word/document.xml", document},
                         {"word/header1.xml", headerPart}});
}

inline const QByteArray kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";

// A LibreOffice Writer document whose text (the content of <office:text>) is `text`.
inline QByteArray openDocument(const QByteArray& text, bool mimeTypeFirst = true) {
    const TestZip::Entry mimeType{"mimetype", "application/vnd.oasis.opendocument.text", false};
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " +
                               kOdfNamespaces +
                               " office:version=\"1.3\"><office:automatic-styles>"
                               "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
                               "fo:font-weight=\"bold\"/>"
                               "</style:style></office:automatic-styles><office:body><office:text>" +
                               text + "</office:text></office:body></office:document-content>";
    QList<TestZip::Entry> entries{{"META-INF/manifest.xml", manifest}, {"content.xml", content}};
    entries.insert(mimeTypeFirst ? 0 : 1, mimeType);
    return TestZip::zip(entries);
}

// The record every template is filled with: accents, markup characters, quotes, a note of
// two lines, and a text that looks like a field.
inline const QString kName = QStringLiteral("José & Conceição <Ltda> \"Sá\"");
inline const QString kCpf = QStringLiteral("123.456.789-09");
inline const QString kNote = QStringLiteral("Primeira linha: ação\r\nSegunda linha < 3");
inline const QString kStreet = QStringLiteral("Rua {{Nome}}, 10");

inline DocumentFields::Values recordValues() {
    DocumentFields::Values values;
    values.set(QStringLiteral("Nome"), kName);
    values.set(QStringLiteral("CPF"), kCpf);
    values.set(QStringLiteral("Anotações"), kNote);
    values.set(QStringLiteral("Endereço"), kStreet);
    values.set(QStringLiteral("Hoje por extenso"), QStringLiteral("11 de dezembro de 2026"));
    return values;
}

// The text of each paragraph of a part, line breaks as "\n" and tabs as "\t".
inline QStringList paragraphs(const QByteArray& xml) {
    static const QStringList paragraphNames = {QStringLiteral("w:p"), QStringLiteral("text:p"),
                                               QStringLiteral("text:h")};
    static const QStringList textHolders = {QStringLiteral("w:t"), QStringLiteral("text:p"),
                                            QStringLiteral("text:h"), QStringLiteral("text:span"),
                                            QStringLiteral("text:a")};
    QXmlStreamReader reader(xml);
    QStringList texts;
    QStringList open;
    QString current;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.qualifiedName().toString();
        if (reader.isStartElement()) {
            open.append(name);
            if (paragraphNames.contains(name))
                current.clear();
            else if (name == u"w:br" || name == u"text:line-break")
                current += u'\n';
            else if (name == u"w:tab" || name == u"text:tab")
                current += u'\t';
            else if (name == u"text:s")
                current +=
                    QString(qMax(1, reader.attributes().value(QStringLiteral("text:c")).toInt()), u' ');
        } else if (reader.isEndElement()) {
            open.removeLast();
            if (paragraphNames.contains(name))
                texts.append(current);
        } else if (reader.isCharacters() && !open.isEmpty() && textHolders.contains(open.last())) {
            current += reader.text();
        }
    }
    if (reader.hasError())
        texts.append(QStringLiteral("XML inválido: ") + reader.errorString());
    return texts;
}

// The formatting elements (rPr children) of the Word run whose text holds `text`.
inline QStringList wordRunFormatting(const QByteArray& xml, const QString& text) {
    QXmlStreamReader reader(xml);
    QStringList formatting;
    bool inProperties = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.qualifiedName().toString();
        if (reader.isStartElement() && name == u"w:r")
            formatting.clear();
        else if (reader.isStartElement() && name == u"w:rPr")
            inProperties = true;
        else if (reader.isEndElement() && name == u"w:rPr")
            inProperties = false;
        else if (reader.isStartElement() && inProperties)
            formatting.append(name);
        else if (reader.isStartElement() && name == u"w:t" && reader.readElementText().contains(text))
            return formatting;
    }
    return {QStringLiteral("(texto não encontrado)")};
}

// The text style of the innermost LibreOffice span holding `text`, and whether the
// automatic styles make it bold.
inline bool openDocumentTextIsBold(const QByteArray& content, const QString& text) {
    QXmlStreamReader reader(content);
    QStringList boldStyles;
    QString style;
    QStringList spanStyles;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.qualifiedName().toString();
        if (reader.isStartElement() && name == u"style:style")
            style = reader.attributes().value(QStringLiteral("style:name")).toString();
        else if (reader.isStartElement() && name == u"style:text-properties" &&
                 reader.attributes().value(QStringLiteral("fo:font-weight")) == u"bold")
            boldStyles.append(style);
        else if (reader.isStartElement() && name == u"text:span")
            spanStyles.append(reader.attributes().value(QStringLiteral("text:style-name")).toString());
        else if (reader.isEndElement() && name == u"text:span")
            spanStyles.removeLast();
        else if (reader.isCharacters() && reader.text().contains(text))
            return !spanStyles.isEmpty() && boldStyles.contains(spanStyles.last());
    }
    return false;
}

inline QByteArray entryOf(const QByteArray& container, const QString& name) {
    const ZipContainer zip(container, QStringLiteral("teste"));
    const int index = zip.indexOf(name);
    return index < 0 ? QByteArray() : zip.read(index, 64 << 20);
}

} // namespace DocumentFixtures
