#include "passage.h"

#include "data/columns.h"

namespace Passage {

namespace {

using WordSearch::Span;
using WordSearch::Term;

// A word found this near the start of a text is shown with the text's start; found further
// on, the passage starts at the word, which a narrow column would otherwise cut off.
constexpr int kNearStart = 20;
const QString kCut = QStringLiteral("…");

struct FoldedTerm {
    QStringList words;
    bool prefix;
};

QList<FoldedTerm> foldedTerms(const QList<Term>& terms) {
    QList<FoldedTerm> folded;
    for (const Term& term : terms) {
        FoldedTerm one{{}, term.prefix};
        for (const QString& word : term.words)
            one.words << WordSearch::folded(word);
        folded << one;
    }
    return folded;
}

// A text's words, where they are and as the index compares them.
struct TextWords {
    QList<Span> spans;
    QStringList folded;
};

TextWords textWords(const QString& text) {
    TextWords words{WordSearch::spans(text), {}};
    for (const Span& span : words.spans)
        words.folded << WordSearch::folded(text.mid(span.start, span.end - span.start));
    return words;
}

// How many words from `first` the term takes there; 0 when it is not found there.
qsizetype matchAt(const TextWords& text, qsizetype first, const FoldedTerm& term) {
    if (first + term.words.size() > text.folded.size())
        return 0;
    for (qsizetype i = 0; i < term.words.size(); ++i) {
        const QString& word = text.folded[first + i];
        const bool last = i + 1 == term.words.size();
        if (last && term.prefix ? !word.startsWith(term.words[i]) : word != term.words[i])
            return 0;
    }
    return term.words.size();
}

qsizetype matchAt(const TextWords& text, qsizetype first, const QList<FoldedTerm>& terms) {
    qsizetype longest = 0;
    for (const FoldedTerm& term : terms)
        longest = std::max(longest, matchAt(text, first, term));
    return longest;
}

// The part of a text shown: from the character `from`, or the text's start when `from` is
// near it, cut at whole words.
struct Window {
    qsizetype start;
    qsizetype end;
};

Window windowAround(const TextWords& words, qsizetype textSize, qsizetype from) {
    Window window{0, textSize};
    if (from > kNearStart)
        window.start = from;
    if (textSize - window.start <= kLength)
        return window;
    const qsizetype last = window.start + kLength;
    if (last < textSize) {
        qsizetype wholeWords = 0;
        for (const Span& span : words.spans)
            if (span.end <= last)
                wholeWords = span.end;
        window.end = wholeWords > from ? wholeWords : last;
    }
    return window;
}

// A line break or a tab shows as a space.
QString oneLine(QString text) {
    for (QChar& character : text)
        if (character.category() == QChar::Other_Control)
            character = u' ';
    return text;
}

Shown passage(int column, const QString& text, const TextWords& words, qsizetype firstWord,
              const QList<FoldedTerm>& terms) {
    const Window window = windowAround(words, text.size(), words.spans[firstWord].start);
    Shown shown{column, {}, {}};
    const auto add = [&shown](const QString& piece, bool bold) {
        const QString line = oneLine(piece);
        shown.plain += line;
        shown.html += bold ? QStringLiteral("<b>%1</b>").arg(line.toHtmlEscaped()) : line.toHtmlEscaped();
    };
    if (window.start > 0)
        add(kCut, false);
    qsizetype at = window.start;
    for (qsizetype word = 0; word < words.spans.size(); ++word) {
        const qsizetype taken = matchAt(words, word, terms);
        if (taken == 0 || words.spans[word].start < window.start)
            continue;
        const qsizetype end = words.spans[word + taken - 1].end;
        if (end > window.end)
            break;
        add(text.mid(at, words.spans[word].start - at), false);
        add(text.mid(words.spans[word].start, end - words.spans[word].start), true);
        at = end;
        word += taken - 1;
    }
    add(text.mid(at, window.end - at), false);
    if (window.end < text.size())
        add(kCut, false);
    return shown;
}

// The columns in the order they are looked in.
const QList<int>& searchOrder() {
    static const QList<int> order = [] {
        const QList<int> shownBeside = {Columns::indexOf(QStringLiteral("AGE_NOME")),
                                        Columns::indexOf(QStringLiteral("AGE_PROC"))};
        QList<int> columns;
        for (int column = 1; column < Columns::count(); ++column)
            if (!shownBeside.contains(column))
                columns << column;
        return columns + shownBeside;
    }();
    return order;
}

} // namespace

std::optional<Shown> find(const Schema::Record& record, const WordSearch::Query& query) {
    const QList<FoldedTerm> terms = foldedTerms(query.wanted);
    if (terms.isEmpty())
        return std::nullopt;
    for (const int column : searchOrder()) {
        const QString text = record.value(column);
        if (text.isEmpty())
            continue;
        const TextWords words = textWords(text);
        for (qsizetype word = 0; word < words.spans.size(); ++word)
            if (matchAt(words, word, terms) > 0)
                return passage(column, text, words, word, terms);
    }
    return std::nullopt;
}

std::optional<Shown> findInText(const QString& text, const WordSearch::Query& query) {
    const QList<FoldedTerm> terms = foldedTerms(query.wanted);
    if (terms.isEmpty() || text.isEmpty())
        return std::nullopt;
    const TextWords words = textWords(text);
    for (qsizetype word = 0; word < words.spans.size(); ++word)
        if (matchAt(words, word, terms) > 0)
            return passage(-1, text, words, word, terms);
    return std::nullopt;
}

} // namespace Passage
