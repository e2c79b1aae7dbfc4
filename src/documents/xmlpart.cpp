#include "xmlpart.h"

#include "common/apperror.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace XmlPart {
namespace {

const QString kWordMain = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kWordStrict = QStringLiteral("http://purl.oclc.org/ooxml/wordprocessingml/main");
const QString kOdfText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kOdfOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kXml = QStringLiteral("http://www.w3.org/XML/1998/namespace");

// Which elements make paragraphs, hold the text, and stand between pieces of text as
// something else (a tab, a break, a picture), in each dialect.
class Rules {
  public:
    explicit Rules(Dialect dialect) : m_dialect(dialect) {}

    bool isParagraph(const QXmlStreamReader& reader) const {
        if (m_dialect == Dialect::Word)
            return isWord(reader) && reader.name() == u"p";
        return reader.namespaceUri() == kOdfText && (reader.name() == u"p" || reader.name() == u"h");
    }

    bool holdsText(const QXmlStreamReader& reader) const {
        if (m_dialect == Dialect::Word)
            return isWord(reader) && reader.name() == u"t";
        static const QSet<QString> holders = {QStringLiteral("p"), QStringLiteral("h"),
                                              QStringLiteral("span"), QStringLiteral("a"),
                                              QStringLiteral("meta")};
        return reader.namespaceUri() == kOdfText && holders.contains(reader.name().toString());
    }

    // Word marks what is not text in a run by a few elements, among many that only format;
    // LibreOffice marks formatting by a few elements, and anything else in a paragraph is
    // not text.
    bool isSeparator(const QXmlStreamReader& reader) const {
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

  private:
    static bool isWord(const QXmlStreamReader& reader) {
        return reader.namespaceUri() == kWordMain || reader.namespaceUri() == kWordStrict;
    }
    Dialect m_dialect;
};

[[noreturn]] void damaged(const QString& shownName, const QString& why) {
    throw AppError(QStringLiteral("O modelo \"%1\" está danificado: %2").arg(shownName, why));
}

// Reads a part token by token. Text directly inside an element that holds text is
// gathered (the reader may give it in several tokens) and handed on as one numbered piece
// when the next token of another kind comes; both passes over a part number the pieces
// alike.
class Walker {
  public:
    Walker(const QByteArray& xml, Dialect dialect, const QString& shownName)
        : m_reader(xml), m_rules(dialect), m_shownName(shownName) {}
    virtual ~Walker() = default;

    void run() {
        QList<bool> holdsText;
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::Characters && !holdsText.isEmpty() && holdsText.last()) {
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
                startElement(m_rules);
                holdsText.append(m_rules.holdsText(m_reader));
                break;
            case QXmlStreamReader::EndElement:
                holdsText.removeLast();
                endElement(m_rules);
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
    virtual void startDocument() {}
    virtual void startElement(const Rules& rules) = 0;
    virtual void endElement(const Rules& rules) = 0;
    virtual void piece(int number, const QString& text) = 0;
    virtual void otherCharacters() {}
    virtual void comment() {}
    virtual void processingInstruction() {}
    virtual void endDocument() {}

    QXmlStreamReader m_reader;

  private:
    void flushPiece() {
        if (!m_hasPending)
            return;
        piece(m_pieces++, m_pending);
        m_pending.clear();
        m_hasPending = false;
    }

    Rules m_rules;
    QString m_shownName;
    QString m_pending;
    bool m_hasPending = false;
    int m_pieces = 0;
};

class Scanner : public Walker {
  public:
    Scanner(const QByteArray& xml, Dialect dialect, const QString& shownName)
        : Walker(xml, dialect, shownName), m_scanner(shownName) {}
    QList<FieldScanner::Match> matches() { return m_scanner.matches(); }

  private:
    void startElement(const Rules& rules) override {
        if (rules.isParagraph(m_reader))
            m_scanner.startParagraph();
        else if (rules.isSeparator(m_reader))
            m_scanner.separator();
    }
    void endElement(const Rules& rules) override {
        if (rules.isParagraph(m_reader))
            m_scanner.endParagraph();
    }
    void piece(int number, const QString& text) override { m_scanner.piece(number, text); }

    FieldScanner m_scanner;
};

// Writes the part again as it was read, each piece of text with its cuts made, and notes
// where the values go.
class Compiler : public Walker {
  public:
    Compiler(const QByteArray& xml, Dialect dialect, const FieldCuts& cuts, const QString& shownName)
        : Walker(xml, dialect, shownName), m_dialect(dialect), m_cuts(cuts) {
        m_out.reserve(xml.size() + xml.size() / 16);
    }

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
    void startDocument() override {
        const QString version = m_reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                     : m_reader.documentVersion().toString();
        if (m_reader.isStandaloneDocument())
            m_writer.writeStartDocument(version, true);
        else
            m_writer.writeStartDocument(version);
    }

    void startElement(const Rules&) override {
        m_writer.writeStartElement(m_reader.qualifiedName().toString());
        for (const QXmlStreamNamespaceDeclaration& declaration : m_reader.namespaceDeclarations()) {
            const QString prefix = declaration.prefix().toString();
            m_writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns")
                                                     : QStringLiteral("xmlns:") + prefix,
                                    declaration.namespaceUri().toString());
        }
        const QXmlStreamAttributes attributes = m_reader.attributes();
        for (const QXmlStreamAttribute& attribute : attributes)
            m_writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        m_startOpen = true;
        m_keepsBlanks = attributes.hasAttribute(kXml, QStringLiteral("space"));
        m_prefixes.append(m_reader.prefix().toUtf8());
    }

    void endElement(const Rules&) override {
        m_writer.writeEndElement();
        m_startOpen = false;
        m_prefixes.removeLast();
    }

    void piece(int number, const QString& text) override {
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
                m_writer.writeCharacters(QString()); // ends the start tag
                m_places.append({m_out.size(), CompiledPart::Place{field, m_prefixes.last()}});
            });
    }

    void otherCharacters() override {
        if (m_reader.isCDATA())
            m_writer.writeCDATA(m_reader.text().toString());
        else
            writeText(m_reader.text().toString());
    }

    void comment() override {
        m_writer.writeComment(m_reader.text().toString());
        m_startOpen = false;
    }

    void processingInstruction() override {
        m_writer.writeProcessingInstruction(m_reader.processingInstructionTarget().toString(),
                                            m_reader.processingInstructionData().toString());
        m_startOpen = false;
    }

    void endDocument() override { m_writer.writeEndDocument(); }

    void writeText(const QString& text) {
        m_writer.writeCharacters(text);
        m_startOpen = false;
    }

    Dialect m_dialect;
    const FieldCuts& m_cuts;
    QByteArray m_out;
    QXmlStreamWriter m_writer{&m_out};
    bool m_startOpen = false;
    bool m_keepsBlanks = false;
    QList<QByteArray> m_prefixes; // of the elements open, the innermost last
    QList<std::pair<qsizetype, CompiledPart::Place>> m_places;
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

QList<FieldScanner::Match> scan(const QByteArray& xml, Dialect dialect, const QString& shownName) {
    Scanner scanner(xml, dialect, shownName);
    scanner.run();
    return scanner.matches();
}

CompiledPart compile(const QByteArray& xml, Dialect dialect, const FieldCuts& cuts,
                     const QString& shownName) {
    Compiler compiler(xml, dialect, cuts, shownName);
    compiler.run();
    return compiler.result();
}

void appendValue(Dialect dialect, const QByteArray& prefix, QStringView value, QByteArray& out) {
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
        if (c == U'\n' || c == U'\t') {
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
