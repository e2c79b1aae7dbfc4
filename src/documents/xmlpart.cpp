#include "xmlpart.h"

#include "common/apperror.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace XmlPart {
namespace {

const QString kWordMain = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kWordStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kOdfText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kOdfOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString kDrawingMain = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kDrawingStrict = QStringLiteral("http://purl.oclc.org/ooxml/drawingml/main");
const QString kChart = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/chart");
const QString kChartStrict = QStringLiteral("http://purl.oclc.org/ooxml/drawingml/chart");
const QString kChartEx = QStringLiteral("http://schemas.microsoft.com/office/drawing/2014/chartex");
const QString kRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kStrictRelationships =
    QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships");

// A field's instructions kept to read what it does: more is no field code Word writes.
constexpr qsizetype kMaxInstruction = 4096;

// What an element is to the word processor's fields: Word's <w:fldChar> begins a field, parts
// its instructions from its result, or ends it; <w:fldSimple> and LibreOffice's field
// elements hold a field's result whole.
enum class FieldMark { None, Begin, Separate, End, Whole };

// LibreOffice's fields, whose text is a result it computes (or keeps, as an input field's).
const QSet<QString>& openDocumentFields() {
    static const QSet<QString> fields = {
        QStringLiteral("date"),
        QStringLiteral("time"),
        QStringLiteral("page-number"),
        QStringLiteral("page-continuation"),
        QStringLiteral("sender-firstname"),
        QStringLiteral("sender-lastname"),
        QStringLiteral("sender-initials"),
        QStringLiteral("sender-title"),
        QStringLiteral("sender-position"),
        QStringLiteral("sender-email"),
        QStringLiteral("sender-phone-private"),
        QStringLiteral("sender-fax"),
        QStringLiteral("sender-company"),
        QStringLiteral("sender-phone-work"),
        QStringLiteral("sender-street"),
        QStringLiteral("sender-city"),
        QStringLiteral("sender-postal-code"),
        QStringLiteral("sender-country"),
        QStringLiteral("sender-state-or-province"),
        QStringLiteral("author-name"),
        QStringLiteral("author-initials"),
        QStringLiteral("chapter"),
        QStringLiteral("file-name"),
        QStringLiteral("template-name"),
        QStringLiteral("sheet-name"),
        QStringLiteral("variable-set"),
        QStringLiteral("variable-get"),
        QStringLiteral("variable-input"),
        QStringLiteral("user-field-get"),
        QStringLiteral("user-field-input"),
        QStringLiteral("sequence"),
        QStringLiteral("expression"),
        QStringLiteral("text-input"),
        QStringLiteral("initial-creator"),
        QStringLiteral("creation-date"),
        QStringLiteral("creation-time"),
        QStringLiteral("description"),
        QStringLiteral("user-defined"),
        QStringLiteral("print-time"),
        QStringLiteral("print-date"),
        QStringLiteral("printed-by"),
        QStringLiteral("title"),
        QStringLiteral("subject"),
        QStringLiteral("keywords"),
        QStringLiteral("editing-cycles"),
        QStringLiteral("editing-duration"),
        QStringLiteral("modification-time"),
        QStringLiteral("modification-date"),
        QStringLiteral("creator"),
        QStringLiteral("page-count"),
        QStringLiteral("paragraph-count"),
        QStringLiteral("word-count"),
        QStringLiteral("character-count"),
        QStringLiteral("table-count"),
        QStringLiteral("image-count"),
        QStringLiteral("object-count"),
        QStringLiteral("database-display"),
        QStringLiteral("database-row-number"),
        QStringLiteral("database-name"),
        QStringLiteral("page-variable-get"),
        QStringLiteral("placeholder"),
        QStringLiteral("conditional-text"),
        QStringLiteral("hidden-text"),
        QStringLiteral("reference-ref"),
        QStringLiteral("bookmark-ref"),
        QStringLiteral("note-ref"),
        QStringLiteral("sequence-ref"),
        QStringLiteral("execute-macro"),
        QStringLiteral("dde-connection"),
        QStringLiteral("measure"),
        QStringLiteral("table-formula"),
        QStringLiteral("meta-field"),
        QStringLiteral("drop-down"),
    };
    return fields;
}

// Which elements make paragraphs, hold the text, and stand between pieces of text as
// something else (a tab, a break, a picture), in each dialect.
class Rules {
  public:
    explicit Rules(Dialect dialect) : m_dialect(dialect) {}

    bool isParagraph(const QXmlStreamReader& reader) const {
        switch (m_dialect) {
        case Dialect::Word:
            return isWord(reader) && reader.name() == u"p";
        case Dialect::OpenDocument:
            return reader.namespaceUri() == kOdfText && (reader.name() == u"p" || reader.name() == u"h");
        case Dialect::Data:
            return true;
        case Dialect::Drawing:
            return (isDrawing(reader) && reader.name() == u"p") || isChartValue(reader);
        }
        return false;
    }

