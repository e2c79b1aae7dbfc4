#include "odfpackage.h"

#include "zipcontainer.h"

#include "common/apperror.h"

#include <QXmlStreamWriter>

namespace {

const QByteArray kText = "application/vnd.oasis.opendocument.text";
const QByteArray kTemplate = "application/vnd.oasis.opendocument.text-template";
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kConfig = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:config:1.0");
const QString kSettingsSet = QStringLiteral("ooo:configuration-settings");
const QString kLineBreaks = QStringLiteral("DoNotJustifyLinesWithManualBreak");

constexpr qint64 kMaxListBytes = 1 << 20;
constexpr qint64 kMaxSettingsBytes = 8 << 20;

QString configName(const XmlPart::Element& element) {
    return element.attributes.value(kConfig, QStringLiteral("name")).toString();
}

} // namespace

OdfPackage::OdfPackage(const ZipContainer& zip, const QString& shownName)
    : m_zip(zip), m_shownName(shownName) {
    m_mimeTypeEntry = zip.indexOf(QStringLiteral("mimetype"));
    m_mimeType = m_mimeTypeEntry >= 0 ? zip.read(m_mimeTypeEntry, 256).trimmed() : QByteArray();
    const int content = zip.indexOf(QStringLiteral("content.xml"));
    if (!m_mimeType.startsWith(kText) || content < 0)
        throw AppError(QStringLiteral("O modelo \"%1\" não é um documento do LibreOffice Writer (.odt).")
                           .arg(shownName));
    m_parts.append({content, XmlPart::Dialect::OpenDocument, QStringLiteral("no texto")});
    const int styles = zip.indexOf(QStringLiteral("styles.xml"));
    if (styles >= 0)
        m_parts.append({styles, XmlPart::Dialect::OpenDocument, QStringLiteral("num cabeçalho ou rodapé")});
    const int meta = zip.indexOf(QStringLiteral("meta.xml"));
    if (meta >= 0)
        m_parts.append({meta, XmlPart::Dialect::Data, QStringLiteral("nas propriedades do documento")});
}

QByteArray OdfPackage::documentMimeType() const {
    return m_mimeType == kTemplate ? kText : m_mimeType;
}

PackageChanges OdfPackage::changes(bool lineBreaksUnjustified) const {
    PackageChanges changes;
    const int settings = m_zip.indexOf(QStringLiteral("settings.xml"));
    const bool settingsAdded = lineBreaksUnjustified && settings < 0;
    if (lineBreaksUnjustified && settings >= 0)
        changes.rewritten.insert(settings, editedSettings(m_zip.read(settings, kMaxSettingsBytes)));
    if (settingsAdded)
        changes.added.append(
            {QStringLiteral("settings.xml"), editedSettings("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                            "<office:document-settings xmlns:office=\"" +
                                                            kOffice.toUtf8() + "\"/>")});
    const int manifest = m_zip.indexOf(QStringLiteral("META-INF/manifest.xml"));
    if (manifest >= 0 && (settingsAdded || m_mimeType == kTemplate))
        changes.rewritten.insert(manifest, editedManifest(settingsAdded));
    return changes;
}

// The manifest with the whole document a Writer document, and the settings listed when
// they are new: LibreOffice takes a part the manifest does not list for a damaged file.
QByteArray OdfPackage::editedManifest(bool settingsAdded) const {
    XmlPart::Edits edits;
    edits.attributes = [&](const QList<XmlPart::Element>& path, QXmlStreamAttributes& attributes) {
        if (path.size() != 2 || !path.last().is(kManifest, u"file-entry") ||
            attributes.value(kManifest, QStringLiteral("full-path")) != u"/" ||
            attributes.value(kManifest, QStringLiteral("media-type")) != QString::fromLatin1(kTemplate))
            return;
        for (QXmlStreamAttribute& attribute : attributes) {
            if (attribute.namespaceUri() == kManifest && attribute.name() == u"media-type")
                attribute =
                    QXmlStreamAttribute(attribute.qualifiedName().toString(), QString::fromLatin1(kText));
        }
    };
    edits.atEnd = [&](const QList<XmlPart::Element>& path, QXmlStreamWriter& writer) {
        if (path.size() != 1 || !settingsAdded)
            return;
        const XmlPart::Element& root = path.last();
        writer.writeEmptyElement(root.qualified(QStringLiteral("file-entry")));
        writer.writeAttribute(root.qualified(QStringLiteral("full-path")), QStringLiteral("settings.xml"));
        writer.writeAttribute(root.qualified(QStringLiteral("media-type")), QStringLiteral("text/xml"));
    };
    const int manifest = m_zip.indexOf(QStringLiteral("META-INF/manifest.xml"));
    return XmlPart::edit(m_zip.read(manifest, kMaxListBytes), edits, m_shownName);
}

// LibreOffice's settings with DoNotJustifyLinesWithManualBreak: a line that ends in a line
// break is not stretched to the margin in a justified paragraph.
QByteArray OdfPackage::editedSettings(const QByteArray& settings) const {
    bool setThere = false;
    bool settingsThere = false;
    // The item, with the prefix `set` has (one of the config namespace).
    const auto item = [](QXmlStreamWriter& writer, const XmlPart::Element& set) {
        writer.writeStartElement(set.qualified(QStringLiteral("config-item")));
        writer.writeAttribute(set.qualified(QStringLiteral("name")), kLineBreaks);
        writer.writeAttribute(set.qualified(QStringLiteral("type")), QStringLiteral("boolean"));
        writer.writeCharacters(QStringLiteral("true"));
        writer.writeEndElement();
    };
    const auto newSet = [&](QXmlStreamWriter& writer) {
        const XmlPart::Element set{kConfig, QStringLiteral("config-item-set"), QStringLiteral("config"), {}};
        writer.writeStartElement(set.qualified(set.name));
        writer.writeAttribute(QStringLiteral("xmlns:config"), kConfig);
        writer.writeAttribute(set.qualified(QStringLiteral("name")), kSettingsSet);
        item(writer, set);
        writer.writeEndElement();
    };
    const auto isSet = [](const QList<XmlPart::Element>& path) {
        return path.size() == 3 && path[1].is(kOffice, u"settings") &&
               path[2].is(kConfig, u"config-item-set") && configName(path[2]) == kSettingsSet;
    };
    XmlPart::Edits edits;
    edits.drop = [&](const QList<XmlPart::Element>& path) {
        return path.size() == 4 && isSet(path.mid(0, 3)) && path.last().is(kConfig, u"config-item") &&
               configName(path.last()) == kLineBreaks;
    };
    edits.atEnd = [&](const QList<XmlPart::Element>& path, QXmlStreamWriter& writer) {
        if (isSet(path)) {
            item(writer, path.last());
            setThere = true;
        } else if (path.size() == 2 && path.last().is(kOffice, u"settings")) {
            if (!setThere)
                newSet(writer);
            settingsThere = true;
        } else if (path.size() == 1 && !settingsThere) {
            writer.writeStartElement(path.last().qualified(QStringLiteral("settings")));
            newSet(writer);
            writer.writeEndElement();
        }
    };
    return XmlPart::edit(settings, edits, m_shownName);
}
