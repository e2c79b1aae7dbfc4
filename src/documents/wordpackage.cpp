#include "wordpackage.h"

#include "zipcontainer.h"

#include "common/apperror.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace {

const QString kWordTypes = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
const QString kDocumentType = kWordTypes + QStringLiteral("document.main+xml");
const QString kSettingsType = kWordTypes + QStringLiteral("settings+xml");
const QString kOfficeRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString kStrictRelationships =
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/");
const QString kSettingsRelationship = kOfficeRelationships + QStringLiteral("settings");
const QString kHyperlinkRelationship = kOfficeRelationships + QStringLiteral("hyperlink");
const QString kRelationships = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString kGlossaryType = kWordTypes + QStringLiteral("document.glossary+xml");

constexpr qint64 kMaxListBytes = 1 << 20;
constexpr qint64 kMaxSettingsBytes = 8 << 20;

// What Word's document may be: a document or a template, with macros or without.
bool isMainType(const QString& type) {
    return type == kDocumentType || type == kWordTypes + QStringLiteral("template.main+xml") ||
           type == QStringLiteral("application/vnd.ms-word.document.macroEnabled.main+xml") ||
           type == QStringLiteral("application/vnd.ms-word.template.macroEnabledTemplate.main+xml");
}

// The parts that carry macros, or keys and toolbars that call them: a .docx holds none.
bool isMacroType(const QString& type) {
    static const QStringList macros = {QStringLiteral("application/vnd.ms-office.vbaproject"),
                                       QStringLiteral("application/vnd.ms-office.vbaprojectsignature"),
                                       QStringLiteral("application/vnd.ms-office.vbaprojectsignatureagile"),
                                       QStringLiteral("application/vnd.ms-office.vbaprojectsignaturev3"),
                                       QStringLiteral("application/vnd.ms-word.vbadata+xml"),
                                       QStringLiteral("application/vnd.ms-word.keymapcustomizations+xml"),
                                       QStringLiteral("application/vnd.ms-word.attachedtoolbars")};
    return macros.contains(type.trimmed().toLower());
}

// Where the user sees the text of a part of each content type.
QString placeOf(const QString& type) {
    static const QList<std::pair<QString, QString>> places = {
        {QStringLiteral(".main+xml"), QStringLiteral("no texto")},
        {QStringLiteral(".header+xml"), QStringLiteral("num cabeçalho")},
        {QStringLiteral(".footer+xml"), QStringLiteral("num rodapé")},
        {QStringLiteral(".footnotes+xml"), QStringLiteral("nas notas de rodapé")},
        {QStringLiteral(".endnotes+xml"), QStringLiteral("nas notas de fim")}};
    if (type.startsWith(kWordTypes) || type.startsWith(QStringLiteral("application/vnd.ms-word."))) {
        for (const auto& [ending, place] : places) {
            if (type.endsWith(ending))
                return place;
        }
    }
    return {};
}

// Where the user sees the text of a chart's or a diagram's part (DrawingML).
QString drawingPlaceOf(const QString& type) {
    static const QHash<QString, QString> places = {
        {QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chart+xml"),
         QStringLiteral("num gráfico")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.chartshapes+xml"),
         QStringLiteral("num gráfico")},
        {QStringLiteral("application/vnd.ms-office.chartex+xml"), QStringLiteral("num gráfico")},
        {QStringLiteral("application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"),
         QStringLiteral("num diagrama (SmartArt)")},
        {QStringLiteral("application/vnd.ms-office.drawingml.diagramDrawing+xml"),
         QStringLiteral("num diagrama (SmartArt)")}};
    return places.value(type);
}

// A package kept whole inside the document: a chart's workbook, an embedded document.
bool isPackageType(const QString& type) {
    return type.startsWith(QStringLiteral("application/vnd.openxmlformats-officedocument.")) &&
           (type.endsWith(QStringLiteral(".sheet")) || type.endsWith(QStringLiteral(".document")) ||
            type.endsWith(QStringLiteral(".presentation")) || type.endsWith(QStringLiteral(".template")));
}

bool isPackageName(const QString& name) {
    static const QStringList suffixes = {QStringLiteral("xlsx"), QStringLiteral("xlsm"),
                                         QStringLiteral("docx"), QStringLiteral("docm"),
                                         QStringLiteral("pptx"), QStringLiteral("pptm")};
    return suffixes.contains(name.section(u'.', -1).toLower());
}