    bool holdsText(const QXmlStreamReader& reader) const {
        switch (m_dialect) {
        case Dialect::Word:
            return isWord(reader) && reader.name() == u"t";
        case Dialect::OpenDocument: {
            static const QSet<QString> holders = {QStringLiteral("p"), QStringLiteral("h"),
                                                  QStringLiteral("span"), QStringLiteral("a"),
                                                  QStringLiteral("meta")};
            const QString name = reader.name().toString();
            return reader.namespaceUri() == kOdfText &&
                   (holders.contains(name) || openDocumentFields().contains(name));
        }
        case Dialect::Data:
            return true;
        case Dialect::Drawing:
            return (isDrawing(reader) && reader.name() == u"t") || isChartValue(reader);
        }
        return false;
    }

    // Word marks what is not text in a run by a few elements, among many that only format;
    // LibreOffice marks formatting by a few elements, and anything else in a paragraph is
    // not text (its fields among them: a field's text is its own).
    bool isSeparator(const QXmlStreamReader& reader) const {
        if (m_dialect == Dialect::Data)
            return false;
        if (m_dialect == Dialect::Drawing)
            return isDrawing(reader) && (reader.name() == u"br" || reader.name() == u"fld");
        if (m_dialect == Dialect::Word) {
            static const QSet<QString> others = {QStringLiteral("tab"),
                                                 QStringLiteral("br"),
                                                 QStringLiteral("cr"),
                                                 QStringLiteral("sym"),
                                                 QStringLiteral("noBreakHyphen"),
                                                 QStringLiteral("softHyphen"),
                                                 QStringLiteral("ptab"),
                                                 QStringLiteral("drawing"),
                                                 QStringLiteral("pict"),
                                                 QStringLiteral("object"),
                                                 QStringLiteral("fldChar"),
                                                 QStringLiteral("fldSimple"),
                                                 QStringLiteral("footnoteReference"),
                                                 QStringLiteral("endnoteReference"),
                                                 QStringLiteral("commentReference"),
                                                 QStringLiteral("footnoteRef"),
                                                 QStringLiteral("endnoteRef"),
                                                 QStringLiteral("annotationRef"),
                                                 QStringLiteral("separator"),
                                                 QStringLiteral("continuationSeparator"),
                                                 QStringLiteral("pgNum")};
            return isWord(reader) && others.contains(reader.name().toString());
        }
        static const QSet<QString> formatting = {QStringLiteral("span"),
                                                 QStringLiteral("a"),
                                                 QStringLiteral("meta"),
                                                 QStringLiteral("bookmark"),
                                                 QStringLiteral("bookmark-start"),
                                                 QStringLiteral("bookmark-end"),
                                                 QStringLiteral("reference-mark"),
                                                 QStringLiteral("reference-mark-start"),
                                                 QStringLiteral("reference-mark-end"),
                                                 QStringLiteral("soft-page-break"),
                                                 QStringLiteral("change"),
                                                 QStringLiteral("change-start"),
                                                 QStringLiteral("change-end")};
        if (reader.namespaceUri() == kOdfText)
            return !formatting.contains(reader.name().toString());
        return !(reader.namespaceUri() == kOdfOffice && reader.name() == u"annotation-end");
    }

    FieldMark fieldMark(const QXmlStreamReader& reader) const {
        if (m_dialect == Dialect::OpenDocument)
            return reader.namespaceUri() == kOdfText &&
                           openDocumentFields().contains(reader.name().toString())
                       ? FieldMark::Whole
                       : FieldMark::None;
        if (m_dialect != Dialect::Word || !isWord(reader))
            return FieldMark::None;
        if (reader.name() == u"fldSimple")
            return FieldMark::Whole;
        if (reader.name() != u"fldChar")
            return FieldMark::None;
        const QStringView type =
            reader.attributes().value(reader.namespaceUri().toString(), QStringLiteral("fldCharType"));
        return type == u"begin"      ? FieldMark::Begin
               : type == u"separate" ? FieldMark::Separate
               : type == u"end"      ? FieldMark::End
                                     : FieldMark::None;
    }

    bool isRun(const QXmlStreamReader& reader) const {
        return m_dialect == Dialect::Word && isWord(reader) && reader.name() == u"r";
    }
    bool isRunProperties(const QXmlStreamReader& reader) const {
        return m_dialect == Dialect::Word && isWord(reader) && reader.name() == u"rPr";
    }

    static bool isWord(const QXmlStreamReader& reader) {
        return reader.namespaceUri() == kWordMain || reader.namespaceUri() == kWordStrict;
    }
    bool isWordElement(const QXmlStreamReader& reader, const QSet<QString>& names) const {
        return m_dialect == Dialect::Word && isWord(reader) && names.contains(reader.name().toString());
    }

