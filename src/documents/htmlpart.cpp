#include "htmlpart.h"

#include "common/apperror.h"
#include "common/windows1252.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace HtmlPart {
namespace {

struct Token {
    enum class Kind { Text, StartTag, EndTag, Other } kind;
    qsizetype begin;
    qsizetype end;
    QString name; // of a tag, in lower case
};

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Splits a letter into tokens. Whatever the bytes, every character lands in exactly one
// token, in order.
class Tokenizer {
  public:
    explicit Tokenizer(const QString& html) : m_html(html) {}

    bool next(Token& token) {
        if (m_rawUntil >= 0)
            return rawText(token);
        if (m_at >= m_html.size())
            return false;
        const qsizetype begin = m_at;
        if (startsMarkup(m_at)) {
            markup(token);
        } else {
            while (m_at < m_html.size() && !startsMarkup(m_at))
                ++m_at;
            token = {Token::Kind::Text, begin, m_at, {}};
        }
        return true;
    }

  private:
    bool startsMarkup(qsizetype at) const {
        if (m_html[at] != u'<' || at + 1 >= m_html.size())
            return false;
        const QChar after = m_html[at + 1];
        return isAsciiLetter(after) || after == u'/' || after == u'!' || after == u'?';
    }

    void markup(Token& token) {
        const qsizetype begin = m_at;
        if (m_html.mid(m_at, 4) == u"<!--") {
            skipPast(QStringLiteral("-->"), m_at + 4);
            token = {Token::Kind::Other, begin, m_at, {}};
            return;
        }
        const QChar second = m_html[m_at + 1];
        if (second == u'!' || second == u'?' ||
            (second == u'/' && (m_at + 2 >= m_html.size() || !isAsciiLetter(m_html[m_at + 2])))) {
            skipPast(QStringLiteral(">"), m_at + 2);
            token = {Token::Kind::Other, begin, m_at, {}};
            return;
        }
        const bool closing = second == u'/';
        m_at += closing ? 2 : 1;
        const qsizetype nameBegin = m_at;
        while (m_at < m_html.size() && !m_html[m_at].isSpace() && m_html[m_at] != u'>' &&
               m_html[m_at] != u'/')
            ++m_at;
        const QString name = m_html.mid(nameBegin, m_at - nameBegin).toLower();
        skipAttributes();
        token = {closing ? Token::Kind::EndTag : Token::Kind::StartTag, begin, m_at, name};
        static const QSet<QString> rawElements = {QStringLiteral("script"), QStringLiteral("style"),
                                                  QStringLiteral("title"), QStringLiteral("textarea")};
        if (!closing && rawElements.contains(name)) {
            const qsizetype close = m_html.indexOf(QStringLiteral("</") + name, m_at, Qt::CaseInsensitive);
            m_rawUntil = close < 0 ? m_html.size() : close;
        }
    }

    // To the tag's ">", past quoted attribute values that may hold one.
    void skipAttributes() {
        QChar quote;
        for (; m_at < m_html.size(); ++m_at) {
            const QChar c = m_html[m_at];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'>') {
                ++m_at;
                return;
            } else if ((c == u'"' || c == u'\'') && m_at > 0 &&
                       (m_html[m_at - 1] == u'=' || m_html[m_at - 1].isSpace())) {
                quote = c;
            }
        }
    }

    void skipPast(const QString& end, qsizetype from) {
        const qsizetype found = m_html.indexOf(end, from);
        m_at = found < 0 ? m_html.size() : found + end.size();
    }

    bool rawText(Token& token) {
        token = {Token::Kind::Other, m_at, m_rawUntil, {}};
        m_at = m_rawUntil;
        m_rawUntil = -1;
        if (token.begin == token.end)
            return next(token);
        return true;
    }

    const QString& m_html;
    qsizetype m_at = 0;
    qsizetype m_rawUntil = -1;
};

// The formatting inside a line of text; any other tag stands between pieces of text.
bool isInline(const QString& tag) {
    static const QSet<QString> inlineTags = {
        QStringLiteral("a"),     QStringLiteral("abbr"), QStringLiteral("b"),      QStringLiteral("big"),
        QStringLiteral("cite"),  QStringLiteral("code"), QStringLiteral("dfn"),    QStringLiteral("em"),
        QStringLiteral("font"),  QStringLiteral("i"),    QStringLiteral("ins"),    QStringLiteral("kbd"),
        QStringLiteral("mark"),  QStringLiteral("q"),    QStringLiteral("s"),      QStringLiteral("samp"),
        QStringLiteral("small"), QStringLiteral("span"), QStringLiteral("strike"), QStringLiteral("strong"),
        QStringLiteral("sub"),   QStringLiteral("sup"),  QStringLiteral("tt"),     QStringLiteral("u"),
        QStringLiteral("var")};
    return inlineTags.contains(tag);
}

