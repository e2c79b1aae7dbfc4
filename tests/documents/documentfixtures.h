#pragma once

#include "testzip.h"

#include "documents/documentfields.h"
#include "documents/pdfconverter.h"
#include "documents/zipcontainer.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>

// Templates made by hand for the tests, the record they are filled with, and readers of
// what the filled documents say.
namespace DocumentFixtures {

inline const QByteArray kWordNamespaces =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

inline const QByteArray kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline const QByteArray kWordTypes = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
inline const QByteArray kOfficeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Word's settings as Word writes them, the content of <w:settings>.
inline const QByteArray kWordSettings =
    "<w:zoom w:percent=\"100\"/><w:proofState w:spelling=\"clean\" w:grammar=\"clean\"/>"
    "<w:defaultTabStop w:val=\"708\"/><w:hyphenationZone w:val=\"425\"/>"
    "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:compat><w:compatSetting "
    "w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/>"
    "</w:compat><w:rsids><w:rsidRoot w:val=\"00B1264E\"/><w:rsid w:val=\"00B1264E\"/></w:rsids>"
    "<w:themeFontLang w:val=\"pt-BR\"/><w:decimalSymbol w:val=\",\"/><w:listSeparator w:val=\";\"/>";

// A part of a Word package besides the document, its header and settings.
struct WordPart {
    QByteArray name;         // "docProps/core.xml"
    QByteArray contentType;  // of its Override; none when empty
    QByteArray relationship; // its type, from the package ("_rels/.rels") or the document
    bool fromPackage = false;
    QByteArray xml;
    bool byDefault = false; // its content type is the Default of its extension
};

// A Word document whose main part has the content type `mainType` ("document.main+xml",
// "template.main+xml"...), with `body` (the content of <w:body>), a header with `header`
// (the content of <w:hdr>), settings with `settings` (none when null) and the parts `more`.
inline QByteArray wordPackage(const QByteArray& body, const QByteArray& header,
                              const QList<WordPart>& more = {}, const QByteArray& settings = kWordSettings,
                              const QByteArray& mainType = kWordTypes + "document.main+xml") {
    QList<WordPart> parts{{"word/header1.xml", kWordTypes + "header+xml", kOfficeRelationships + "header",
                           false, kXmlDeclaration + "<w:hdr " + kWordNamespaces + ">" + header + "</w:hdr>"}};
    if (!settings.isNull())
        parts.append({"word/settings.xml", kWordTypes + "settings+xml", kOfficeRelationships + "settings",
                      false,
                      kXmlDeclaration + "<w:settings " + kWordNamespaces + ">" + settings + "</w:settings>"});
    parts += more;
    QByteArray types = kXmlDeclaration +
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" "
                       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" ContentType=\"" +
                       mainType + "\"/>";
    const QByteArray relationshipsHead =
        kXmlDeclaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QByteArray packageRelationships = relationshipsHead + "<Relationship Id=\"rId1\" Type=\"" +
                                      kOfficeRelationships +
                                      "officeDocument\" Target=\"word/document.xml\"/>";
    QByteArray documentRelationships = relationshipsHead;
    QList<TestZip::Entry> entries;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const WordPart& part = parts[i];
        if (part.byDefault)
            types += "<Default Extension=\"" + part.name.mid(part.name.lastIndexOf('.') + 1) +
                     "\" ContentType=\"" + part.contentType + "\"/>";
        else if (!part.contentType.isEmpty())
            types += "<Override PartName=\"/" + part.name + "\" ContentType=\"" + part.contentType + "\"/>";
        const QByteArray id = "rId" + QByteArray::number(i + 2);
        if (!part.relationship.isEmpty() && part.fromPackage)
            packageRelationships += "<Relationship Id=\"" + id + "\" Type=\"" + part.relationship +
                                    "\" Target=\"" + part.name + "\"/>";
        else if (!part.relationship.isEmpty())
            documentRelationships +=
                "<Relationship Id=\"" + id + "\" Type=\"" + part.relationship + "\" Target=\"" +
                (part.name.startsWith("word/") ? part.name.mid(5) : "../" + part.name) + "\"/>";
        entries.append({part.name, part.xml});
    }
    const QByteArray document = kXmlDeclaration + "<w:document " + kWordNamespaces + "><w:body>" + body +
                                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
                                "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>";
    entries.prepend({"word/document.xml", document});
    entries.prepend({"word/_rels/document.xml.rels", documentRelationships + "</Relationships>"});
    entries.prepend({"_rels/.rels", packageRelationships + "</Relationships>"});
    entries.prepend({"[Content_Types].xml", types + "</Types>"});
    return TestZip::zip(entries);
}

// A Word document with `body` (the content of <w:body>) and a header with `header` (the
// content of <w:hdr>).
inline QByteArray wordDocument(const QByteArray& body, const QByteArray& header) {
    return wordPackage(body, header);
}