  private:
    static bool isDrawing(const QXmlStreamReader& reader) {
        return reader.namespaceUri() == kDrawingMain || reader.namespaceUri() == kDrawingStrict;
    }
    // A value a chart shows: a title's or a series' text, a category's name ("<c:v>"; a newer
    // chart's "<cx:v>", "<cx:pt>").
    static bool isChartValue(const QXmlStreamReader& reader) {
        if (reader.namespaceUri() == kChartEx)
            return reader.name() == u"v" || reader.name() == u"pt";
        return (reader.namespaceUri() == kChart || reader.namespaceUri() == kChartStrict) &&
               reader.name() == u"v";
    }
    Dialect m_dialect;
};

// Word's elements that hold a paragraph's content (runs and what wraps them), and that content.
const QSet<QString>& wordContentHolders() {
    static const QSet<QString> names = {QStringLiteral("p"),         QStringLiteral("hyperlink"),
                                        QStringLiteral("fldSimple"), QStringLiteral("sdtContent"),
                                        QStringLiteral("smartTag"),  QStringLiteral("customXml"),
                                        QStringLiteral("dir"),       QStringLiteral("bdo")};
    return names;
}
const QSet<QString>& wordRunContent() {
    static const QSet<QString> names = {
        QStringLiteral("r"),         QStringLiteral("ins"),       QStringLiteral("del"),
        QStringLiteral("moveFrom"),  QStringLiteral("moveTo"),    QStringLiteral("smartTag"),
        QStringLiteral("customXml"), QStringLiteral("sdt"),       QStringLiteral("dir"),
        QStringLiteral("bdo"),       QStringLiteral("fldSimple"), QStringLiteral("hyperlink")};
    return names;
}
// A tracked change of a paragraph's content: left out when nothing is left in it.
const QSet<QString>& wordTrackedChanges() {
    static const QSet<QString> names = {QStringLiteral("ins"), QStringLiteral("del"),
                                        QStringLiteral("moveFrom"), QStringLiteral("moveTo")};
    return names;
}

[[noreturn]] void damaged(const QString& shownName, const QString& why) {
    throw AppError(QStringLiteral("O modelo \"%1\" está danificado: %2").arg(shownName, why));
}

// Reads a part token by token. Text directly inside an element that holds text is
// gathered (the reader may give it in several tokens) and handed on as one numbered piece
// when the next token of another kind comes; both passes over a part number the pieces and
// the word processor's fields alike.
class Walker {
  public:
    Walker(const QByteArray& xml, Dialect dialect, const QString& shownName)
        : m_reader(xml), m_rules(dialect), m_shownName(shownName) {}
    virtual ~Walker() = default;

    void run() {
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::Characters && !m_holdsText.isEmpty() && m_holdsText.last()) {
                m_pending += m_reader.text();
                m_hasPending = true;
                continue;
            }
            flushPiece();
            switch (token) {
            case QXmlStreamReader::StartDocument:
                startDocument();
                break;
            case QXmlStreamReader::DTD:
                damaged(m_shownName,
                        QStringLiteral("declara um tipo de documento (DTD), o que um documento do "
                                       "Word ou do LibreOffice não faz."));
            case QXmlStreamReader::EntityReference:
                damaged(
                    m_shownName,
                    QStringLiteral("usa a entidade &%1; sem a declarar.").arg(m_reader.name().toString()));
            case QXmlStreamReader::StartElement:
                markField();
                ++m_elements;
                startElement(m_rules);
                if (m_mark == FieldMark::End)
                    m_fields.removeLast();
                m_holdsText.append(m_rules.holdsText(m_reader));
                m_runs.append(m_rules.isRun(m_reader));
                m_wholeFields.append(m_mark == FieldMark::Whole ? m_markedField : -1);
                break;
            case QXmlStreamReader::EndElement:
                m_holdsText.removeLast();
                m_runs.removeLast();
                m_markedField = m_wholeFields.takeLast();
                m_mark = m_markedField >= 0 ? FieldMark::Whole : FieldMark::None;
                endElement(m_rules);
                if (m_markedField >= 0)
                    closeWholeField(m_markedField);
                break;
            case QXmlStreamReader::Characters:
                otherCharacters();
                break;
            case QXmlStreamReader::Comment:
                comment();
                break;
            case QXmlStreamReader::ProcessingInstruction:
                processingInstruction();
                break;
            case QXmlStreamReader::EndDocument:
                endDocument();
                break;
            default:
                break;
            }
        }
        if (m_reader.hasError())
            damaged(m_shownName, QStringLiteral("o XML não é válido (linha %1, coluna %2).")
                                     .arg(m_reader.lineNumber())
                                     .arg(m_reader.columnNumber()));
    }

  protected:
    struct OpenField {
        int number;
        bool whole;    // held by one element
        bool inResult; // past its instructions
    };

    virtual void startDocument() {}
    virtual void startElement(const Rules& rules) = 0;
    virtual void endElement(const Rules& rules) = 0;
    virtual void piece(int number, const QString& text) = 0;
    virtual void otherCharacters() {}
    virtual void comment() {}
    virtual void processingInstruction() {}
    virtual void endDocument() {}

    // The field the element at hand begins, parts, ends or holds (-1 for none), and how.
    int markedField() const { return m_markedField; }
    FieldMark mark() const { return m_mark; }
    // The fields the token at hand stands in, the innermost last.
    const QList<OpenField>& openFields() const { return m_fields; }
    bool inInstructions() const {
        return std::any_of(m_fields.begin(), m_fields.end(),
                           [](const OpenField& field) { return !field.inResult; });
    }
    // The element at hand stands directly in a Word run.
    bool inRun() const { return !m_runs.isEmpty() && m_runs.last(); }
    // The number of the element whose start is at hand, in the order of the part: each pass
    // over a part numbers its elements alike.
    int elementNumber() const { return m_elements - 1; }

    QXmlStreamReader m_reader;

  private:
    void flushPiece() {
        if (!m_hasPending)
            return;
        piece(m_pieces++, m_pending);
        m_pending.clear();
        m_hasPending = false;
    }

    // A field begun, parted or ended at the start of an element; a field that ends is taken
    // off the open fields once the element is handled. A mark without its field is ignored.
    void markField() {
        m_mark = m_rules.fieldMark(m_reader);
        m_markedField = -1;
        const bool complexOpen = !m_fields.isEmpty() && !m_fields.last().whole;
        switch (m_mark) {
        case FieldMark::Begin:
        case FieldMark::Whole:
            m_markedField = m_fieldCount++;
            m_fields.append({m_markedField, m_mark == FieldMark::Whole, m_mark == FieldMark::Whole});
            break;
        case FieldMark::Separate:
            if (complexOpen) {
                m_fields.last().inResult = true;
                m_markedField = m_fields.last().number;
            }
            break;
        case FieldMark::End:
            if (complexOpen)
                m_markedField = m_fields.last().number;
            break;
        case FieldMark::None:
            break;
        }
        if (m_markedField < 0)
            m_mark = FieldMark::None;
    }

    // The element of a whole field ends, and so do the fields begun within it and left open.
    void closeWholeField(int number) {
        while (!m_fields.isEmpty()) {
            if (m_fields.takeLast().number == number)
                break;
        }
    }

    Rules m_rules;
    QString m_shownName;
    QString m_pending;
    bool m_hasPending = false;
    int m_pieces = 0;
    QList<bool> m_holdsText;   // of the elements open, the innermost last
    QList<bool> m_runs;        // likewise: each a Word run or not
    QList<int> m_wholeFields;  // likewise: the field each holds whole, or -1
    QList<OpenField> m_fields; // begun and not ended
    int m_fieldCount = 0;
    int m_elements = 0;
    int m_markedField = -1;
    FieldMark m_mark = FieldMark::None;
};

