#include "htmltext.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <algorithm>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>
#include <utility>

namespace HtmlText {
namespace {

// What an element does to the text around it, as a browser lays it out.
enum class Kind {
    Inline,    // nothing: its text runs on
    Block,     // on lines of its own
    Paragraph, // on lines of its own, an empty line before and after
    Break,     // <br>
    Row,       // a table's row: a line
    Cell,      // a table's cell: a tab before every one but the first of its row
    Pre,       // a block whose blanks and line breaks are kept
    Hidden,    // never shown: the head, scripts, styles
};

const QHash<QByteArray, Kind>& kinds() {
    static const QHash<QByteArray, Kind> table = [] {
        QHash<QByteArray, Kind> made;
        for (const char* name :
             {"address",  "article",    "aside",  "blockquote", "body",   "caption", "center",
              "dd",       "details",    "dialog", "dir",        "div",    "dl",      "dt",
              "fieldset", "figcaption", "figure", "footer",     "form",   "h1",      "h2",
              "h3",       "h4",         "h5",     "h6",         "header", "hgroup",  "hr",
              "html",     "legend",     "li",     "main",       "menu",   "nav",     "ol",
              "section",  "summary",    "table",  "tbody",      "tfoot",  "thead",   "ul"})
            made.insert(name, Kind::Block);
        made.insert("p", Kind::Paragraph);
        made.insert("br", Kind::Break);
        made.insert("tr", Kind::Row);
        made.insert("td", Kind::Cell);
        made.insert("th", Kind::Cell);
        for (const char* name : {"pre", "listing", "xmp", "plaintext", "textarea"})
            made.insert(name, Kind::Pre);
        for (const char* name : {"head", "title", "script", "style", "template", "noembed", "noframes"})
            made.insert(name, Kind::Hidden);
        return made;
    }();
    return table;
}

bool isBlank(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\f';
}

bool isAsciiLetter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

bool isAsciiDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}

bool isHexDigit(char16_t ch) {
    return isAsciiDigit(ch) || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// A character reference at `at` ("&ccedil;", "&#231;", "&#xE7;").
bool referenceAt(QStringView text, qsizetype at) {
    qsizetype i = at + 1;
    const qsizetype size = text.size();
    if (i < size && text[i] == u'#') {
        ++i;
        const bool hex = i < size && (text[i] == u'x' || text[i] == u'X');
        if (hex)
            ++i;
        const qsizetype start = i;
        while (i < size && i - start < 8 &&
               (hex ? isHexDigit(text[i].unicode()) : isAsciiDigit(text[i].unicode())))
            ++i;
        return i > start && i < size && text[i] == u';';
    }
    const qsizetype start = i;
    while (i < size && i - start < 10 &&
           (isAsciiLetter(text[i].unicode()) || isAsciiDigit(text[i].unicode())))
        ++i;
    return i - start >= 2 && i < size && text[i] == u';' && isAsciiLetter(text[start].unicode());
}

// The name of the tag opened at `at` ("<p>", "</TD>", "<br/>"), lower case; empty when there
// is none.
QByteArray tagNameAt(QStringView text, qsizetype at) {
    qsizetype i = at + 1;
    const qsizetype size = text.size();
    if (i < size && text[i] == u'/')
        ++i;
    QByteArray name;
    while (i < size && name.size() < 12 &&
           (isAsciiLetter(text[i].unicode()) || (!name.isEmpty() && isAsciiDigit(text[i].unicode())))) {
        name += char(text[i].toLower().unicode());
        ++i;
    }
    if (name.isEmpty() || i >= size)
        return {};
    const char16_t after = text[i].unicode();
    return isBlank(after) || after == u'>' || after == u'/' ? name : QByteArray();
}

// The line breaks an element asks for before and after it: a paragraph an empty line.
int breaksAround(Kind kind) {
    switch (kind) {
    case Kind::Block:
    case Kind::Row:
    case Kind::Pre:
        return 1;
    case Kind::Paragraph:
        return 2;
    default:
        return 0;
    }
}

// The text being written: what the parser reports, laid out in lines.
class Writer {
  public:
    explicit Writer(bool keepLineBreaks) : m_keepLineBreaks(keepLineBreaks) {}

    void start(QByteArrayView name) {
        if (m_hidden > 0) {
            ++m_hidden;
            return;
        }
        const Kind kind = kinds().value(name.toByteArray(), Kind::Inline);
        if (const int breaks = breaksAround(kind))
            requireBreaks(breaks);
        switch (kind) {
        case Kind::Hidden:
            m_hidden = 1;
            return;
        case Kind::Break:
            lineBreak();
            return;
        case Kind::Row:
            m_rows.append(false);
            return;
        case Kind::Cell:
            if (!m_rows.isEmpty() && std::exchange(m_rows.last(), true))
                m_pendingTab = true;
            return;
        case Kind::Pre:
            ++m_pre;
            return;
        default:
            return;
        }
    }

    void end(QByteArrayView name) {
        if (m_hidden > 0) {
            --m_hidden;
            return;
        }
        const Kind kind = kinds().value(name.toByteArray(), Kind::Inline);
        if (const int breaks = breaksAround(kind))
            requireBreaks(breaks);
        if (kind == Kind::Row && !m_rows.isEmpty())
            m_rows.removeLast();
        else if (kind == Kind::Pre && m_pre > 0)
            --m_pre;
    }

    void characters(QStringView text) {
        if (m_hidden > 0)
            return;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t ch = text[i].unicode();
            if (m_pre > 0) {
                preformatted(ch, i + 1 < text.size() ? text[i + 1].unicode() : 0);
            } else if (isBlank(ch)) {
                if (ch == u'\n' && m_keepLineBreaks)
                    lineBreak();
                else
                    m_pendingSpace = true;
            } else {
                put(ch == 0xA0 ? u' ' : ch);
            }
        }
    }

    // A browser's way with an end tag that closes nothing: </br> is a line break, </p> an empty
    // paragraph.
    void strayEnd(QByteArrayView name) {
        if (m_hidden > 0)
            return;
        if (name == "br")
            lineBreak();
        else if (name == "p")
            requireBreaks(2);
    }

    QString take() {
        qsizetype leading = 0;
        while (leading < m_out.size() && m_out[leading] == u'\n')
            ++leading;
        m_out.remove(0, leading);
        trimTrailingBlanks();
        while (m_out.endsWith(u'\n')) {
            m_out.chop(1);
            trimTrailingBlanks();
        }
        return std::move(m_out);
    }

  private:
    bool atLineStart() const { return m_out.isEmpty() || m_out.back() == u'\n'; }

    void trimTrailingBlanks() {
        qsizetype end = m_out.size();
        while (end > 0 && (m_out[end - 1] == u' ' || m_out[end - 1] == u'\t'))
            --end;
        m_out.truncate(end);
    }

    qsizetype trailingBreaks() const {
        qsizetype count = 0;
        while (count < m_out.size() && m_out[m_out.size() - 1 - count] == u'\n')
            ++count;
        return count;
    }

    void requireBreaks(int count) {
        m_requiredBreaks = std::max(m_requiredBreaks, count);
        m_pendingSpace = false;
        m_pendingTab = false;
    }

    // The breaks blocks asked for, before the next text; never at the start, and never more
    // than one empty line in a row.
    void placeBreaks() {
        if (m_requiredBreaks > 0 && !m_out.isEmpty()) {
            trimTrailingBlanks();
            for (qsizetype have = trailingBreaks(); have < m_requiredBreaks; ++have)
                m_out += u'\n';
        }
        m_requiredBreaks = 0;
    }

    void lineBreak() {
        placeBreaks();
        trimTrailingBlanks();
        if (trailingBreaks() < 2)
            m_out += u'\n';
        m_pendingSpace = false;
        m_pendingTab = false;
    }

    void put(char16_t ch) {
        placeBreaks();
        if (m_pendingTab && !atLineStart())
            m_out += u'\t';
        else if (m_pendingSpace && !atLineStart() && m_out.back() != u'\t')
            m_out += u' ';
        m_pendingSpace = false;
        m_pendingTab = false;
        m_out += QChar(ch);
    }

    void preformatted(char16_t ch, char16_t next) {
        placeBreaks();
        if (ch == u'\r') {
            if (next != u'\n')
                m_out += u'\n';
        } else {
            m_out += QChar(ch == 0xA0 ? u' ' : ch);
        }
    }

    const bool m_keepLineBreaks;
    QString m_out;
    int m_hidden = 0;
    int m_pre = 0;
    int m_requiredBreaks = 0;
    bool m_pendingSpace = false;
    bool m_pendingTab = false;
    QList<bool> m_rows; // each open row: whether a cell began in it
};

Writer& writerOf(void* context) {
    return *static_cast<Writer*>(context);
}

QByteArrayView nameOf(const xmlChar* name) {
    return name ? QByteArrayView(reinterpret_cast<const char*>(name)) : QByteArrayView();
}

void startElement(void* context, const xmlChar* name, const xmlChar**) {
    writerOf(context).start(nameOf(name));
}

void endElement(void* context, const xmlChar* name) {
    writerOf(context).end(nameOf(name));
}

void characters(void* context, const xmlChar* text, int length) {
    if (text && length > 0)
        writerOf(context).characters(QString::fromUtf8(reinterpret_cast<const char*>(text), length));
}

// The parser reports an end tag that closes no open element as an error, and drops it.
#if LIBXML_VERSION >= 21200
using ErrorPointer = const xmlError*;
#else
using ErrorPointer = xmlError*;
#endif
void error(void* context, ErrorPointer error) {
    if (error && error->code == XML_ERR_TAG_NAME_MISMATCH && error->str1 && !error->str2)
        writerOf(context).strayEnd(QByteArrayView(error->str1));
}

htmlSAXHandler handler() {
    htmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = startElement;
    sax.endElement = endElement;
    sax.characters = characters;
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = characters;
    // The structured error channel is used only by a handler marked as SAX2's.
    sax.initialized = XML_SAX2_MAGIC;
    sax.serror = error;
    return sax;
}

} // namespace

