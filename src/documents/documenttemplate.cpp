#include "documenttemplate.h"

#include "compiledpart.h"
#include "fieldscanner.h"
#include "htmlpart.h"
#include "xmlpart.h"
#include "zipcontainer.h"

#include "common/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace {

const QString kOdfMimeType = QStringLiteral("mimetype");

// A part of the container whose text is filled.
struct TextPart {
    int entry = -1; // in the container; -1 for a letter
    QByteArray xml;
    QList<FieldScanner::Match> matches;
};

// The parts of a Word document that hold text, by the content types its
// [Content_Types].xml gives them: the document itself, headers, footers and notes.
QList<int> wordTextParts(const ZipContainer& zip, const QString& shownName) {
    const int types = zip.indexOf(QStringLiteral("[Content_Types].xml"));
    if (types < 0)
        throw AppError(QStringLiteral("O modelo \"%1\" não é um documento do Word (.docx).").arg(shownName));
    static const QStringList textKinds = {QStringLiteral(".main+xml"), QStringLiteral(".header+xml"),
                                          QStringLiteral(".footer+xml"), QStringLiteral(".footnotes+xml"),
                                          QStringLiteral(".endnotes+xml")};
    QXmlStreamReader reader(zip.read(types, 1 << 20));
    QList<int> parts;
    bool mainFound = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"Override")
            continue;
        const QString type = reader.attributes().value(QStringLiteral("ContentType")).toString();
        const QString name = reader.attributes().value(QStringLiteral("PartName")).toString();
        const bool word = type.startsWith(QStringLiteral("application/vnd.openxmlformats-officedocument."
                                                         "wordprocessingml.")) ||
                          type.startsWith(QStringLiteral("application/vnd.ms-word."));
        const auto kind = std::find_if(textKinds.begin(), textKinds.end(),
                                       [&](const QString& ending) { return type.endsWith(ending); });
        const int entry = zip.indexOf(name.startsWith(u'/') ? name.mid(1) : name);
        if (!word || kind == textKinds.end() || entry < 0 || parts.contains(entry))
            continue;
        parts.append(entry);
        mainFound = mainFound || kind == textKinds.begin();
    }
    if (reader.hasError() || !mainFound)
        throw AppError(
            QStringLiteral("O modelo \"%1\" não é um documento do Word (.docx) válido.").arg(shownName));
    return parts;
}

QList<int> openDocumentTextParts(const ZipContainer& zip, const QString& shownName) {
    const int mimeType = zip.indexOf(kOdfMimeType);
    const QByteArray type = mimeType >= 0 ? zip.read(mimeType, 256) : QByteArray();
    const int content = zip.indexOf(QStringLiteral("content.xml"));
    if (!type.startsWith("application/vnd.oasis.opendocument.text") || content < 0)
        throw AppError(QStringLiteral("O modelo \"%1\" não é um documento do LibreOffice Writer (.odt).")
                           .arg(shownName));
    QList<int> parts{content};
    const int styles = zip.indexOf(QStringLiteral("styles.xml")); // headers and footers
    if (styles >= 0)
        parts.append(styles);
    return parts;
}

void textWithinLimit(qint64 bytes, const QString& shownName) {
    if (bytes > DocumentTemplate::kMaxTextBytes)
        throw AppError(
            QStringLiteral("O modelo \"%1\" tem %2 MB de texto, mais que os %3 MB que o Velmora preenche.")
                .arg(shownName)
                .arg(bytes >> 20)
                .arg(DocumentTemplate::kMaxTextBytes >> 20));
}

QByteArray readTemplateFile(const QString& path, const QString& shownName) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("O modelo \"%1\" não pôde ser aberto: %2").arg(shownName, file.errorString()));
    if (file.size() > DocumentTemplate::kMaxFileBytes)
        throw AppError(QStringLiteral("O modelo \"%1\" tem %2 MB, mais que os %3 MB de um modelo.")
                           .arg(shownName)
                           .arg(file.size() >> 20)
                           .arg(DocumentTemplate::kMaxFileBytes >> 20));
    QByteArray bytes = file.read(DocumentTemplate::kMaxFileBytes + 1);
    if (bytes.size() > DocumentTemplate::kMaxFileBytes || file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("O modelo \"%1\" não pôde ser lido.").arg(shownName));
    return bytes;
}

} // namespace

struct DocumentTemplate::State {
    Kind kind = Kind::Html;
    QString path;
    QString shownName;
    std::unique_ptr<ZipContainer> zip;
    HtmlPart::Decoded letter;
    QList<TextPart> parts;

    QStringList keys;  // each field once, as DocumentFields::key() gives it
    QStringList typed; // as first typed

    // The parts made ready for the fields the values knew when they were last made.
    mutable QList<bool> compiledFor;
    mutable QList<CompiledPart> compiled;

    void findFields() {
        QHash<QString, int> seen;
        for (const TextPart& part : std::as_const(parts)) {
            for (const FieldScanner::Match& match : part.matches) {
                const QString fieldKey = DocumentFields::key(match.typed);
                if (seen.contains(fieldKey))
                    continue;
                seen.insert(fieldKey, static_cast<int>(keys.size()));
                keys.append(fieldKey);
                typed.append(match.typed);
            }
        }
    }

    void compile(const QList<bool>& known) const {
        compiled.clear();
        for (const TextPart& part : parts) {
            const FieldCuts cuts = FieldCuts::of(part.matches, [&](const FieldScanner::Match& match) {
                const int field = static_cast<int>(keys.indexOf(DocumentFields::key(match.typed)));
                return known[field] ? field : -1;
            });
            if (kind == Kind::Html)
                compiled.append(HtmlPart::compile(letter, cuts));
            else
                compiled.append(XmlPart::compile(part.xml, dialect(), cuts, partName(part)));
        }
        compiledFor = known;
    }