class Scanner : public Walker {
  public:
    Scanner(const QByteArray& xml, Dialect dialect, const QString& shownName)
        : Walker(xml, dialect, shownName), m_scanner(shownName) {}

    ScannedText result() {
        ScannedText scanned;
        scanned.matches = m_scanner.matches();
        scanned.strays = m_scanner.strays();
        scanned.fieldResults = m_results;
        scanned.fieldInstructions = m_instructions;
        return scanned;
    }

  private:
    void startElement(const Rules& rules) override {
        if (markedField() >= static_cast<int>(m_results.size())) {
            m_results.append({-1, -1});
            // A simple field's code is its attribute; a complex one's comes in its instructions.
            const QStringView code =
                mark() == FieldMark::Whole
                    ? m_reader.attributes().value(m_reader.namespaceUri().toString(), QStringLiteral("instr"))
                    : QStringView();
            m_instructions.append(code.left(kMaxInstruction).toString());
        }
        static const QSet<QString> instructionHolders = {QStringLiteral("instrText"),
                                                         QStringLiteral("delInstrText")};
        m_inInstruction = rules.isWordElement(m_reader, instructionHolders);
        if (rules.isParagraph(m_reader))
            m_scanner.startParagraph();
        else if (rules.isSeparator(m_reader))
            m_scanner.separator();
    }
    void endElement(const Rules& rules) override {
        m_inInstruction = false;
        if (rules.isParagraph(m_reader))
            m_scanner.endParagraph();
        else if (markedField() >= 0)
            m_scanner.separator();
    }
    // The code of the field whose instructions these are (not a field's within them).
    void otherCharacters() override {
        if (!m_inInstruction || openFields().isEmpty() || openFields().last().inResult)
            return;
        QString& instruction = m_instructions[openFields().last().number];
        instruction += m_reader.text().left(kMaxInstruction - instruction.size());
    }
    // Text in a field's instructions (a nested field's result among them) is not scanned.
    void piece(int number, const QString& text) override {
        if (inInstructions()) {
            m_scanner.separator();
            return;
        }
        m_scanner.piece(number, text);
        for (const OpenField& field : openFields()) {
            std::pair<int, int>& result = m_results[field.number];
            if (result.first < 0)
                result.first = number;
            result.second = number;
        }
    }

    FieldScanner m_scanner;
    QList<std::pair<int, int>> m_results;
    QStringList m_instructions;
    bool m_inInstruction = false; // in a <w:instrText>
};

// Writes the part again as it was read, token by token, leaving out the elements
// leftOut() names (with all they hold) and the tags of those unwrapped() names.
class Copier : public Walker {
  public:
    Copier(const QByteArray& xml, Dialect dialect, const QString& shownName)
        : Walker(xml, dialect, shownName) {
        m_out.reserve(xml.size() + xml.size() / 16);
    }

  protected:
    virtual bool leftOut(const Rules&) { return false; }
    virtual bool unwrapped(const Rules&) { return false; }
    // Before an element that is copied, its tags or only what it holds.
    virtual void beforeElement(const Rules&, bool /*unwrapped*/) {}
    virtual void editAttributes(QXmlStreamAttributes&) {}
    virtual void beforeStart() {}
    // At the end of an element that is copied, before its end tag.
    virtual void endingElement() {}
    virtual void beforeEnd() {}
    virtual void writePiece(int, const QString& text) { writeText(text); }
    virtual void elementEnded() {}
    // Something other than an element's start was written: text that is not blank, a
    // comment...
    virtual void contentWritten() {}