const QHash<QString, char16_t>& namedReferences() {
    static const QHash<QString, char16_t> names = [] {
        QHash<QString, char16_t> table = {{QStringLiteral("amp"), u'&'},    {QStringLiteral("lt"), u'<'},
                                          {QStringLiteral("gt"), u'>'},     {QStringLiteral("quot"), u'"'},
                                          {QStringLiteral("apos"), u'\''},  {QStringLiteral("euro"), u'€'},
                                          {QStringLiteral("ndash"), u'–'},  {QStringLiteral("mdash"), u'—'},
                                          {QStringLiteral("lsquo"), u'‘'},  {QStringLiteral("rsquo"), u'’'},
                                          {QStringLiteral("ldquo"), u'“'},  {QStringLiteral("rdquo"), u'”'},
                                          {QStringLiteral("hellip"), u'…'}, {QStringLiteral("bull"), u'•'},
                                          {QStringLiteral("trade"), u'™'}};
        // HTML 4's Latin-1 names, U+00A0 to U+00FF in order.
        static const char* const latin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
            "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
            "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
            "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
            "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
            "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
            "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
            "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
            "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
            "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
            "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        for (int i = 0; i < static_cast<int>(std::size(latin1)); ++i)
            table.insert(QString::fromLatin1(latin1[i]), static_cast<char16_t>(0xA0 + i));
        return table;
    }();
    return names;
}

// A piece of text with its references resolved, and where each of its characters stands in
// the letter, so that what a fill keeps is copied as it was written.
struct DecodedText {
    QString text;
    QList<qsizetype> source; // one per character of text, and the end, when asked for

    DecodedText(const QString& html, qsizetype begin, qsizetype end, bool mapped) : m_mapped(mapped) {
        static const QRegularExpression reference(
            QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z0-9]{1,10});"));
        text.reserve(end - begin);
        if (m_mapped)
            source.reserve(end - begin + 1);
        qsizetype at = begin;
        while (at < end) {
            if (html[at] == u'&') {
                const QRegularExpressionMatch match = reference.match(
                    html, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
                if (match.hasMatch() && match.capturedEnd() <= end &&
                    append(resolved(match.captured(1)), at)) {
                    at = match.capturedEnd();
                    continue;
                }
            }
            text += html[at];
            if (m_mapped)
                source.append(at);
            ++at;
        }
        if (m_mapped)
            source.append(end);
    }

  private:
    static char32_t resolved(const QString& name) {
        if (!name.startsWith(u'#'))
            return namedReferences().value(name, 0);
        bool ok = false;
        const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive)
                              ? name.mid(2).toUInt(&ok, 16)
                              : name.mid(1).toUInt(&ok, 10);
        return ok && code > 0 && code <= 0x10FFFF ? code : 0;
    }
    bool append(char32_t c, qsizetype at) {
        if (c == 0)
            return false;
        const QString character = QString::fromUcs4(&c, 1);
        text += character;
        if (m_mapped)
            source.insert(source.size(), character.size(), at);
        return true;
    }
    bool m_mapped;
};

// Walks the letter: every text token is a numbered piece; inline tags let a field run on,
// any other markup stands between pieces.
template <typename Piece, typename Other> void walk(const QString& html, Piece piece, Other other) {
    Tokenizer tokenizer(html);
    Token token;
    int number = 0;
    while (tokenizer.next(token)) {
        if (token.kind == Token::Kind::Text)
            piece(number++, token);
        else
            other(token, (token.kind == Token::Kind::StartTag || token.kind == Token::Kind::EndTag) &&
                             isInline(token.name));
    }
}

// The encoding a <meta> near the start declares: nullopt when none is, an empty name for
// one the program does not write.
std::optional<std::pair<Encoding, QString>> declaredEncoding(const QByteArray& bytes) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(bytes.left(4096)));
    if (!match.hasMatch())
        return std::nullopt;
    const QString name = match.captured(1).toLower();
    static const QSet<QString> western = {QStringLiteral("windows-1252"), QStringLiteral("cp1252"),
                                          QStringLiteral("iso-8859-1"),   QStringLiteral("iso8859-1"),
                                          QStringLiteral("latin1"),       QStringLiteral("us-ascii"),
                                          QStringLiteral("ascii")};
    if (name == u"utf-8" || name == u"utf8")
        return std::pair(Encoding::Utf8, name);
    if (western.contains(name))
        return std::pair(Encoding::Windows1252, name);
    return std::pair(Encoding::Utf8, QString());
}

QStringConverter::Encoding converterOf(Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case Encoding::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

// Text of the letter, which came in `encoding`, written out in it again.
void appendEncoded(Encoding encoding, QStringView text, QByteArray& out) {
    if (encoding != Encoding::Windows1252) {
        QStringEncoder encoder(converterOf(encoding));
        out += encoder.encode(text);
        return;
    }
    for (const QChar c : text) {
        const int byte = Windows1252::byteOf(c.unicode());
        if (byte >= 0)
            out += static_cast<char>(byte);
        else
            out += "&#" + QByteArray::number(c.unicode()) + ';'; // never met: the text came in this encoding
    }
}

} // namespace