// The first "rIdN" none of `ids` is.
QString freeId(const QSet<QString>& ids) {
    int free = 1;
    while (ids.contains(QStringLiteral("rId%1").arg(free)))
        ++free;
    return QStringLiteral("rId%1").arg(free);
}

bool isPropertiesType(const QString& type) {
    return type == QStringLiteral("application/vnd.openxmlformats-package.core-properties+xml") ||
           type == QStringLiteral("application/vnd.openxmlformats-officedocument.extended-properties+xml") ||
           type == QStringLiteral("application/vnd.openxmlformats-officedocument.custom-properties+xml");
}

QString partNameOf(QStringView uri) {
    return (uri.startsWith(u'/') ? uri.mid(1) : uri).toString();
}

QString folderOf(const QString& partName) {
    const qsizetype slash = partName.lastIndexOf(u'/');
    return slash < 0 ? QString() : partName.left(slash + 1);
}

// "word/_rels/document.xml.rels" for "word/document.xml".
QString relationshipsPartOf(const QString& partName) {
    const qsizetype slash = partName.lastIndexOf(u'/');
    return folderOf(partName) + QStringLiteral("_rels/") + partName.mid(slash + 1) + QStringLiteral(".rels");
}

void setAttribute(QXmlStreamAttributes& attributes, const QString& name, const QString& value) {
    for (QXmlStreamAttribute& attribute : attributes) {
        if (attribute.qualifiedName() == name)
            attribute = QXmlStreamAttribute(name, value);
    }
}

// Word's settings before <w:compat> (all but these and other programs' own), and what comes
// before doNotExpandShiftReturn within it: the order Word's schema sets.
bool comesAfterCompat(const XmlPart::Element& element, const QString& word) {
    static const QSet<QString> after = {QStringLiteral("docVars"),
                                        QStringLiteral("rsids"),
                                        QStringLiteral("attachedSchema"),
                                        QStringLiteral("themeFontLang"),
                                        QStringLiteral("clrSchemeMapping"),
                                        QStringLiteral("doNotIncludeSubdocsInStats"),
                                        QStringLiteral("doNotAutoCompressPictures"),
                                        QStringLiteral("forceUpgrade"),
                                        QStringLiteral("captions"),
                                        QStringLiteral("readModeInkLockDown"),
                                        QStringLiteral("smartTagType"),
                                        QStringLiteral("shapeDefaults"),
                                        QStringLiteral("doNotEmbedSmartTags"),
                                        QStringLiteral("decimalSymbol"),
                                        QStringLiteral("listSeparator")};
    return element.namespaceUri != word || after.contains(element.name);
}

bool comesBeforeShiftReturn(const XmlPart::Element& element) {
    static const QSet<QString> before = {QStringLiteral("useSingleBorderforContiguousCells"),
                                         QStringLiteral("wpJustification"),
                                         QStringLiteral("noTabHangInd"),
                                         QStringLiteral("noLeading"),
                                         QStringLiteral("spaceForUL"),
                                         QStringLiteral("noColumnBalance"),
                                         QStringLiteral("balanceSingleByteDoubleByteWidth"),
                                         QStringLiteral("noExtraLineSpacing"),
                                         QStringLiteral("doNotLeaveBackslashAlone"),
                                         QStringLiteral("ulTrailSpace")};
    return before.contains(element.name);
}

bool hasCompat(const QByteArray& settings) {
    QXmlStreamReader reader(settings);
    int depth = 0;
    QString word;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth == 1)
                word = reader.namespaceUri().toString();
            else if (depth == 2 && reader.namespaceUri() == word && reader.name() == u"compat")
                return true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return false;
}

} // namespace

WordPackage::WordPackage(const ZipContainer& zip, const QString& shownName)
    : m_zip(zip), m_shownName(shownName) {
    readContentTypes();
    findParts();
}

void WordPackage::readContentTypes() {
    m_typesEntry = m_zip.indexOf(QStringLiteral("[Content_Types].xml"));
    if (m_typesEntry < 0)
        throw AppError(
            QStringLiteral("O modelo \"%1\" não é um documento do Word (.docx).").arg(m_shownName));
    QXmlStreamReader reader(m_zip.read(m_typesEntry, kMaxListBytes));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString type = reader.attributes().value(QStringLiteral("ContentType")).toString().trimmed();
        if (reader.name() == u"Override")
            m_overrides.insert(
                partNameOf(reader.attributes().value(QStringLiteral("PartName"))).toCaseFolded(), type);
        else if (reader.name() == u"Default")
            m_defaults.insert(
                reader.attributes().value(QStringLiteral("Extension")).toString().toCaseFolded(), type);
    }
    if (reader.hasError())
        throw AppError(
            QStringLiteral("O modelo \"%1\" não é um documento do Word (.docx) válido.").arg(m_shownName));
}

