#include "fieldscanner.h"

#include "common/apperror.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// Stands in the paragraph's text for what is not text; no field's name holds it.
constexpr char16_t kSeparator = u'\x01';
// A name between the braces: no brace, no line break or other control character, and not
// longer than a title could be.
const QRegularExpression& fieldPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\{\\{([^{}\\x00-\\x1f]{1,200})\\}\\}"));
    return pattern;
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
    if (!paragraph.text.contains(QStringLiteral("{{")))
        return;
    // The span holding a position of the paragraph's text (never a separator's).
    const auto spanAt = [&](int position) {
        const auto after =
            std::upper_bound(paragraph.spans.begin(), paragraph.spans.end(), position,
                             [](int at, const Paragraph::Span& span) { return at < span.begin; });
        return *(after - 1);
    };
    QRegularExpressionMatchIterator found = fieldPattern().globalMatch(paragraph.text);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        const QString typed = match.captured(1).trimmed();
        if (typed.isEmpty())
            continue;
        const int begin = static_cast<int>(match.capturedStart(0));
        const int end = static_cast<int>(match.capturedEnd(0));
        if (m_matches.size() == kMaxMatches)
            throw AppError(
                QStringLiteral("O modelo \"%1\" tem mais de %2 campos.").arg(m_shownName).arg(kMaxMatches));
        const Paragraph::Span first = spanAt(begin);
        const Paragraph::Span last = spanAt(end - 1);
        m_matches.append({typed, first.number, begin - first.begin, last.number, end - last.begin});
    }
}

void FieldCuts::add(const FieldScanner::Match& match, int field) {
    constexpr int kToEnd = std::numeric_limits<int>::max();
    if (match.firstPiece == match.lastPiece) {
        m_cuts[match.firstPiece].append({match.firstOffset, match.lastEnd, field});
        return;
    }
    m_cuts[match.firstPiece].append({match.firstOffset, kToEnd, field});
    for (int piece = match.firstPiece + 1; piece < match.lastPiece; ++piece)
        m_cuts[piece].append({0, kToEnd, -1});
    m_cuts[match.lastPiece].append({0, match.lastEnd, -1});
}

const QList<FieldCuts::Cut>* FieldCuts::of(int piece) const {
    const auto found = m_cuts.constFind(piece);
    return found == m_cuts.constEnd() ? nullptr : &found.value();
}
