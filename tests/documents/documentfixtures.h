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
    QByteArray id = {};     // its relationship's id; rId and its place in the list when empty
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
        const QByteArray id = part.id.isEmpty() ? "rId" + QByteArray::number(i + 2) : part.id;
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

// Word's styles as Word writes them, the few a document needs: the defaults, the normal
// paragraph, and the character style of a hyperlink's text.
inline WordPart stylesPart() {
    return {
        "word/styles.xml", kWordTypes + "styles+xml", kOfficeRelationships + "styles", false,
        kXmlDeclaration + "<w:styles " + kWordNamespaces +
            "><w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/><w:lang w:val=\"pt-BR\"/></w:rPr>"
            "</w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"160\" w:line=\"259\" "
            "w:lineRule=\"auto\"/></w:pPr></w:pPrDefault></w:docDefaults><w:style w:type=\"paragraph\" "
            "w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/></w:style><w:style "
            "w:type=\"character\" w:default=\"1\" w:styleId=\"Fontepargpadro\"><w:name w:val=\"Default "
            "Paragraph Font\"/><w:uiPriority "
            "w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style><w:style "
            "w:type=\"character\" w:styleId=\"Hyperlink\"><w:name w:val=\"Hyperlink\"/><w:basedOn "
            "w:val=\"Fontepargpadro\"/><w:uiPriority w:val=\"99\"/><w:unhideWhenUsed/><w:rPr><w:color "
            "w:val=\"0563C1\" w:themeColor=\"hyperlink\"/><w:u w:val=\"single\"/></w:rPr></w:style>"
            "</w:styles>"};
}

// Word's settings as Word writes them for a glossary: no setting for line breaks.
inline const QByteArray kGlossarySettings =
    "<w:defaultTabStop w:val=\"708\"/><w:hyphenationZone w:val=\"425\"/><w:characterSpacingControl "
    "w:val=\"doNotCompress\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
    "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat><w:themeFontLang "
    "w:val=\"pt-BR\"/>";

// A content control showing the text Word's glossary keeps for it while it is empty.
inline QByteArray placeholderControl(const QByteArray& placeholder) {
    return "<w:sdt><w:sdtPr><w:id w:val=\"-1547206590\"/><w:placeholder><w:docPart "
           "w:val=\"DefaultPlaceholder_-1854013440\"/></w:placeholder><w:showingPlcHdr/><w:text/></w:sdtPr>"
           "<w:sdtContent><w:r><w:rPr><w:rStyle w:val=\"TextodoEspaoReservado\"/></w:rPr><w:t>" +
           placeholder + "</w:t></w:r></w:sdtContent></w:sdt>";
}

// The glossary of a Word document whose content controls show `placeholder` while empty, as
// Word writes it: its document, with settings, styles and relationships of its own, after the
// document's settings in the container.
inline QList<WordPart> glossaryParts(const QByteArray& placeholder) {
    const QByteArray glossary =
        kXmlDeclaration + "<w:glossaryDocument " + kWordNamespaces +
        "><w:docParts><w:docPart><w:docPartPr><w:name w:val=\"DefaultPlaceholder_-1854013440\"/>"
        "<w:category><w:name w:val=\"Geral\"/><w:gallery w:val=\"placeholder\"/></w:category><w:types>"
        "<w:type w:val=\"bbPlcHdr\"/></w:types><w:behaviors><w:behavior w:val=\"content\"/></w:behaviors>"
        "<w:guid w:val=\"{E8B2E8F5-6F0B-4F55-9D1D-3B6AE4D0C2A1}\"/></w:docPartPr><w:docPartBody><w:p><w:r>"
        "<w:rPr><w:rStyle w:val=\"TextodoEspaoReservado\"/></w:rPr><w:t>" +
        placeholder + "</w:t></w:r></w:p></w:docPartBody></w:docPart></w:docParts></w:glossaryDocument>";
    const QByteArray relationships =
        kXmlDeclaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId2\" Type=\"" +
        kOfficeRelationships + "settings\" Target=\"settings.xml\"/><Relationship Id=\"rId1\" Type=\"" +
        kOfficeRelationships + "styles\" Target=\"styles.xml\"/></Relationships>";
    return {{"word/glossary/document.xml", kWordTypes + "document.glossary+xml",
             kOfficeRelationships + "glossaryDocument", false, glossary},
            {"word/glossary/_rels/document.xml.rels", "", "", false, relationships},
            {"word/glossary/styles.xml", kWordTypes + "styles+xml", "", false,
             kXmlDeclaration + "<w:styles " + kWordNamespaces + "/>"},
            {"word/glossary/settings.xml", kWordTypes + "settings+xml", "", false,
             kXmlDeclaration + "<w:settings " + kWordNamespaces + ">" + kGlossarySettings + "</w:settings>"}};
}