QString WordPackage::contentTypeOf(const QString& entryName) const {
    const auto found = m_overrides.constFind(entryName.toCaseFolded());
    if (found != m_overrides.constEnd())
        return found.value();
    return m_defaults.value(entryName.section(u'.', -1).toCaseFolded());
}

// The relationships a part has, each target the name of the entry it points to.
QList<WordPackage::Relationship> WordPackage::relationshipsOf(const QString& partName) const {
    const int entry = m_zip.indexOf(relationshipsPartOf(partName));
    if (entry < 0)
        return {};
    QXmlStreamReader reader(m_zip.read(entry, kMaxListBytes));
    QList<Relationship> relationships;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        Relationship relationship{attributes.value(QStringLiteral("Id")).toString(),
                                  attributes.value(QStringLiteral("Type")).toString(),
                                  {}};
        const QString target = attributes.value(QStringLiteral("Target")).toString();
        if (attributes.value(QStringLiteral("TargetMode")) != u"External" && !target.isEmpty()) {
            const QString path =
                QDir::cleanPath(target.startsWith(u'/') ? target.mid(1) : folderOf(partName) + target);
            if (!path.startsWith(QStringLiteral("../")))
                relationship.target = path;
        }
        relationships.append(relationship);
    }
    if (reader.hasError())
        throw AppError(
            QStringLiteral("O modelo \"%1\" está danificado: a lista de partes de %2 não é válida.")
                .arg(m_shownName, partName));
    return relationships;
}

void WordPackage::findParts() {
    const QList<ZipContainer::Entry>& entries = m_zip.entries();
    QSet<int> listed;
    const auto add = [&](int entry, XmlPart::Dialect dialect, const QString& place) {
        if (entry >= 0 && !listed.contains(entry)) {
            listed.insert(entry);
            m_parts.append({entry, dialect, place});
        }
    };
    // The document first, then its headers, footers and notes in the order the list gives them.
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        const QString type = contentTypeOf(entries[entry].name);
        if (isMainType(type) && m_main.isEmpty()) {
            m_main = entries[entry].name;
            add(entry, XmlPart::Dialect::Word, placeOf(type));
        }
        if (isMacroType(type))
            m_macros.insert(entry);
    }
    if (m_main.isEmpty())
        throw AppError(
            QStringLiteral("O modelo \"%1\" não é um documento do Word (.docx) válido.").arg(m_shownName));
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        const QString place = placeOf(contentTypeOf(entries[entry].name));
        if (!place.isEmpty())
            add(entry, XmlPart::Dialect::Word, place);
    }
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        const QString place = drawingPlaceOf(contentTypeOf(entries[entry].name));
        if (!place.isEmpty())
            add(entry, XmlPart::Dialect::Drawing, place);
    }
    const QString properties = QStringLiteral("nas propriedades do documento");
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        if (isPropertiesType(contentTypeOf(entries[entry].name)))
            add(entry, XmlPart::Dialect::Data, properties);
    }
    for (const Relationship& relationship : relationshipsOf(m_main)) {
        if (relationship.type.endsWith(QStringLiteral("/customXml")))
            add(m_zip.indexOf(relationship.target), XmlPart::Dialect::Data,
                QStringLiteral("nos dados dos controles de conteúdo"));
    }
    // The macros' own lists of relationships go with them.
    for (const int macro : QSet<int>(m_macros)) {
        const int relationships = m_zip.indexOf(relationshipsPartOf(entries[macro].name));
        if (relationships >= 0)
            m_macros.insert(relationships);
    }
    findSettings();
    findUnfilledParts();
}

// Word reads the settings the document's relationships name; a glossary (the texts its
// content controls show when empty) has settings of its own, of the same type.
void WordPackage::findSettings() {
    for (const Relationship& relationship : relationshipsOf(m_main)) {
        if ((relationship.type == kSettingsRelationship ||
             relationship.type == kStrictRelationships + QStringLiteral("settings")) &&
            !relationship.target.isEmpty()) {
            m_settingsName = relationship.target;
            m_settings = m_zip.indexOf(m_settingsName);
            return;
        }
    }
}