    bool skipping() const { return m_skipDepth > 0; }
    void writeText(const QString& text) {
        m_writer.writeCharacters(text);
        m_startOpen = false;
        if (std::any_of(text.begin(), text.end(), [](QChar ch) { return !ch.isSpace(); }))
            contentWritten();
    }
    // Writes the start tag begun, so that what is written next starts where the part ends.
    void endStartTag() {
        m_writer.writeCharacters(QString());
        m_startOpen = false;
    }
    // Takes back what was written from `size` on: elements whole, begun and ended after it.
    void truncateTo(qsizetype size) {
        m_out.truncate(size);
        m_writer.device()->seek(size);
    }

    QByteArray m_out;
    QXmlStreamWriter m_writer{&m_out};
    bool m_startOpen = false;     // the start tag last written may still take attributes
    bool m_keepsBlanks = false;   // it says xml:space
    QList<QByteArray> m_prefixes; // of the elements written and open, the innermost last

  private:
    void startDocument() override {
        const QString version = m_reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                     : m_reader.documentVersion().toString();
        if (m_reader.isStandaloneDocument())
            m_writer.writeStartDocument(version, true);
        else
            m_writer.writeStartDocument(version);
    }

    void startElement(const Rules& rules) override {
        if (m_skipDepth > 0 || leftOut(rules)) {
            ++m_skipDepth;
            return;
        }
        // An element declaring namespaces keeps its tags: what it holds may need them.
        const bool unwrap = unwrapped(rules) && m_reader.namespaceDeclarations().isEmpty();
        m_unwrapped.append(unwrap);
        beforeElement(rules, unwrap);
        if (unwrap)
            return;
        beforeStart();
        m_writer.writeStartElement(m_reader.qualifiedName().toString());
        for (const QXmlStreamNamespaceDeclaration& declaration : m_reader.namespaceDeclarations()) {
            const QString prefix = declaration.prefix().toString();
            m_writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                     : QStringLiteral("xmlns:") + prefix,
                                    declaration.namespaceUri().toString());
        }
        QXmlStreamAttributes attributes = m_reader.attributes();
        editAttributes(attributes);
        for (const QXmlStreamAttribute& attribute : std::as_const(attributes))
            m_writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        m_startOpen = true;
        m_keepsBlanks = attributes.hasAttribute(kXml, QStringLiteral("space"));
        m_prefixes.append(m_reader.prefix().toUtf8());
    }

    void endElement(const Rules&) override {
        if (m_skipDepth > 0) {
            --m_skipDepth;
            return;
        }
        endingElement();
        if (m_unwrapped.takeLast())
            return;
        beforeEnd();
        m_writer.writeEndElement();
        m_startOpen = false;
        m_prefixes.removeLast();
        elementEnded();
    }

    void piece(int number, const QString& text) override {
        if (m_skipDepth == 0)
            writePiece(number, text);
    }

    void otherCharacters() override {
        if (m_skipDepth > 0)
            return;
        if (m_reader.isCDATA()) {
            m_writer.writeCDATA(m_reader.text().toString());
            contentWritten();
        } else {
            writeText(m_reader.text().toString());
        }
    }

    void comment() override {
        if (m_skipDepth > 0)
            return;
        m_writer.writeComment(m_reader.text().toString());
        m_startOpen = false;
        contentWritten();
    }

    void processingInstruction() override {
        if (m_skipDepth > 0)
            return;
        m_writer.writeProcessingInstruction(m_reader.processingInstructionTarget().toString(),
                                            m_reader.processingInstructionData().toString());
        m_startOpen = false;
        contentWritten();
    }

    void endDocument() override { m_writer.writeEndDocument(); }

    int m_skipDepth = 0;     // within an element left out, how deep
    QList<bool> m_unwrapped; // of the elements open outside those, whether its tags are left out
};

// Which elements of a Word part a plain HYPERLINK field's hyperlink wraps: those of a
// paragraph's content (a run, or a tracked insertion of runs) holding a run of the field's
// result, by their number. An element holding a paragraph (a block's content control) is none.
class LinkPlanner : public Walker {
  public:
    LinkPlanner(const QByteArray& xml, const QHash<int, Link>& links, const QString& shownName)
        : Walker(xml, Dialect::Word, shownName), m_links(links) {}

    QHash<int, QList<int>> wrapped() { return std::move(m_wrapped); }

  private:
    struct Open {
        int number;
        bool holdsContent; // a paragraph's content
        bool content;      // some of that content
        bool paragraphs = false;
    };

