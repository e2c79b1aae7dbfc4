#include "documenttemplate.h"

#include "compiledpart.h"
#include "fieldinstruction.h"
#include "fieldscanner.h"
#include "htmlpart.h"
#include "odfpackage.h"
#include "wordpackage.h"
#include "xmlpart.h"
#include "zipcontainer.h"

#include "common/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <optional>

namespace {

const QString kOdfMimeType = QStringLiteral("mimetype");
// The file names of templates, in lower case.
const QStringList kSuffixes = {QStringLiteral("odt"),  QStringLiteral("ott"),  QStringLiteral("docx"),
                               QStringLiteral("dotx"), QStringLiteral("dotm"), QStringLiteral("htm"),
                               QStringLiteral("html")};

// A part of the container, or the letter, whose text is filled.
struct TextPart {
    int entry = -1; // in the container; -1 for a letter
    XmlPart::Dialect dialect = XmlPart::Dialect::Word;
    QString place; // where the user sees its text: "no texto"
    QByteArray xml;
    ScannedText scanned;
    QSet<int> plainFields;           // of the word processor, made plain text
    QHash<int, XmlPart::Link> links; // of those, the hyperlinks (Word's)
};

QString problemText(const FieldScanner::Stray& stray, const QString& place) {
    switch (stray.kind) {
    case FieldScanner::Stray::Kind::Opening:
        return QStringLiteral("\"{{\" sem \"}}\" %1: %2").arg(place, stray.around);
    case FieldScanner::Stray::Kind::Closing:
        return QStringLiteral("\"}}\" sem \"{{\" %1: %2").arg(place, stray.around);
    case FieldScanner::Stray::Kind::Nameless:
        break;
    }
    return QStringLiteral("\"{{ }}\" sem o nome de um campo %1: %2").arg(place, stray.around);
}

// The word processor's fields (by number) whose result shows one of the template's fields.
// They are made plain text, so that no program computes them again: the value, or the field
// left as typed, is what the document and its PDF show.
QSet<int> fieldsShowingFields(const ScannedText& scanned) {
    QSet<int> showing;
    for (int field = 0; field < static_cast<int>(scanned.fieldResults.size()); ++field) {
        const auto [first, last] = scanned.fieldResults[field];
        const auto match = std::lower_bound(
            scanned.matches.begin(), scanned.matches.end(), first,
            [](const FieldScanner::Match& found, int piece) { return found.firstPiece < piece; });
        if (first >= 0 && match != scanned.matches.end() && match->firstPiece <= last)
            showing.insert(field);
    }
    return showing;
}

// Word's HYPERLINK fields among those made plain, each a hyperlink to where it leads.
QHash<int, XmlPart::Link> linksOf(const TextPart& part, WordPackage& word) {
    QList<int> fields(part.plainFields.begin(), part.plainFields.end());
    std::sort(fields.begin(), fields.end());
    QHash<int, XmlPart::Link> links;
    for (const int field : std::as_const(fields)) {
        const auto link = FieldInstruction::hyperlink(part.scanned.fieldInstructions.value(field));
        if (!link)
            continue;
        XmlPart::Link made{{}, link->anchor, link->tooltip, link->frame};
        if (!link->address.isEmpty())
            made.relationship = word.addLink(part.entry, link->address);
        links.insert(field, made);
    }
    return links;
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
    PackageChanges changes;
    int mimeTypeEntry = -1;
    QByteArray mimeType; // a Writer document's, as its documents have it

    QStringList keys;  // each field once, as DocumentFields::key() gives it
    QStringList typed; // as first typed
    QStringList problems;
    QStringList leftOut;
    QStringList unfilled;

    // The parts made ready for the fields the values knew when they were last made.
    mutable QList<bool> compiledFor;
    mutable QList<CompiledPart> compiled;

    void findFields() {
        QHash<QString, int> seen;
        for (const TextPart& part : std::as_const(parts)) {
            for (const FieldScanner::Match& match : part.scanned.matches) {
                const QString fieldKey = DocumentFields::key(match.typed);
                if (seen.contains(fieldKey))
                    continue;
                seen.insert(fieldKey, static_cast<int>(keys.size()));
                keys.append(fieldKey);
                typed.append(match.typed);
            }
            for (const FieldScanner::Stray& stray : part.scanned.strays)
                problems.append(problemText(stray, part.place));
        }
    }

    void compile(const QList<bool>& known) const {
        compiled.clear();
        for (const TextPart& part : parts) {
            const FieldCuts cuts = FieldCuts::of(part.scanned.matches, [&](const FieldScanner::Match& match) {
                const int field = static_cast<int>(keys.indexOf(DocumentFields::key(match.typed)));
                return known[field] ? field : -1;
            });
            if (kind == Kind::Html)
                compiled.append(HtmlPart::compile(letter, cuts));
            else
                compiled.append(XmlPart::compile(part.xml, part.dialect, cuts, part.plainFields, part.links,
                                                 partName(part)));
        }
        compiledFor = known;
    }

    QString partName(const TextPart& part) const {
        return part.entry < 0 ? shownName
                              : shownName + QStringLiteral(" (") + zip->entries()[part.entry].name + u')';
    }

    void readContainer(const QByteArray& bytes);
    // The parts looked through for fields that are not filled.
    struct UnfilledSearch {
        qint64 looked = 0;   // their bytes, in all
        QSet<QString> named; // the lines said
        // Whether a part of `size` bytes more is looked through; the user is told when not.
        bool mayLook(qint64 size, const QString& where, QStringList& unfilled);
    };
    void findUnfilled(const WordPackage& word);
    void noteUnfilled(const ScannedText& scanned, const QString& where, UnfilledSearch& search);
};

// The parts of the container whose text is filled, read and scanned, and what else the
// documents made from it change.
void DocumentTemplate::State::readContainer(const QByteArray& bytes) {
    zip = std::make_unique<ZipContainer>(bytes, shownName);
    std::optional<WordPackage> word;
    std::optional<OdfPackage> writer;
    if (kind == Kind::Word)
        word.emplace(*zip, shownName);
    else
        writer.emplace(*zip, shownName);
    const QList<FilledPart>& filled = word ? word->parts() : writer->parts();
    qint64 text = 0;
    for (const FilledPart& part : filled)
        text += zip->entries()[part.entry].size;
    textWithinLimit(text, shownName);
    bool textHasFields = false;
    for (const FilledPart& found : filled) {
        TextPart part{found.entry, found.dialect, found.place, zip->read(found.entry, kMaxTextBytes), {}, {},
                      {}};
        part.scanned = XmlPart::scan(part.xml, part.dialect, partName(part));
        part.plainFields = fieldsShowingFields(part.scanned);
        if (word && part.dialect == XmlPart::Dialect::Word)
            part.links = linksOf(part, *word);
        textHasFields =
            textHasFields || (part.dialect != XmlPart::Dialect::Data && !part.scanned.matches.isEmpty());
        parts.append(part);
    }
    if (word)
        findUnfilled(*word);
    // A value's line break in a justified paragraph must not stretch the line before it.
    changes = word ? word->changes(textHasFields) : writer->changes(textHasFields);
    if (word && word->hasMacros())
        leftOut.append(
            QStringLiteral("As macros do modelo não passam para os documentos: um documento do Word "
                           "(.docx) não as tem."));
    if (writer) {
        mimeTypeEntry = writer->mimeTypeEntry();
        mimeType = writer->documentMimeType();
    }
}

// The fields of the parts that are not filled, named with where they are, before anything is
// written; what is too much to look through, or cannot be read, is said instead.
void DocumentTemplate::State::findUnfilled(const WordPackage& word) {
    UnfilledSearch search;
    for (const FilledPart& part : word.unfilledParts()) {
        const QString where = QStringLiteral("%1 (%2)").arg(part.place, zip->entries()[part.entry].name);
        try {
            if (search.mayLook(zip->entries()[part.entry].size, where, unfilled))
                noteUnfilled(XmlPart::scan(zip->read(part.entry, kMaxTextBytes), part.dialect, shownName),
                             where, search);
        } catch (const AppError& error) {
            unfilled.append(
                QStringLiteral("Não foi possível procurar campos %1: %2").arg(where, error.message()));
        }
    }
    for (const int entry : word.embeddedPackages()) {
        const QString name = zip->entries()[entry].name;
        try {
            const ZipContainer embedded(zip->read(entry, kMaxFileBytes),
                                        QStringLiteral("%1 (%2)").arg(shownName, name));
            for (int inner = 0; inner < static_cast<int>(embedded.entries().size()); ++inner) {
                const QString innerName = embedded.entries()[inner].name;
                const QString where = QStringLiteral("num objeto incorporado (%1: %2)").arg(name, innerName);
                if (innerName.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) &&
                    innerName != QStringLiteral("[Content_Types].xml") &&
                    search.mayLook(embedded.entries()[inner].size, where, unfilled))
                    noteUnfilled(
                        XmlPart::scan(embedded.read(inner, kMaxTextBytes), XmlPart::Dialect::Data, shownName),
                        where, search);
            }
        } catch (const AppError& error) {
            unfilled.append(
                QStringLiteral("O objeto incorporado %1 não pôde ser lido para procurar campos: %2")
                    .arg(name, error.message()));
        }
    }
}