// docProps/core.xml as Word writes it, titled %1.
inline const QString kCoreProperties = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<cp:coreProperties "
    "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
    "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<dc:title>%1</dc:title><dc:subject>%2</dc:subject><dc:creator>Ana</dc:creator><cp:keywords>%3</"
    "cp:keywords>"
    "<cp:lastModifiedBy>Ana</cp:lastModifiedBy><cp:revision>3</cp:revision>"
    "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-03-05T13:21:00Z</dcterms:created>"
    "<dcterms:modified "
    "xsi:type=\"dcterms:W3CDTF\">2024-03-05T13:40:00Z</dcterms:modified></cp:coreProperties>");

inline WordPart corePart(const QString& title, const QString& subject = {}, const QString& keywords = {}) {
    return {"docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
            "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", true,
            kCoreProperties.arg(title, subject, keywords).toUtf8()};
}

// A content control as Word writes one bound to its data: `binding` the <w:dataBinding>.
inline QByteArray boundControl(const QByteArray& alias, const QByteArray& binding, const QByteArray& text) {
    return "<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr><w:alias w:val=\"" + alias +
           "\"/><w:tag w:val=\"\"/>"
           "<w:id w:val=\"-960264625\"/>" +
           binding +
           "<w:text/></w:sdtPr><w:sdtContent><w:r><w:rPr><w:b/>"
           "</w:rPr><w:t>" +
           text + "</w:t></w:r></w:sdtContent></w:sdt>";
}

// Word's template whose content controls are bound to the document's title and to a custom
// XML part of its own, with the document's properties (core, custom and extended) naming
// fields too, as Word writes them; `more` paragraphs after the controls.
inline QByteArray boundControlsTemplate(const QByteArray& more = {}) {
    const QByteArray title =
        "<w:dataBinding w:prefixMappings=\"xmlns:ns0='http://purl.org/dc/elements/1.1/' "
        "xmlns:ns1='http://schemas.openxmlformats.org/package/2006/metadata/core-properties' \" "
        "w:xpath=\"/ns1:coreProperties[1]/ns0:title[1]\" "
        "w:storeItemID=\"{6C3C8BC8-F283-45AE-878A-BAB7291924A1}\"/>";
    const QByteArray client = "<w:dataBinding w:prefixMappings=\"xmlns:ns0='urn:velmora:processo'\" "
                              "w:xpath=\"/ns0:processo[1]/ns0:cliente[1]\" "
                              "w:storeItemID=\"{5E5B3A39-1C7D-4F3B-9E7A-2B2D6A1C0F11}\"/>";
    const QByteArray body = "<w:p><w:r><w:t xml:space=\"preserve\">Título: </w:t></w:r>" +
                            boundControl("Título", title, "{{ Nome }}") +
                            "</w:p><w:p><w:r><w:t xml:space=\"preserve\">Cliente: </w:t></w:r>" +
                            boundControl("Cliente", client, "{{Nome}}") + "</w:p>" + more;
    const QByteArray custom =
        kXmlDeclaration +
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><property "
        "fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Cliente\"><vt:lpwstr>{{Nome}}"
        "</vt:lpwstr></property><property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" "
        "name=\"Notas\"><vt:lpwstr>{{Anotações}}</vt:lpwstr></property></Properties>";
    const QByteArray app =
        kXmlDeclaration +
        "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "docPropsVTypes\"><Template>Normal.dotm"
        "</Template><TotalTime>1</TotalTime><Pages>1</Pages><Application>Microsoft Office Word</Application>"
        "<Company>{{Nome}}</Company><AppVersion>16.0000</AppVersion></Properties>";
    const QByteArray item = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"
                            "<processo xmlns=\"urn:velmora:processo\"><cliente>{{Nome}}</cliente>"
                            "<cpf>{{CPF}}</cpf></processo>";
    const QByteArray itemProperties =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<ds:datastoreItem "
        "ds:itemID=\"{5E5B3A39-1C7D-4F3B-9E7A-2B2D6A1C0F11}\" "
        "xmlns:ds=\"http://schemas.openxmlformats.org/officeDocument/2006/customXml\"><ds:schemaRefs>"
        "<ds:schemaRef ds:uri=\"urn:velmora:processo\"/></ds:schemaRefs></ds:datastoreItem>";
    const QByteArray itemRelationships =
        kXmlDeclaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kOfficeRelationships + "customXmlProps\" Target=\"itemProps1.xml\"/></Relationships>";
    return wordPackage(
        body, "",
        {corePart(QStringLiteral("{{ Nome }}"), QStringLiteral("Procuração de {{Nome}}"),
                  QStringLiteral("{{CPF}}")),
         {"docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml",
          kOfficeRelationships + "extended-properties", true, app},
         {"docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml",
          kOfficeRelationships + "custom-properties", true, custom},
         {"customXml/item1.xml", "", kOfficeRelationships + "customXml", false, item},
         {"customXml/itemProps1.xml", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml",
          "", false, itemProperties},
         {"customXml/_rels/item1.xml.rels", "", "", false, itemRelationships}});
}

