#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What is typed into "Pesquisar em tudo", read as the search's own small language: words in
// any order, each found as a whole word or as the start of one ("banc" finds "Banco"); a
// phrase in double quotes, found with its words together and whole; -word or -"a phrase",
// leaving out the records that hold it. Letter case and accents never count. Everything else
// typed (*, parentheses, AND, OR, NOT, NEAR, a column's name and a colon) only separates
// words or is a word itself: it never reaches an index as the index's own query syntax.
namespace WordSearch {

// One thing to find: one word, or several next to each other in one field.
struct Term {
    QStringList words;   // as typed: letters and digits
    bool prefix = false; // the last word may be the start of a longer one
    bool operator==(const Term&) const = default;
};

struct Query {
    QString typed;
    QList<Term> wanted;   // every one of them in the record
    QList<Term> unwanted; // none of them
    bool isEmpty() const { return wanted.isEmpty() && unwanted.isEmpty(); }
};

// At most this many terms are searched at once.
inline constexpr int kMostTerms = 64;

// Reads what was typed. Quotes that do not pair are left out, the words searched as if they
// were not there. Throws AppError for more than kMostTerms terms.
Query parse(const QString& typed);

// Where the words of a text are: each run of letters and digits (and the marks that go with
// them), as the word index reads a text.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0; // one past the word's last character
};
QList<Span> spans(const QString& text);
// The words themselves.
QStringList words(const QString& text);

// A word as the index compares it: without letter case and accents.
QString folded(const QString& word);

// The condition a word search puts on the visible set, as a line that says what narrows it
// shows it: «palavras “penhora -bradesco” em qualquer campo».
QString condition(const QString& typed);

} // namespace WordSearch