void WordPackage::findUnfilledParts() {
    const QList<ZipContainer::Entry>& entries = m_zip.entries();
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        const QString type = contentTypeOf(entries[entry].name);
        if (type == kGlossaryType)
            m_unfilled.append({entry, XmlPart::Dialect::Word,
                               QStringLiteral("nos textos que os controles de conteúdo mostram vazios")});
        else if (isPackageType(type) || isPackageName(entries[entry].name))
            m_embedded.append(entry);
    }
}

QString WordPackage::addLink(int entry, const QString& target) {
    QSet<QString> ids;
    for (const Relationship& relationship : relationshipsOf(m_zip.entries()[entry].name))
        ids.insert(relationship.id);
    QList<std::pair<QString, QString>>& links = m_links[entry];
    for (const auto& [id, address] : std::as_const(links))
        ids.insert(id);
    links.append({freeId(ids), target});
    return links.last().first;
}

// Settings for a document that has none: those its relationships name, or a name of their
// own that its relationships are given.
WordPackage::NewSettings WordPackage::newSettings() const {
    if (!m_settingsName.isEmpty())
        return {m_settingsName, false};
    QString name = folderOf(m_main) + QStringLiteral("settings.xml");
    for (int number = 2; m_zip.indexOf(name) >= 0; ++number)
        name = folderOf(m_main) + QStringLiteral("settings%1.xml").arg(number);
    return {name, true};
}