    XmlPart::Dialect dialect() const {
        return kind == Kind::Word ? XmlPart::Dialect::Word : XmlPart::Dialect::OpenDocument;
    }
    QString partName(const TextPart& part) const {
        return part.entry < 0 ? shownName
                              : shownName + QStringLiteral(" (") + zip->entries()[part.entry].name + u')';
    }
};

DocumentTemplate::DocumentTemplate(const QString& path) : d(std::make_unique<State>()) {
    const QFileInfo info(path);
    d->path = info.absoluteFilePath();
    d->shownName = info.fileName();
    const QString suffix = info.suffix().toLower();
    if (suffix == u"odt")
        d->kind = Kind::OpenDocument;
    else if (suffix == u"docx")
        d->kind = Kind::Word;
    else if (suffix == u"htm" || suffix == u"html")
        d->kind = Kind::Html;
    else
        throw AppError(
            QStringLiteral("O modelo \"%1\" não é de um tipo que o Velmora preencha: os modelos são "
                           "documentos do LibreOffice (.odt), do Word (.docx) ou formulários (.htm).")
                .arg(d->shownName));

    const QByteArray bytes = readTemplateFile(path, d->shownName);
    if (d->kind == Kind::Html) {
        textWithinLimit(bytes.size(), d->shownName);
        d->letter = HtmlPart::decode(bytes, d->shownName);
        d->parts.append({-1, {}, HtmlPart::scan(d->letter.html, d->shownName)});
    } else {
        d->zip = std::make_unique<ZipContainer>(bytes, d->shownName);
        const QList<int> entries = d->kind == Kind::Word ? wordTextParts(*d->zip, d->shownName)
                                                         : openDocumentTextParts(*d->zip, d->shownName);
        qint64 text = 0;
        for (const int entry : entries)
            text += d->zip->entries()[entry].size;
        textWithinLimit(text, d->shownName);
        for (const int entry : entries) {
            TextPart part{entry, d->zip->read(entry, kMaxTextBytes), {}};
            part.matches = XmlPart::scan(part.xml, d->dialect(), d->partName(part));
            d->parts.append(part);
        }
    }
    d->findFields();
}

DocumentTemplate::~DocumentTemplate() = default;
DocumentTemplate::DocumentTemplate(DocumentTemplate&&) noexcept = default;
DocumentTemplate& DocumentTemplate::operator=(DocumentTemplate&&) noexcept = default;

QStringList DocumentTemplate::nameFilters() {
    return {QStringLiteral("*.odt"), QStringLiteral("*.docx"), QStringLiteral("*.htm"),
            QStringLiteral("*.html")};
}

bool DocumentTemplate::isTemplateName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return !fileName.startsWith(u'~') && !fileName.startsWith(QStringLiteral(".~lock.")) &&
           (suffix == u"odt" || suffix == u"docx" || suffix == u"htm" || suffix == u"html");
}

DocumentTemplate::Kind DocumentTemplate::kind() const {
    return d->kind;
}

QString DocumentTemplate::path() const {
    return d->path;
}

QString DocumentTemplate::title() const {
    return QFileInfo(d->path).completeBaseName();
}

QString DocumentTemplate::suffix() const {
    return QFileInfo(d->path).suffix().toLower();
}

QStringList DocumentTemplate::fields() const {
    return d->typed;
}

QStringList DocumentTemplate::unknownFields(const DocumentFields::Values& values) const {
    QStringList unknown;
    for (qsizetype i = 0; i < d->keys.size(); ++i) {
        if (!values.find(d->keys[i]))
            unknown.append(d->typed[i]);
    }
    return unknown;
}

QByteArray DocumentTemplate::fill(const DocumentFields::Values& values) const {
    QList<const QString*> texts;
    QList<bool> known;
    for (const QString& fieldKey : std::as_const(d->keys)) {
        texts.append(values.find(fieldKey));
        known.append(texts.last() != nullptr);
    }
    if (d->compiled.isEmpty() || d->compiledFor != known)
        d->compile(known);
    const auto length = [&](const CompiledPart::Place& place) { return texts[place.field]->size(); };

    if (d->kind == Kind::Html) {
        const HtmlPart::Encoding encoding = d->letter.encoding;
        return d->compiled.first().fill(
            [&](const CompiledPart::Place& place, QByteArray& out) {
                HtmlPart::appendValue(encoding, *texts[place.field], out);
            },
            length, kMaxDocumentBytes);
    }
    const XmlPart::Dialect dialect = d->dialect();
    QHash<int, QByteArray> filled;
    qint64 room = kMaxDocumentBytes;
    for (qsizetype i = 0; i < d->parts.size(); ++i) {
        const QByteArray part = d->compiled[i].fill(
            [&](const CompiledPart::Place& place, QByteArray& out) {
                XmlPart::appendValue(dialect, place.prefix, *texts[place.field], out);
            },
            length, room);
        room -= part.size();
        filled.insert(d->parts[i].entry, part);
    }
    // LibreOffice knows a document by its first entry, "mimetype", stored uncompressed.
    QList<ZipContainer::Output> outputs;
    const QList<ZipContainer::Entry>& entries = d->zip->entries();
    const int mimeType = d->kind == Kind::OpenDocument ? d->zip->indexOf(kOdfMimeType) : -1;
    if (mimeType >= 0)
        outputs.append({-1, kOdfMimeType, d->zip->read(mimeType, 256), true});
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        if (entry == mimeType)
            continue;
        if (filled.contains(entry))
            outputs.append({-1, entries[entry].name, filled.value(entry), false});
        else
            outputs.append({entry, {}, {}, false});
    }
    return d->zip->write(outputs);
}