bool DocumentTemplate::State::UnfilledSearch::mayLook(qint64 size, const QString& where,
                                                      QStringList& unfilled) {
    looked += size;
    if (looked <= kMaxTextBytes)
        return true;
    unfilled.append(
        QStringLiteral("O Velmora não procurou campos %1: o modelo tem texto demais.").arg(where));
    return false;
}

void DocumentTemplate::State::noteUnfilled(const ScannedText& scanned, const QString& where,
                                           UnfilledSearch& search) {
    for (const FieldScanner::Match& match : scanned.matches) {
        const QString line = DocumentFields::written(match.typed) + u' ' + where;
        if (!search.named.contains(line)) {
            search.named.insert(line);
            unfilled.append(line);
        }
    }
}

DocumentTemplate::DocumentTemplate(const QString& path) : d(std::make_unique<State>()) {
    const QFileInfo info(path);
    d->path = info.absoluteFilePath();
    d->shownName = info.fileName();
    const QString suffix = info.suffix().toLower();
    if (suffix == u"odt" || suffix == u"ott")
        d->kind = Kind::OpenDocument;
    else if (suffix == u"docx" || suffix == u"dotx" || suffix == u"dotm")
        d->kind = Kind::Word;
    else if (suffix == u"htm" || suffix == u"html")
        d->kind = Kind::Html;
    else
        throw AppError(
            QStringLiteral("O modelo \"%1\" não é de um tipo que o Velmora preencha: os modelos são "
                           "documentos do LibreOffice (.odt, .ott), do Word (.docx, .dotx, .dotm) ou "
                           "formulários (.htm).")
                .arg(d->shownName));

    const QByteArray bytes = readTemplateFile(path, d->shownName);
    if (d->kind == Kind::Html) {
        textWithinLimit(bytes.size(), d->shownName);
        d->letter = HtmlPart::decode(bytes, d->shownName);
        TextPart letter;
        letter.place = QStringLiteral("no texto");
        letter.scanned = HtmlPart::scan(d->letter.html, d->shownName);
        d->parts.append(letter);
    } else {
        d->readContainer(bytes);
    }
    d->findFields();
}

