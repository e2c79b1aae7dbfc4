#include "publicationtext.h"

#include "gazetteparser.h"
#include "htmltext.h"

#include <QRegularExpression>
#include <algorithm>

namespace PublicationText {

namespace {

constexpr qsizetype kMaxNames = 200;
constexpr qsizetype kMaxNameLength = 300;

QChar folded(QChar ch) {
    if (ch.unicode() < 0x80)
        return ch.toLower();
    const QString decomposed = ch.decomposition();
    const QChar base =
        decomposed.isEmpty() || ch.decompositionTag() != QChar::Canonical ? ch : decomposed.at(0);
    // A decomposition into another surrogate pair, or a lower case outside the BMP, would
    // change the length: the character is kept as it is.
    const QChar lower = base.toLower();
    return lower.isSurrogate() ? ch : lower;
}

void addMatches(QList<Range>& ranges, const QString& folded, const QRegularExpression& pattern,
                Range::Kind kind) {
    auto matches = pattern.globalMatch(folded);
    while (matches.hasNext()) {
        const QRegularExpressionMatch found = matches.next();
        ranges.append({found.capturedStart(), found.capturedLength(), kind});
    }
}

// Digits, each maybe followed by the punctuation of a case number, and not part of a longer
// number.
QRegularExpression casePattern(const QString& digits) {
    QStringList parts;
    for (const QChar digit : digits)
        parts << QString(digit);
    return QRegularExpression(QStringLiteral("(?<![0-9])") + parts.join(QStringLiteral("[-./ ]?")) +
                              QStringLiteral("(?![0-9])"));
}

// The words of a name, whole, with any blanks between them.
QRegularExpression namePattern(const QString& name) {
    QStringList words;
    for (const QString& word :
         fold(name).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        words << QRegularExpression::escape(word);
    return QRegularExpression(QStringLiteral("(?<!\\w)") + words.join(QStringLiteral("\\s+")) +
                                  QStringLiteral("(?!\\w)"),
                              QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString readable(const QString& text) {
    if (!HtmlText::sniff(text).html)
        return text;
    // A reference may stand for a character no text keeps (a control character, say).
    return GazetteParser::cleanText(HtmlText::plainText(text));
}

QString fold(const QString& text) {
    QString result = text;
    for (QChar& ch : result)
        ch = folded(ch);
    return result;
}

QList<Range> highlights(const QString& text, const QString& caseDigits, const QStringList& names) {
    const QString folded = fold(text);
    QList<Range> ranges;
    if (!caseDigits.isEmpty())
        addMatches(ranges, folded, casePattern(caseDigits), Range::Kind::CaseNumber);
    QStringList seen;
    for (const QString& name : names) {
        const QString trimmed = name.simplified();
        if (trimmed.isEmpty() || trimmed.size() > kMaxNameLength || seen.contains(fold(trimmed)))
            continue;
        seen << fold(trimmed);
        if (seen.size() > kMaxNames)
            break;
        addMatches(ranges, folded, namePattern(trimmed), Range::Kind::Name);
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QList<Range> kept;
    for (const Range& range : ranges)
        if (kept.isEmpty() || range.start >= kept.last().start + kept.last().length)
            kept.append(range);
    return kept;
}

} // namespace PublicationText