// Word's template with macros (.dotm): its VBA project, the project's data and relationships.
inline QByteArray macroTemplate(const QByteArray& body) {
    const QByteArray vbaData =
        kXmlDeclaration +
        "<wne:vbaSuppData xmlns:wne=\"http://schemas.microsoft.com/office/word/2006/wordml\">"
        "<wne:mcds><wne:mcd wne:macroName=\"PROJECT.NEWMACROS.PREENCHER\" wne:name=\"Project."
        "NewMacros.Preencher\" wne:bEncrypt=\"00\" wne:cmg=\"56\"/></wne:mcds></wne:vbaSuppData>";
    const QByteArray projectRelationships =
        kXmlDeclaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
        "wordVbaData\" Target=\"vbaData.xml\"/></Relationships>";
    return wordPackage(body, "",
                       {{"word/vbaProject.bin", "application/vnd.ms-office.vbaProject",
                         "http://schemas.microsoft.com/office/2006/relationships/vbaProject", false,
                         QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'), true},
                        {"word/vbaData.xml", "application/vnd.ms-word.vbaData+xml", "", false, vbaData},
                        {"word/_rels/vbaProject.bin.rels", "", "", false, projectRelationships}},
                       kWordSettings, "application/vnd.ms-word.template.macroEnabledTemplate.main+xml");
}

inline const QByteArray kOdfNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\"";

// LibreOffice's settings as it writes them, the content of its configuration's set.
inline const QByteArray kOdfSettings =
    "<config:config-item config:name=\"PrintReversed\" config:type=\"boolean\">false</config:config-item>"
    "<config:config-item config:name=\"DoNotJustifyLinesWithManualBreak\" "
    "config:type=\"boolean\">false</config:config-item>"
    "<config:config-item config:name=\"TabOverMargin\" config:type=\"boolean\">false</config:config-item>";

// A LibreOffice Writer document whose text (the content of <office:text>) is `text`, with
// `settings` (the content of the configuration's set; no settings.xml when null), of the
// mimetype `mimeType`.
inline QByteArray openDocument(const QByteArray& text, bool mimeTypeFirst = true,
                               const QByteArray& settings = kOdfSettings,
                               const QByteArray& mimeType = "application/vnd.oasis.opendocument.text") {
    const TestZip::Entry mimeTypeEntry{"mimetype", mimeType, false};
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
        "manifest:media-type=\"" +
        mimeType +
        "\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>" +
        (settings.isNull() ? QByteArray()
                           : "<manifest:file-entry manifest:full-path=\"settings.xml\" "
                             "manifest:media-type=\"text/xml\"/>") +
        "</manifest:manifest>";
    const QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " +
                               kOdfNamespaces +
                               " office:version=\"1.3\"><office:automatic-styles>"
                               "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
                               "fo:font-weight=\"bold\"/>"
                               "</style:style></office:automatic-styles><office:body><office:text>" +
                               text + "</office:text></office:body></office:document-content>";
    QList<TestZip::Entry> entries{{"META-INF/manifest.xml", manifest}, {"content.xml", content}};
    if (!settings.isNull())
        entries.append(
            {"settings.xml",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-settings " + kOdfNamespaces +
                 " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\" "
                 "office:version=\"1.3\"><office:settings><config:config-item-set "
                 "config:name=\"ooo:configuration-settings\">" +
                 settings + "</config:config-item-set></office:settings></office:document-settings>"});
    entries.insert(mimeTypeFirst ? 0 : 1, mimeTypeEntry);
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

// The qualified names of the children of the first element named `parent`.
inline QStringList childNames(const QByteArray& xml, const QString& parent) {
    QXmlStreamReader reader(xml);
    QStringList names;
    int depth = 0; // within the parent, once found
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (depth > 0 && ++depth == 2)
                names.append(reader.qualifiedName().toString());
            else if (depth == 0 && reader.qualifiedName() == parent)
                depth = 1;
        } else if (reader.isEndElement() && depth > 0 && --depth == 0) {
            return names;
        }
    }
    return names;
}

// The text of each element named `element`, or its attribute `attribute`.
inline QStringList valuesOf(const QByteArray& xml, const QString& element, const QString& attribute = {}) {
    QXmlStreamReader reader(xml);
    QStringList values;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.qualifiedName() != element)
            continue;
        if (attribute.isEmpty())
            values.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
        else
            values.append(reader.attributes().value(attribute).toString());
    }
    return values;
}

// LibreOffice Writer saves the flat document `flat` in each of `formats` ("odt", "docx:MS
// Word 2007 XML") beside it, as an office would save its templates, with a profile of its
// own there; false when it did not end in time.
inline bool savedByLibreOffice(const QString& flat, const QStringList& formats) {
    const QString folder = QFileInfo(flat).absolutePath();
    const QString profile = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("perfil"))).toString();
    for (const QString& format : formats) {
        QProcess soffice;
        soffice.start(PdfConverter::program(),
                      {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                       QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), folder, flat});
        if (!soffice.waitForFinished(180000))
            return false;
    }
    return true;
}

inline QByteArray entryOf(const QByteArray& container, const QString& name) {
    const ZipContainer zip(container, QStringLiteral("teste"));
    const int index = zip.indexOf(name);
    return index < 0 ? QByteArray() : zip.read(index, 64 << 20);
}

} // namespace DocumentFixtures