    void startElement(const Rules& rules) override {
        const bool inHolder = !m_open.isEmpty() && m_open.last().holdsContent;
        if (rules.isParagraph(m_reader)) {
            for (Open& open : m_open)
                open.paragraphs = true;
        }
        m_open.append({elementNumber(), rules.isWordElement(m_reader, wordContentHolders()),
                       inHolder && rules.isWordElement(m_reader, wordRunContent()), false});
        if (!rules.isRun(m_reader))
            return;
        for (const OpenField& field : openFields()) {
            if (!field.inResult || !m_links.contains(field.number))
                continue;
            for (const Open& open : std::as_const(m_open)) {
                if (open.content && !m_wrapped.value(open.number).contains(field.number))
                    m_wrapped[open.number].append(field.number);
            }
        }
    }

    void endElement(const Rules&) override {
        const Open ended = m_open.takeLast();
        if (ended.paragraphs)
            m_wrapped.remove(ended.number);
    }

    void piece(int, const QString&) override {}

    const QHash<int, Link>& m_links;
    QList<Open> m_open;
    QHash<int, QList<int>> m_wrapped;
};

// Writes the part with each piece of text cut as the cuts say, notes where the values go,
// and makes the fields named plain: their marks and instructions left out, their result kept
// (a HYPERLINK's result a hyperlink). A Word run, or tracked change of runs, left empty by
// that is left out too.
class Compiler : public Copier {
  public:
    Compiler(const QByteArray& xml, Dialect dialect, const FieldCuts& cuts, const QSet<int>& plainFields,
             const QHash<int, Link>& links, QHash<int, QList<int>> wrapped, const QString& shownName)
        : Copier(xml, dialect, shownName), m_dialect(dialect), m_cuts(cuts), m_plain(plainFields),
          m_links(links), m_wrapped(std::move(wrapped)) {}

    CompiledPart result() {
        CompiledPart part;
        part.literals.clear();
        qsizetype at = 0;
        for (const auto& [position, place] : m_places) {
            part.literals.append(m_out.mid(at, position - at));
            part.places.append(place);
            at = position;
        }
        part.literals.append(m_out.mid(at));
        return part;
    }

  private:
    struct Open {
        bool holdsContent = false;  // a paragraph's content (Word)
        bool properties = false;    // a run's properties, or within them
        bool emptied = false;       // left out if it ends with nothing in it
        QByteArray name;            // its own name
        int link = -1;              // the field whose hyperlink is open among what it holds
        bool runProperties = false; // a DrawingML run's properties
    };
    // An element written that is taken back if nothing but properties is written within it.
    struct Frame {
        qsizetype start;
        bool content = false;
    };

    bool isPlain(int field) const { return field >= 0 && m_plain.contains(field); }

    bool leftOut(const Rules& rules) override {
        if (isPlain(markedField()) && mark() != FieldMark::Whole)
            return true; // a <w:fldChar> of a plain field
        // What a run holds in a plain field's instructions: the instructions, nested fields.
        if (!inRun() || rules.isRunProperties(m_reader))
            return false;
        return std::any_of(openFields().begin(), openFields().end(),
                           [&](const OpenField& field) { return !field.inResult && isPlain(field.number); });
    }
    bool unwrapped(const Rules&) override { return isPlain(markedField()) && mark() == FieldMark::Whole; }

    void beforeElement(const Rules& rules, bool unwrap) override {
        if (m_open.isEmpty())
            findRelationshipsPrefix();
        const bool inHolder = !m_open.isEmpty() && m_open.last().holdsContent;
        const bool inProperties = !m_open.isEmpty() && m_open.last().properties;
        if (inHolder)
            placeLink(rules.isWordElement(m_reader, wordRunContent()));
        Open open;
        open.holdsContent = rules.isWordElement(m_reader, wordContentHolders());
        open.properties = inProperties || (rules.isRunProperties(m_reader) && !m_open.isEmpty() &&
                                           m_open.last().emptied && m_open.last().name == "r");
        open.emptied = !unwrap && (rules.isRun(m_reader) ||
                                   (inHolder && rules.isWordElement(m_reader, wordTrackedChanges())));
        open.name = m_reader.name().toUtf8();
        if (!open.properties && !open.emptied && !unwrap)
            contentWritten();
        if (open.emptied)
            startFrame();
        noteDrawingRun(open);
        m_open.append(open);
    }

    // The properties of a DrawingML run, written again for the runs a value's line breaks begin.
    void noteDrawingRun(Open& open) {
        if (m_dialect != Dialect::Drawing || open.name != "rPr" || m_open.isEmpty() ||
            m_open.last().name != "r" ||
            (m_reader.namespaceUri() != kDrawingMain && m_reader.namespaceUri() != kDrawingStrict))
            return;
        endStartTag();
        m_runPropertiesStart = m_out.size();
        open.runProperties = true;
    }

    void endingElement() override {
        const Open ended = m_open.takeLast();
        if (ended.link >= 0)
            closeLink();
        m_endedFrame = ended.emptied;
        m_endedRunProperties = ended.runProperties;
        if (ended.name == "r")
            m_runProperties.clear();
    }

    void elementEnded() override {
        if (m_endedFrame)
            endFrame();
        if (m_endedRunProperties)
            m_runProperties = m_out.mid(m_runPropertiesStart);
    }

    void contentWritten() override {
        if (!m_frames.isEmpty())
            m_frames.last().content = true;
    }

    void startFrame() {
        endStartTag();
        m_frames.append({m_out.size(), false});
    }

