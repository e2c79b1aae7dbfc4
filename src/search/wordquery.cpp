#include "wordquery.h"

#include "common/apperror.h"
#include "data/searchkey.h"

namespace WordSearch {

namespace {

// Letters and digits, and the marks written with them.
bool isWordCharacter(char32_t character) {
    switch (QChar::category(character)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return QChar::isLetterOrNumber(character);
    }
}

bool isSpace(QChar character) {
    return character.isSpace();
}

// Reads the typed text from left to right; quotes count only when they pair.
class Reader {
  public:
    Reader(const QString& text, bool quotesCount) : m_text(text), m_quotesCount(quotesCount) {}

    Query read() {
        Query query;
        query.typed = m_text;
        for (skipSpaces(); m_at < m_text.size(); skipSpaces()) {
            const bool excluded = m_text.at(m_at) == u'-';
            if (excluded)
                ++m_at;
            const Term term = nextTerm();
            if (term.words.isEmpty())
                continue;
            (excluded ? query.unwanted : query.wanted).append(term);
            if (query.wanted.size() + query.unwanted.size() > kMostTerms)
                throw AppError(QStringLiteral("A pesquisa tem palavras demais: pesquise com até %1 palavras.")
                                   .arg(kMostTerms));
        }
        return query;
    }

  private:
    void skipSpaces() {
        while (m_at < m_text.size() && isSpace(m_text.at(m_at)))
            ++m_at;
    }

    // A phrase runs to its closing quote; a word, to the next space or quote. A word's
    // punctuation ("e-mail", "D'Ávila", "5.2019") keeps its parts together, as a phrase whose
    // last part may be the start of a longer word.
    Term nextTerm() {
        if (m_quotesCount && m_at < m_text.size() && m_text.at(m_at) == u'"') {
            const qsizetype close = m_text.indexOf(u'"', m_at + 1);
            const QString phrase = m_text.mid(m_at + 1, close - m_at - 1);
            m_at = close + 1;
            return {words(phrase), false};
        }
        const qsizetype start = m_at;
        while (m_at < m_text.size() && !isSpace(m_text.at(m_at)) &&
               !(m_quotesCount && m_text.at(m_at) == u'"'))
            ++m_at;
        return {words(m_text.mid(start, m_at - start)), true};
    }

    const QString& m_text;
    const bool m_quotesCount;
    qsizetype m_at = 0;
};

} // namespace

Query parse(const QString& typed) {
    return Reader(typed, typed.count(u'"') % 2 == 0).read();
}

// A run of marks alone (an accent typed by itself) is no word: the indexes read nothing in it.
QList<Span> spans(const QString& text) {
    QList<Span> found;
    qsizetype start = -1;
    bool lettered = false;
    const auto end = [&](qsizetype at) {
        if (start >= 0 && lettered)
            found.append({start, at});
        start = -1;
        lettered = false;
    };
    for (qsizetype at = 0, next = 0; at < text.size(); at = next) {
        // A character outside the basic plane is two units of the text.
        char32_t character = text.at(at).unicode();
        next = at + 1;
        if (text.at(at).isHighSurrogate() && next < text.size() && text.at(next).isLowSurrogate())
            character = QChar::surrogateToUcs4(text.at(at), text.at(next++));
        if (!isWordCharacter(character)) {
            end(at);
            continue;
        }
        if (start < 0)
            start = at;
        lettered = lettered || QChar::isLetterOrNumber(character);
    }
    end(text.size());
    return found;
}

QStringList words(const QString& text) {
    QStringList found;
    for (const Span& span : spans(text))
        found << text.mid(span.start, span.end - span.start);
    return found;
}

QString folded(const QString& word) {
    return SearchKey::fold(word);
}

QString condition(const QString& typed) {
    return QStringLiteral("palavras “%1” em qualquer campo").arg(typed.simplified());
}

} // namespace WordSearch