Sniffed sniff(QStringView text) {
    Sniffed found;
    bool references = false;
    bool quotesHidden = false; // a script, a style: what a browser never shows
    for (qsizetype at = 0; at < text.size() && !found.lines; ++at) {
        const char16_t ch = text[at].unicode();
        if (ch == u'&') {
            references = references || referenceAt(text, at);
            continue;
        }
        if (ch != u'<')
            continue;
        const QStringView rest = text.mid(at + 1, 10);
        if (rest.startsWith(u"!doctype", Qt::CaseInsensitive) ||
            rest.startsWith(u"?xml", Qt::CaseInsensitive)) {
            found.lines = true;
        } else if (const QByteArray name = tagNameAt(text, at); !name.isEmpty()) {
            const auto kind = kinds().constFind(name);
            if (kind != kinds().constEnd() && *kind == Kind::Hidden)
                quotesHidden = true;
            else if (kind != kinds().constEnd())
                found.lines = true;
        }
    }
    found.html = found.lines || (references && !quotesHidden);
    return found;
}

QString plainText(const QString& html) {
    static const bool initialised = (xmlInitParser(), true);
    Q_UNUSED(initialised);
    const QByteArray bytes = html.toUtf8();
    Writer writer(!sniff(html).lines);
    htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(bytes.constData(), int(bytes.size()));
    if (!context)
        return html;
    *context->sax = handler();
    context->userData = &writer;
    // The text is Unicode already, given as UTF-8: neither a guess from its bytes nor a
    // <meta> or XML declaration naming another encoding is believed.
    xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);
    htmlCtxtUseOptions(context, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                    HTML_PARSE_NOWARNING | HTML_PARSE_IGNORE_ENC);
    htmlParseDocument(context);
    htmlFreeParserCtxt(context);
    return writer.take();
}

} // namespace HtmlText