    void endFrame() {
        const Frame frame = m_frames.takeLast();
        if (frame.content)
            contentWritten();
        else
            truncateTo(frame.start);
    }

    // The prefix the part gives the namespace of relationships, for a hyperlink's r:id.
    void findRelationshipsPrefix() {
        for (const QXmlStreamNamespaceDeclaration& declaration : m_reader.namespaceDeclarations()) {
            if (declaration.namespaceUri() == kRelationships ||
                declaration.namespaceUri() == kStrictRelationships)
                m_relationshipsPrefix = declaration.prefix().toString();
        }
        m_strict = m_reader.namespaceUri() == kWordStrict;
    }

    bool isOpenField(int field) const {
        return std::any_of(openFields().begin(), openFields().end(),
                           [&](const OpenField& open) { return open.number == field; });
    }

    // The hyperlink of a plain HYPERLINK field wraps the content of a paragraph from the first
    // element holding its result to the last: each paragraph its own, for a field across them.
    void placeLink(bool runContent) {
        Open& holder = m_open.last();
        const QList<int> wraps = m_wrapped.value(elementNumber());
        if (holder.link >= 0 && !wraps.contains(holder.link) && !isOpenField(holder.link)) {
            closeLink();
            holder.link = -1;
        }
        if (holder.link >= 0 || !runContent)
            return;
        for (const int field : wraps) {
            const bool open = std::any_of(m_open.begin(), m_open.end(),
                                          [&](const Open& above) { return above.link == field; });
            if (!open && m_links.contains(field)) {
                openLink(m_links.value(field));
                holder.link = field;
                return;
            }
        }
    }

    void openLink(const Link& link) {
        startFrame();
        const QString word = QString::fromUtf8(m_prefixes.isEmpty() ? QByteArray() : m_prefixes.last());
        const auto qualified = [&](const QString& name) {
            return word.isEmpty() ? name : word + u':' + name;
        };
        m_writer.writeStartElement(qualified(QStringLiteral("hyperlink")));
        if (!link.relationship.isEmpty()) {
            QString prefix = m_relationshipsPrefix;
            if (prefix.isEmpty()) {
                prefix = QStringLiteral("r");
                m_writer.writeAttribute(QStringLiteral("xmlns:r"),
                                        m_strict ? kStrictRelationships : kRelationships);
            }
            m_writer.writeAttribute(prefix + QStringLiteral(":id"), link.relationship);
        }
        if (!link.anchor.isEmpty())
            m_writer.writeAttribute(qualified(QStringLiteral("anchor")), link.anchor);
        if (!link.tooltip.isEmpty())
            m_writer.writeAttribute(qualified(QStringLiteral("tooltip")), link.tooltip);
        if (!link.frame.isEmpty())
            m_writer.writeAttribute(qualified(QStringLiteral("tgtFrame")), link.frame);
        m_writer.writeAttribute(qualified(QStringLiteral("history")), QStringLiteral("1"));
    }

    void closeLink() {
        m_writer.writeEndElement();
        m_startOpen = false;
        endFrame();
    }

    void writePiece(int number, const QString& text) override {
        const QList<FieldCuts::Cut>* cuts = m_cuts.of(number);
        if (!cuts) {
            writeText(text);
            return;
        }
        // Word drops the blanks at the ends of a run's text unless told to keep them.
        if (m_dialect == Dialect::Word && m_startOpen && !m_keepsBlanks)
            m_writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        FieldCuts::walk(
            text, *cuts, [&](QStringView kept) { writeText(kept.toString()); },
            [&](int field) {
                endStartTag();
                m_places.append({m_out.size(), CompiledPart::Place{field, m_prefixes.last(),
                                                                   m_open.last().name, m_runProperties}});
                contentWritten();
            });
    }

    Dialect m_dialect;
    const FieldCuts& m_cuts;
    const QSet<int>& m_plain;
    const QHash<int, Link>& m_links;
    const QHash<int, QList<int>> m_wrapped;
    QList<std::pair<qsizetype, CompiledPart::Place>> m_places;
    QList<Open> m_open; // the elements copied (their tags or not), the innermost last
    QList<Frame> m_frames;
    bool m_endedFrame = false;
    bool m_endedRunProperties = false;
    qsizetype m_runPropertiesStart = 0;
    QByteArray m_runProperties; // of the DrawingML run open
    QString m_relationshipsPrefix;
    bool m_strict = false;
};

// Writes the part with the edits made.
class Editor : public Copier {
  public:
    Editor(const QByteArray& xml, const Edits& edits, const QString& shownName)
        : Copier(xml, Dialect::Data, shownName), m_edits(edits) {}
    QByteArray result() const { return m_out; }

  private:
    bool leftOut(const Rules&) override {
        m_path.append({m_reader.namespaceUri().toString(), m_reader.name().toString(),
                       m_reader.prefix().toString(), m_reader.attributes()});
        if (m_edits.drop && m_edits.drop(m_path)) {
            m_path.removeLast();
            return true;
        }
        return false;
    }
    void editAttributes(QXmlStreamAttributes& attributes) override {
        if (m_edits.attributes)
            m_edits.attributes(m_path, attributes);
    }
    void beforeStart() override {
        if (m_edits.before)
            m_edits.before(m_path, m_writer);
    }
    void beforeEnd() override {
        if (m_edits.atEnd)
            m_edits.atEnd(m_path, m_writer);
    }
    void elementEnded() override { m_path.removeLast(); }