Decoded decode(const QByteArray& bytes, const QString& shownName) {
    Decoded letter;
    letter.declared = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        letter.byteOrderMark = bytes.left(3);
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        letter.byteOrderMark = bytes.left(2);
        letter.encoding = bytes.startsWith("\xFF\xFE") ? Encoding::Utf16LE : Encoding::Utf16BE;
    } else if (const auto declared = declaredEncoding(bytes)) {
        if (declared->second.isEmpty())
            throw AppError(
                QStringLiteral("O modelo \"%1\" declara uma codificação que o Velmora não lê: abra-o no "
                               "editor de formulários e salve-o de novo (em UTF-8).")
                    .arg(shownName));
        letter.encoding = declared->first;
    } else {
        letter.declared = false;
        QStringDecoder utf8(QStringConverter::Utf8);
        letter.html = utf8.decode(bytes);
        if (!utf8.hasError())
            return letter;
        letter.encoding = Encoding::Windows1252;
    }
    const QByteArray body = bytes.mid(letter.byteOrderMark.size());
    if (letter.encoding == Encoding::Windows1252) {
        letter.html = Windows1252::decode(body);
    } else {
        QStringDecoder decoder(converterOf(letter.encoding));
        letter.html = decoder.decode(body);
    }
    return letter;
}

ScannedText scan(const QString& html, const QString& shownName) {
    FieldScanner scanner(shownName);
    scanner.startParagraph();
    walk(
        html,
        [&](int number, const Token& token) {
            if (html.indexOf(u'{', token.begin) < token.end || html.indexOf(u'&', token.begin) < token.end)
                scanner.piece(number, DecodedText(html, token.begin, token.end, false).text);
            else
                scanner.piece(number, QStringView(html).mid(token.begin, token.end - token.begin));
        },
        [&](const Token&, bool inlineTag) {
            if (!inlineTag)
                scanner.separator();
        });
    ScannedText scanned;
    scanned.matches = scanner.matches();
    scanned.strays = scanner.strays();
    return scanned;
}

CompiledPart compile(const Decoded& letter, const FieldCuts& cuts) {
    const QString& html = letter.html;
    CompiledPart part;
    QString literal;
    const auto endLiteral = [&](bool first) {
        QByteArray bytes = first ? letter.byteOrderMark : QByteArray();
        appendEncoded(letter.encoding, literal, bytes);
        part.literals.last() = bytes;
        literal.clear();
    };
    const auto copy = [&](qsizetype begin, qsizetype end) {
        literal += QStringView(html).mid(begin, end - begin);
    };
    walk(
        html,
        [&](int number, const Token& token) {
            const QList<FieldCuts::Cut>* pieceCuts = cuts.of(number);
            if (!pieceCuts) {
                copy(token.begin, token.end);
                return;
            }
            const DecodedText text(html, token.begin, token.end, true);
            qsizetype keptFrom = 0;
            FieldCuts::walk(
                text.text, *pieceCuts,
                [&](QStringView kept) {
                    keptFrom = kept.data() - text.text.data();
                    copy(text.source[keptFrom], text.source[keptFrom + kept.size()]);
                },
                [&](int field) {
                    endLiteral(part.places.isEmpty());
                    part.places.append(CompiledPart::Place{field, {}, {}});
                    part.literals.append(QByteArray());
                });
        },
        [&](const Token& token, bool) { copy(token.begin, token.end); });
    endLiteral(part.places.isEmpty());
    return part;
}

void appendValue(Encoding encoding, QStringView value, QByteArray& out) {
    QString html;
    html.reserve(value.size() + 16);
    bool blankBefore = true; // a blank that starts the value may follow one of the letter's
    for (const char32_t c : value.toUcs4()) {
        if ((c < 0x20 && c != U'\n' && c != U'\t') || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFFFD)
            continue;
        const bool blank = c == U' ';
        switch (c) {
        case U'&':
            html += QStringLiteral("&amp;");
            break;
        case U'<':
            html += QStringLiteral("&lt;");
            break;
        case U'>':
            html += QStringLiteral("&gt;");
            break;
        case U'"':
            html += QStringLiteral("&quot;");
            break;
        case U'\n':
            html += QStringLiteral("<br>");
            break;
        case U' ':
            html += blankBefore ? QStringLiteral("&nbsp;") : QStringLiteral(" ");
            break;
        default:
            if (encoding == Encoding::Windows1252 && (c > 0xFFFF || Windows1252::byteOf(char16_t(c)) < 0))
                html += QStringLiteral("&#%1;").arg(static_cast<uint>(c));
            else
                html += QChar::fromUcs4(c);
        }
        blankBefore = blank || c == U'\n';
    }
    appendEncoded(encoding, html, out);
}

} // namespace HtmlPart