PackageChanges WordPackage::changes(bool lineBreaksUnjustified) const {
    PackageChanges changes;
    changes.dropped = m_macros;
    NewSettings settings;
    if (lineBreaksUnjustified && m_settings >= 0) {
        changes.rewritten.insert(m_settings, editedSettings(m_zip.read(m_settings, kMaxSettingsBytes)));
    } else if (lineBreaksUnjustified) {
        settings = newSettings();
        changes.added.append(
            {settings.name, editedSettings(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>)")});
    }
    if (contentTypeOf(m_main) != kDocumentType || !m_macros.isEmpty() || !settings.name.isEmpty())
        changes.rewritten.insert(m_typesEntry, editedContentTypes(settings));
    // The parts whose relationships change, in the container's order.
    QList<int> relating(m_links.keyBegin(), m_links.keyEnd());
    const int main = m_zip.indexOf(m_main);
    if ((!m_macros.isEmpty() || settings.related) && !m_links.contains(main))
        relating.append(main);
    std::sort(relating.begin(), relating.end());
    for (const int part : std::as_const(relating)) {
        const QString partName = m_zip.entries()[part].name;
        const QString relationships = relationshipsPartOf(partName);
        const int entry = m_zip.indexOf(relationships);
        const QByteArray edited = editedRelationships(partName, part == main ? settings : NewSettings());
        if (entry >= 0)
            changes.rewritten.insert(entry, edited);
        else
            changes.added.append({relationships, edited});
    }
    return changes;
}

QByteArray WordPackage::editedContentTypes(const NewSettings& settings) const {
    XmlPart::Edits edits;
    edits.drop = [&](const QList<XmlPart::Element>& path) {
        if (path.size() != 2)
            return false;
        const XmlPart::Element& element = path.last();
        if (isMacroType(element.attributes.value(QStringLiteral("ContentType")).toString()))
            return true;
        const QString part = partNameOf(element.attributes.value(QStringLiteral("PartName")));
        return element.name == u"Override" && m_macros.contains(m_zip.indexOf(part));
    };
    edits.attributes = [&](const QList<XmlPart::Element>& path, QXmlStreamAttributes& attributes) {
        if (path.size() == 2 && path.last().name == u"Override" &&
            partNameOf(attributes.value(QStringLiteral("PartName"))).compare(m_main, Qt::CaseInsensitive) ==
                0)
            setAttribute(attributes, QStringLiteral("ContentType"), kDocumentType);
    };
    edits.atEnd = [&](const QList<XmlPart::Element>& path, QXmlStreamWriter& writer) {
        if (path.size() != 1 || settings.name.isEmpty())
            return;
        writer.writeEmptyElement(path.last().qualified(QStringLiteral("Override")));
        writer.writeAttribute(QStringLiteral("PartName"), u'/' + settings.name);
        writer.writeAttribute(QStringLiteral("ContentType"), kSettingsType);
    };
    return XmlPart::edit(m_zip.read(m_typesEntry, kMaxListBytes), edits, m_shownName);
}

// A part's relationships without those to macros, with the links added, and with one to new
// settings.
QByteArray WordPackage::editedRelationships(const QString& partName, const NewSettings& settings) const {
    const QList<Relationship> relationships = relationshipsOf(partName);
    const QList<std::pair<QString, QString>> links = m_links.value(m_zip.indexOf(partName));
    QSet<QString> ids;
    for (const Relationship& relationship : relationships)
        ids.insert(relationship.id);
    for (const auto& [id, address] : links)
        ids.insert(id);
    XmlPart::Edits edits;
    edits.drop = [&](const QList<XmlPart::Element>& path) {
        const QString id = path.last().attributes.value(QStringLiteral("Id")).toString();
        return path.size() == 2 &&
               std::any_of(relationships.begin(), relationships.end(), [&](const auto& r) {
                   return r.id == id && !r.target.isEmpty() && m_macros.contains(m_zip.indexOf(r.target));
               });
    };
    edits.atEnd = [&](const QList<XmlPart::Element>& path, QXmlStreamWriter& writer) {
        if (path.size() != 1)
            return;
        const QString relationship = path.last().qualified(QStringLiteral("Relationship"));
        for (const auto& [id, address] : links) {
            writer.writeEmptyElement(relationship);
            writer.writeAttribute(QStringLiteral("Id"), id);
            writer.writeAttribute(QStringLiteral("Type"), kHyperlinkRelationship);
            writer.writeAttribute(QStringLiteral("Target"), address);
            writer.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
        }
        if (settings.related) {
            writer.writeEmptyElement(relationship);
            writer.writeAttribute(QStringLiteral("Id"), freeId(ids));
            writer.writeAttribute(QStringLiteral("Type"), kSettingsRelationship);
            writer.writeAttribute(QStringLiteral("Target"), settings.name.mid(folderOf(partName).size()));
        }
    };
    const int entry = m_zip.indexOf(relationshipsPartOf(partName));
    const QByteArray xml = entry >= 0
                               ? m_zip.read(entry, kMaxListBytes)
                               : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                            "<Relationships xmlns=\"") +
                                     kRelationships.toUtf8() + "\"/>";
    return XmlPart::edit(xml, edits, m_shownName);
}

// Word's settings with <w:doNotExpandShiftReturn/>: a line that ends in a line break is not
// stretched to the margin in a justified paragraph. Word and LibreOffice both honour it.
QByteArray WordPackage::editedSettings(const QByteArray& settings) const {
    const bool compatThere = hasCompat(settings);
    bool written = false;
    const auto flag = [&](const XmlPart::Element& root, QXmlStreamWriter& writer, bool withCompat) {
        if (withCompat)
            writer.writeStartElement(root.qualified(QStringLiteral("compat")));
        writer.writeEmptyElement(root.qualified(QStringLiteral("doNotExpandShiftReturn")));
        if (withCompat)
            writer.writeEndElement();
        written = true;
    };
    const auto inCompat = [](const QList<XmlPart::Element>& path) {
        return path.size() >= 2 && path[1].namespaceUri == path[0].namespaceUri && path[1].name == u"compat";
    };
    XmlPart::Edits edits;
    edits.drop = [&](const QList<XmlPart::Element>& path) {
        return path.size() == 3 && inCompat(path) && path.last().name == u"doNotExpandShiftReturn";
    };
    edits.before = [&](const QList<XmlPart::Element>& path, QXmlStreamWriter& writer) {
        if (written)
            return;
        if (compatThere && path.size() == 3 && inCompat(path) && !comesBeforeShiftReturn(path.last()))
            flag(path[0], writer, false);
        else if (!compatThere && path.size() == 2 && comesAfterCompat(path.last(), path[0].namespaceUri))
            flag(path[0], writer, true);
    };
    edits.atEnd = [&](const QList<XmlPart::Element>& path, QXmlStreamWriter& writer) {
        if (written)
            return;
        if (compatThere && path.size() == 2 && inCompat(path))
            flag(path[0], writer, false);
        else if (!compatThere && path.size() == 1)
            flag(path[0], writer, true);
    };
    return XmlPart::edit(settings, edits, m_shownName);
}