    const Edits& m_edits;
    QList<Element> m_path;
};

bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Gathers escaped text, written out in UTF-8 before each element.
class TextOut {
  public:
    explicit TextOut(QByteArray& out) : m_out(out) {}
    ~TextOut() { flush(); }
    void add(char32_t c) {
        switch (c) {
        case U'&':
            m_text += QStringLiteral("&amp;");
            break;
        case U'<':
            m_text += QStringLiteral("&lt;");
            break;
        case U'>':
            m_text += QStringLiteral("&gt;");
            break;
        default:
            m_text += QChar::fromUcs4(c);
        }
    }
    QByteArray& element() {
        flush();
        return m_out;
    }

  private:
    void flush() {
        m_out += m_text.toUtf8();
        m_text.clear();
    }
    QByteArray& m_out;
    QString m_text;
};

void appendElement(const QByteArray& prefix, const char* name, QByteArray& out) {
    out += '<';
    if (!prefix.isEmpty())
        out += prefix + ':';
    out += name;
    out += "/>";
}

void appendWordBreak(const QByteArray& prefix, const char* name, QByteArray& out) {
    const QByteArray text = prefix.isEmpty() ? QByteArray("t") : prefix + ":t";
    out += "</" + text + '>';
    appendElement(prefix, name, out);
    out += '<' + text + " xml:space=\"preserve\">";
}

// DrawingML breaks a line between runs: the run's text goes on in a run of its own, with the
// same properties.
void appendDrawingBreak(const QByteArray& prefix, const QByteArray& runProperties, QByteArray& out) {
    const QByteArray own = prefix.isEmpty() ? QByteArray() : prefix + ':';
    out += "</" + own + "t></" + own + "r><" + own + "br/><" + own + "r>" + runProperties + '<' + own + "t>";
}

// OpenDocument readers fold a run of blanks into one, and drop a blank that starts a
// paragraph; <text:s text:c="n"/> stands for n blanks that stay.
void appendOdfBlanks(const QByteArray& prefix, int count, bool afterText, QByteArray& out) {
    if (afterText) {
        out += ' ';
        --count;
    }
    if (count == 0)
        return;
    out += '<';
    if (!prefix.isEmpty())
        out += prefix + ':';
    out += 's';
    if (count > 1) {
        out += ' ';
        if (!prefix.isEmpty())
            out += prefix + ':';
        out += "c=\"" + QByteArray::number(count) + '"';
    }
    out += "/>";
}

} // namespace

ScannedText scan(const QByteArray& xml, Dialect dialect, const QString& shownName) {
    Scanner scanner(xml, dialect, shownName);
    scanner.run();
    return scanner.result();
}

CompiledPart compile(const QByteArray& xml, Dialect dialect, const FieldCuts& cuts,
                     const QSet<int>& plainFields, const QHash<int, Link>& links, const QString& shownName) {
    QHash<int, QList<int>> wrapped;
    if (dialect == Dialect::Word && !links.isEmpty()) {
        LinkPlanner planner(xml, links, shownName);
        planner.run();
        wrapped = planner.wrapped();
    }
    Compiler compiler(xml, dialect, cuts, plainFields, links, std::move(wrapped), shownName);
    compiler.run();
    return compiler.result();
}

QByteArray edit(const QByteArray& xml, const Edits& edits, const QString& shownName) {
    Editor editor(xml, edits, shownName);
    editor.run();
    return editor.result();
}

void appendValue(Dialect dialect, const CompiledPart::Place& place, QStringView value, QByteArray& out) {
    const QByteArray& prefix = place.prefix;
    // A chart's values and data keep their line breaks and tabs as characters.
    if (dialect == Dialect::Drawing && place.element != "t")
        dialect = Dialect::Data;
    TextOut text(out);
    int blanks = 0;
    bool afterText = false;
    for (const char32_t c : value.toUcs4()) {
        if (!isXmlCharacter(c) || c == U'\r')
            continue;
        if (dialect == Dialect::OpenDocument) {
            if (c == U' ') {
                ++blanks;
                continue;
            }
            if (blanks > 0)
                appendOdfBlanks(prefix, blanks, afterText, text.element());
            blanks = 0;
        }
        afterText = true;
        if (c == U'\n' && dialect == Dialect::Drawing) {
            appendDrawingBreak(prefix, place.runProperties, text.element());
            continue;
        }
        if ((c == U'\n' || c == U'\t') && (dialect == Dialect::Word || dialect == Dialect::OpenDocument)) {
            const bool lineBreak = c == U'\n';
            if (dialect == Dialect::Word)
                appendWordBreak(prefix, lineBreak ? "br" : "tab", text.element());
            else
                appendElement(prefix, lineBreak ? "line-break" : "tab", text.element());
            afterText = false;
            continue;
        }
        text.add(c);
    }
    if (blanks > 0)
        appendOdfBlanks(prefix, blanks, afterText, text.element());
}

} // namespace XmlPart