inline const QByteArray kDrawingNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// A picture in the text of what a relationship of the document names (a chart, a diagram):
// `graphic` is the content of its <a:graphicData> of the kind `uri`.
inline QByteArray inlineGraphic(const QByteArray& uri, const QByteArray& graphic) {
    return "<w:p><w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" "
           "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><wp:extent "
           "cx=\"5486400\" cy=\"3200400\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr "
           "id=\"1\" "
           "name=\"Objeto 1\"/><wp:cNvGraphicFramePr/><a:graphic "
           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"" +
           uri + "\">" + graphic + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// A run of DrawingML text.
inline QByteArray drawingRun(const QByteArray& text, const QByteArray& properties = "lang=\"pt-BR\"") {
    return "<a:r><a:rPr " + properties + "/><a:t>" + text + "</a:t></a:r>";
}

// A chart's text: a title, an axis title or a data label.
inline QByteArray chartText(const QByteArray& runs) {
    return "<c:tx><c:rich><a:bodyPr rot=\"0\" spcFirstLastPara=\"1\" vertOverflow=\"ellipsis\" vert=\"horz\" "
           "wrap=\"square\" anchor=\"ctr\" anchorCtr=\"1\"/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1400\" "
           "b=\"0\"/></a:pPr>" +
           runs + "</a:p></c:rich></c:tx>";
}

// A column chart as Word writes it (word/charts/chart1.xml): titled `title` (its runs), its
// series named `series`, its two categories `first` and "Outros", the first's data label
// `label` (its runs), its category axis titled `axis`; its data in an embedded workbook.
inline QByteArray chartXml(const QByteArray& title, const QByteArray& series, const QByteArray& first,
                           const QByteArray& label, const QByteArray& axis) {
    const QByteArray shows =
        "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
        "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/>";
    return kXmlDeclaration +
           "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" " +
           kDrawingNamespaces +
           "><c:date1904 val=\"0\"/><c:lang val=\"pt-BR\"/><c:roundedCorners val=\"0\"/><c:chart><c:title>" +
           chartText(title) +
           "<c:overlay val=\"0\"/></c:title><c:autoTitleDeleted "
           "val=\"0\"/><c:plotArea><c:layout/><c:barChart>"
           "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"0\"/><c:ser><c:idx "
           "val=\"0\"/><c:order val=\"0\"/><c:tx><c:strRef><c:f>Planilha1!$B$1</c:f><c:strCache><c:ptCount "
           "val=\"1\"/><c:pt idx=\"0\"><c:v>" +
           series +
           "</c:v></c:pt></c:strCache></c:strRef></c:tx><c:invertIfNegative "
           "val=\"0\"/><c:dLbls><c:dLbl><c:idx "
           "val=\"0\"/>" +
           chartText(label) + shows + "</c:dLbl><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/>" +
           "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize "
           "val=\"0\"/></c:dLbls><c:cat><c:strRef><c:f>Planilha1!$A$2:$A$3</c:f><c:strCache><c:ptCount "
           "val=\"2\"/><c:pt idx=\"0\"><c:v>" +
           first +
           "</c:v></c:pt><c:pt idx=\"1\"><c:v>Outros</c:v></c:pt></c:strCache></c:strRef></c:cat><c:val>"
           "<c:numRef><c:f>Planilha1!$B$2:$B$3</c:f><c:numCache><c:formatCode>General</"
           "c:formatCode><c:ptCount "
           "val=\"2\"/><c:pt idx=\"0\"><c:v>4.3</c:v></c:pt><c:pt "
           "idx=\"1\"><c:v>2.5</c:v></c:pt></c:numCache>"
           "</c:numRef></c:val></c:ser><c:gapWidth val=\"219\"/><c:overlap val=\"-27\"/><c:axId "
           "val=\"101\"/><c:axId val=\"102\"/></c:barChart><c:catAx><c:axId val=\"101\"/><c:scaling>"
           "<c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:title>" +
           chartText(axis) +
           "<c:overlay val=\"0\"/></c:title><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>"
           "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"
           "<c:crossAx val=\"102\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
           "<c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx><c:valAx><c:axId val=\"102\"/>"
           "<c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:delete val=\"0\"/><c:axPos val=\"l\"/>"
           "<c:majorGridlines/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark "
           "val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/><c:crossAx "
           "val=\"101\"/>"
           "<c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx></c:plotArea><c:legend>"
           "<c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend><c:plotVisOnly "
           "val=\"1\"/><c:dispBlanksAs "
           "val=\"gap\"/></c:chart><c:externalData r:id=\"rId1\"><c:autoUpdate val=\"0\"/></c:externalData>"
           "</c:chartSpace>";
}

// The workbook a chart of Word's keeps its data in, its cells' texts `texts`.
inline QByteArray chartWorkbook(const QList<QByteArray>& texts) {
    const QByteArray relationshipsHead =
        kXmlDeclaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const QByteArray sheetTypes = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    QByteArray strings = kXmlDeclaration +
                         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                         QByteArray::number(texts.size()) + "\" uniqueCount=\"" +
                         QByteArray::number(texts.size()) + "\">";
    for (const QByteArray& text : texts)
        strings += "<si><t>" + text + "</t></si>";
    return TestZip::zip(
        {{"[Content_Types].xml",
          kXmlDeclaration +
              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
              "<Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
              "PartName=\"/xl/workbook.xml\" ContentType=\"" +
              sheetTypes +
              "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
              sheetTypes + "worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
              sheetTypes + "sharedStrings+xml\"/></Types>"},
         {"_rels/.rels", relationshipsHead + "<Relationship Id=\"rId1\" Type=\"" + kOfficeRelationships +
                             "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          kXmlDeclaration +
              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
              "<sheets><sheet name=\"Planilha1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          relationshipsHead + "<Relationship Id=\"rId1\" Type=\"" + kOfficeRelationships +
              "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship "
              "Id=\"rId2\" Type=\"" +
              kOfficeRelationships + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml",
          kXmlDeclaration +
              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
              "<sheetData><row r=\"1\"><c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>"},
         {"xl/sharedStrings.xml", strings + "</sst>"}});
}

// A chart in the document (relationship rId20) and its parts, as Word writes them: the chart,
// its relationships, the workbook it keeps its data in, and (unless empty) a text box drawn
// on it holding `textBox` (word/drawings/drawing1.xml).
inline QList<WordPart> chartParts(const QByteArray& chart, const QByteArray& workbook,
                                  const QByteArray& textBox = {}) {
    QByteArray relationships =
        kXmlDeclaration +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kOfficeRelationships + "package\" Target=\"../embeddings/Microsoft_Excel_Worksheet.xlsx\"/>";
    if (!textBox.isEmpty())
        relationships += "<Relationship Id=\"rId2\" Type=\"" + kOfficeRelationships +
                         "chartUserShapes\" Target=\"../drawings/drawing1.xml\"/>";
    QList<WordPart> parts{
        {"word/charts/chart1.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
         kOfficeRelationships + "chart", false, chart, false, "rId20"},
        {"word/charts/_rels/chart1.xml.rels", "", "", false, relationships + "</Relationships>"},
        {"word/embeddings/Microsoft_Excel_Worksheet.xlsx",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "", false, workbook, true}};
    if (!textBox.isEmpty())
        parts.append(
            {"word/drawings/drawing1.xml",
             "application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml", "", false,
             kXmlDeclaration +
                 "<c:userShapes "
                 "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><cdr:relSizeAnchor "
                 "xmlns:cdr=\"http://schemas.openxmlformats.org/drawingml/2006/"
                 "chartDrawing\"><cdr:from><cdr:x>0.05"
                 "</cdr:x><cdr:y>0.05</cdr:y></cdr:from><cdr:to><cdr:x>0.45</cdr:x><cdr:y>0.15</cdr:y></"
                 "cdr:to>"
                 "<cdr:sp macro=\"\" textlink=\"\"><cdr:nvSpPr><cdr:cNvPr id=\"2\" name=\"Caixa de Texto "
                 "1\"/>"
                 "<cdr:cNvSpPr txBox=\"1\"/></cdr:nvSpPr><cdr:spPr><a:xfrm "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:off x=\"0\" "
                 "y=\"0\"/><a:ext "
                 "cx=\"1800000\" cy=\"300000\"/></a:xfrm><a:prstGeom "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                 "prst=\"rect\"><a:avLst/></a:prstGeom></cdr:spPr><cdr:txBody><a:bodyPr "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" vertOverflow=\"clip\" "
                 "wrap=\"none\" rtlCol=\"0\"/><a:lstStyle "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"/><a:p "
                 "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
                 drawingRun(textBox) + "</a:p></cdr:txBody></cdr:sp></cdr:relSizeAnchor></c:userShapes>"});
    return parts;
}

inline QByteArray chartInText() {
    return inlineGraphic("http://schemas.openxmlformats.org/drawingml/2006/chart",
                         "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                         "r:id=\"rId20\"/>");
}

// A diagram (SmartArt) of Word's, of a box for each of `texts`: its data (word/diagrams/
// data1.xml), its layout, style and colours, and the drawing Word keeps of it (drawing1.xml),
// which the data names, as Word writes them; the document names them rId30 to rId34.
inline QList<WordPart> diagramParts(const QList<QByteArray>& texts) {
    const QByteArray diagram = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
    const QByteArray dsp = "http://schemas.microsoft.com/office/drawing/2008/diagram";
    const QByteArray office = "urn:microsoft.com/office/officeart/2005/8/";
    const auto id = [](int n) {
        return "{5B0B5C71-0000-4000-8000-00000000000" + QByteArray::number(n) + "}";
    };
    QByteArray points = "<dgm:pt modelId=\"" + id(0) + "\" type=\"doc\"><dgm:prSet loTypeId=\"" + office +
                        "layout/default\" loCatId=\"list\" qsTypeId=\"" + office +
                        "quickstyle/simple1\" qsCatId=\"simple\" "
                        "csTypeId=\"" +
                        office +
                        "colors/accent1_2\" csCatId=\"accent1\"/><dgm:spPr/><dgm:t><a:bodyPr/>"
                        "<a:lstStyle/><a:p><a:endParaRPr lang=\"pt-BR\"/></a:p></dgm:t></dgm:pt>";
    QByteArray connections;
    QByteArray shapes;
    for (int i = 0; i < texts.size(); ++i) {
        points += "<dgm:pt modelId=\"" + id(i + 1) +
                  "\"><dgm:prSet phldrT=\"[Texto]\"/><dgm:spPr/><dgm:t>"
                  "<a:bodyPr/><a:lstStyle/><a:p>" +
                  drawingRun(texts[i]) + "</a:p></dgm:t></dgm:pt>";
        connections += "<dgm:cxn modelId=\"" + id(i + 5) + "\" srcId=\"" + id(0) + "\" destId=\"" +
                       id(i + 1) + "\" srcOrd=\"" + QByteArray::number(i) + "\" destOrd=\"0\"/>";
        shapes += "<dsp:sp modelId=\"" + id(i + 1) +
                  "\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/>"
                  "<dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" +
                  QByteArray::number(i * 2800000) +
                  "\" y=\"0\"/><a:ext cx=\"2700000\" cy=\"1620000\"/></a:xfrm><a:prstGeom prst=\"rect\">"
                  "<a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill></dsp:spPr>"
                  "<dsp:txBody><a:bodyPr spcFirstLastPara=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"91440\" "
                  "tIns=\"91440\" rIns=\"91440\" bIns=\"91440\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/>"
                  "</a:bodyPr><a:lstStyle/><a:p><a:pPr marL=\"0\" lvl=\"0\" indent=\"0\" algn=\"ctr\" "
                  "defTabSz=\"800100\"/>" +
                  drawingRun(texts[i], "lang=\"pt-BR\" sz=\"1400\" kern=\"1200\"") +
                  "</a:p></dsp:txBody><dsp:txXfrm><a:off x=\"" + QByteArray::number(i * 2800000) +
                  "\" y=\"0\"/><a:ext cx=\"2700000\" cy=\"1620000\"/></dsp:txXfrm></dsp:sp>";
    }
    const QByteArray data =
        kXmlDeclaration + "<dgm:dataModel xmlns:dgm=\"" + diagram + "\" " + kDrawingNamespaces +
        "><dgm:ptLst>" + points + "</dgm:ptLst><dgm:cxnLst>" + connections +
        "</dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst><a:ext "
        "uri=\"http://schemas.microsoft.com/office/drawing/"
        "2008/diagram\"><dsp:dataModelExt xmlns:dsp=\"" +
        dsp + "\" relId=\"rId34\" minVer=\"" + diagram + "\"/></a:ext></dgm:extLst></dgm:dataModel>";
    const QByteArray drawing = kXmlDeclaration + "<dsp:drawing xmlns:dgm=\"" + diagram + "\" xmlns:dsp=\"" +
                               dsp + "\" " + kDrawingNamespaces +
                               "><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/>"
                               "</dsp:nvGrpSpPr><dsp:grpSpPr/>" +
                               shapes + "</dsp:spTree></dsp:drawing>";
    const QByteArray types = "application/vnd.openxmlformats-officedocument.drawingml.diagram";
    return {{"word/diagrams/data1.xml", types + "Data+xml", kOfficeRelationships + "diagramData", false, data,
             false, "rId30"},
            {"word/diagrams/layout1.xml", types + "Layout+xml", kOfficeRelationships + "diagramLayout", false,
             kXmlDeclaration + "<dgm:layoutDef xmlns:dgm=\"" + diagram + "\" " + kDrawingNamespaces +
                 " uniqueId=\"" + office +
                 "layout/default\"><dgm:title val=\"\"/><dgm:desc val=\"\"/>"
                 "<dgm:layoutNode name=\"diagram\"/></dgm:layoutDef>",
             false, "rId31"},
            {"word/diagrams/quickStyle1.xml", types + "Style+xml", kOfficeRelationships + "diagramQuickStyle",
             false,
             kXmlDeclaration + "<dgm:styleDef xmlns:dgm=\"" + diagram + "\" " + kDrawingNamespaces +
                 " uniqueId=\"" + office +
                 "quickstyle/simple1\"><dgm:title val=\"\"/><dgm:desc val=\"\"/>"
                 "</dgm:styleDef>",
             false, "rId32"},
            {"word/diagrams/colors1.xml", types + "Colors+xml", kOfficeRelationships + "diagramColors", false,
             kXmlDeclaration + "<dgm:colorsDef xmlns:dgm=\"" + diagram + "\" " + kDrawingNamespaces +
                 " uniqueId=\"" + office +
                 "colors/accent1_2\"><dgm:title val=\"\"/><dgm:desc val=\"\"/>"
                 "</dgm:colorsDef>",
             false, "rId33"},
            {"word/diagrams/drawing1.xml", "application/vnd.ms-office.drawingml.diagramDrawing+xml",
             "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", false, drawing, false,
             "rId34"}};
}

inline QByteArray diagramInText() {
    return inlineGraphic("http://schemas.openxmlformats.org/drawingml/2006/diagram",
                         "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                         "r:dm=\"rId30\" r:lo=\"rId31\" r:qs=\"rId32\" r:cs=\"rId33\"/>");
}

// A HYPERLINK field of Word's leading to `instruction`'s address, showing `result` (runs);
// with `author`, typed with changes tracked, as Word writes it: each run an insertion of its own.
inline QByteArray hyperlinkField(const QByteArray& instruction, const QByteArray& result,
                                 const QByteArray& author = {}) {
    int id = 10;
    const auto tracked = [&](const QByteArray& run) {
        return author.isEmpty() ? run
                                : "<w:ins w:id=\"" + QByteArray::number(id++) + "\" w:author=\"" + author +
                                      "\" w:date=\"2026-03-02T10:15:00Z\">" + run + "</w:ins>";
    };
    return tracked("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>") +
           tracked("<w:r><w:instrText xml:space=\"preserve\"> HYPERLINK " + instruction +
                   " </w:instrText></w:r>") +
           tracked("<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>") + tracked(result) +
           tracked("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
}

// A run styled as Word styles a hyperlink's text.
inline QByteArray hyperlinkRun(const QByteArray& text) {
    return "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>" + text + "</w:t></w:r>";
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

// The text of each paragraph of a part (Word's, LibreOffice's, DrawingML's), line breaks as
// "\n" and tabs as "\t".
inline QStringList paragraphs(const QByteArray& xml) {
    static const QStringList paragraphNames = {QStringLiteral("w:p"), QStringLiteral("text:p"),
                                               QStringLiteral("text:h"), QStringLiteral("a:p")};
    static const QStringList textHolders = {QStringLiteral("w:t"),    QStringLiteral("text:p"),
                                            QStringLiteral("text:h"), QStringLiteral("text:span"),
                                            QStringLiteral("text:a"), QStringLiteral("a:t")};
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
            else if (name == u"w:br" || name == u"text:line-break" || name == u"a:br")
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