DocumentTemplate::~DocumentTemplate() = default;
DocumentTemplate::DocumentTemplate(DocumentTemplate&&) noexcept = default;
DocumentTemplate& DocumentTemplate::operator=(DocumentTemplate&&) noexcept = default;

QStringList DocumentTemplate::nameFilters() {
    QStringList filters;
    for (const QString& suffix : kSuffixes)
        filters.append(QStringLiteral("*.") + suffix);
    return filters;
}

bool DocumentTemplate::isTemplateName(const QString& fileName) {
    return !fileName.startsWith(u'~') && !fileName.startsWith(QStringLiteral(".~lock.")) &&
           kSuffixes.contains(QFileInfo(fileName).suffix().toLower());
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
    switch (d->kind) {
    case Kind::Word:
        return QStringLiteral("docx");
    case Kind::OpenDocument:
        return QStringLiteral("odt");
    case Kind::Html:
        break;
    }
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

QStringList DocumentTemplate::problems() const {
    return d->problems;
}

QStringList DocumentTemplate::leftOut() const {
    return d->leftOut;
}

QStringList DocumentTemplate::unfilled() const {
    return d->unfilled;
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
    QHash<int, QByteArray> filled;
    qint64 room = kMaxDocumentBytes;
    for (qsizetype i = 0; i < d->parts.size(); ++i) {
        if (!d->compiled[i].hasFields() && d->parts[i].plainFields.isEmpty())
            continue; // copied as it is
        const XmlPart::Dialect dialect = d->parts[i].dialect;
        const QByteArray part = d->compiled[i].fill(
            [&](const CompiledPart::Place& place, QByteArray& out) {
                XmlPart::appendValue(dialect, place, *texts[place.field], out);
            },
            length, room);
        room -= part.size();
        filled.insert(d->parts[i].entry, part);
    }
    // LibreOffice knows a document by its first entry, "mimetype", stored uncompressed.
    QList<ZipContainer::Output> outputs;
    if (d->mimeTypeEntry >= 0)
        outputs.append({-1, kOdfMimeType, d->mimeType, true});
    const QList<ZipContainer::Entry>& entries = d->zip->entries();
    for (int entry = 0; entry < static_cast<int>(entries.size()); ++entry) {
        if (entry == d->mimeTypeEntry || d->changes.dropped.contains(entry))
            continue;
        if (filled.contains(entry))
            outputs.append({-1, entries[entry].name, filled.value(entry), false});
        else if (d->changes.rewritten.contains(entry))
            outputs.append({-1, entries[entry].name, d->changes.rewritten.value(entry), false});
        else
            outputs.append({entry, {}, {}, false});
    }
    for (const auto& [name, contents] : d->changes.added)
        outputs.append({-1, name, contents, false});
    return d->zip->write(outputs);
}
