#include "fieldscanner.h"

#include "common/apperror.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// Stands in the paragraph's text for what is not text; no field's name holds it.
constexpr char16_t kSeparator = u'\x01';
// A name between the braces: no brace, no line break or other control character, and not
// longer than a title could be (an empty one is found, to be told of).
const QRegularExpression& fieldPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^{}\\x00-\\x1f]{0,200})\\}\\}"));
    return pattern;
}

// The paragraph's text about [begin, end), on one line, cut with "…" where it goes on.
QString around(const QString& text, qsizetype begin, qsizetype end) {
    constexpr qsizetype kContext = 30;
    qsizetype from = qMax<qsizetype>(0, begin - kContext);
    qsizetype to = qMin(text.size(), end + kContext);
    if (from > 0 && text[from].isLowSurrogate())
        ++from;
    if (to < text.size() && text[to].isLowSurrogate())
        ++to;
    QString shown = text.mid(from, to - from);
    shown.replace(kSeparator, u' ');
    shown = shown.simplified();
    if (from > 0)
        shown.prepend(u'…');
    if (to < text.size())
        shown.append(u'…');
    return shown;
}

} // namespace

void FieldScanner::startParagraph() {
    if (!m_open.isEmpty())
        separator();
    m_open.append(Paragraph());
}

void FieldScanner::endParagraph() {
    if (m_open.isEmpty())
        return;
    scan(m_open.takeLast());
    if (!m_open.isEmpty())
        separator();
}

void FieldScanner::piece(int number, QStringView text) {
    if (m_open.isEmpty() || text.isEmpty())
        return;
    Paragraph& paragraph = m_open.last();
    paragraph.spans.append({number, static_cast<int>(paragraph.text.size()), static_cast<int>(text.size())});
    paragraph.text += text;
}

void FieldScanner::separator() {
    if (!m_open.isEmpty() && !m_open.last().text.endsWith(kSeparator))
        m_open.last().text += kSeparator;
}

QList<FieldScanner::Match> FieldScanner::matches() {
    while (!m_open.isEmpty())
        endParagraph();
    // A paragraph inside another (a text box, a footnote) ends first.
    std::stable_sort(m_matches.begin(), m_matches.end(), [](const Match& a, const Match& b) {
        return std::pair(a.firstPiece, a.firstOffset) < std::pair(b.firstPiece, b.firstOffset);
    });
    return m_matches;
}

void FieldScanner::scan(const Paragraph& paragraph) {
    if (!paragraph.text.contains(QStringLiteral("{{")) && !paragraph.text.contains(QStringLiteral("}}")))
        return;
    // The span holding a position of the paragraph's text (never a separator's).
    const auto spanAt = [&](int position) {
        const auto after =
            std::upper_bound(paragraph.spans.begin(), paragraph.spans.end(), position,
                             [](int at, const Paragraph::Span& span) { return at < span.begin; });
        return *(after - 1);
    };
    const QString& text = paragraph.text;
    QList<std::pair<int, int>> fields;
    QRegularExpressionMatchIterator found = fieldPattern().globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const QString typed = match.captured(1).trimmed();
        const int begin = static_cast<int>(match.capturedStart(0));
        const int end = static_cast<int>(match.capturedEnd(0));
        fields.append({begin, end});
        if (typed.isEmpty()) {
            if (m_strays.size() < kMaxStrays)
                m_strays.append({Stray::Kind::Nameless, around(text, begin, end)});
            continue;
        }
        if (m_matches.size() == kMaxMatches)
            throw AppError(
                QStringLiteral("O modelo \"%1\" tem mais de %2 campos.").arg(m_shownName).arg(kMaxMatches));
        int name = static_cast<int>(match.capturedStart(1));
        while (text[name].isSpace())
            ++name;
        const Paragraph::Span first = spanAt(begin);
        const Paragraph::Span last = spanAt(end - 1);
        m_matches.append(
            {typed, first.number, begin - first.begin, last.number, end - last.begin, spanAt(name).number});
    }
    noteStrays(text, fields);
}

// "{{" and "}}" outside the fields: a brace forgotten or one too many.
void FieldScanner::noteStrays(const QString& text, const QList<std::pair<int, int>>& fields) {
    auto field = fields.begin();
    for (qsizetype at = 0; at + 1 < text.size() && m_strays.size() < kMaxStrays;) {
        if (field != fields.end() && at >= field->first) {
            at = qMax<qsizetype>(at, field->second);
            ++field;
            continue;
        }
        const QStringView two = QStringView(text).mid(at, 2);
        if (two == u"{{" || two == u"}}") {
            m_strays.append(
                {two == u"{{" ? Stray::Kind::Opening : Stray::Kind::Closing, around(text, at, at + 2)});
            at += 2;
        } else {
            ++at;
        }
    }
}

void FieldCuts::add(const FieldScanner::Match& match, int field) {
    constexpr int kToEnd = std::numeric_limits<int>::max();
    for (int piece = match.firstPiece; piece <= match.lastPiece; ++piece) {
        const int begin = piece == match.firstPiece ? match.firstOffset : 0;
        const int end = piece == match.lastPiece ? match.lastEnd : kToEnd;
        m_cuts[piece].append({begin, end, piece == match.namePiece ? field : -1});
    }
}

const QList<FieldCuts::Cut>* FieldCuts::of(int piece) const {
    const auto found = m_cuts.constFind(piece);
    return found == m_cuts.constEnd() ? nullptr : &found.value();
}
