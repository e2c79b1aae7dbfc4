#include "wordsearchsql.h"

#include "data/basepart.h"
#include "data/columns.h"
#include "wordindex.h"

#include <algorithm>

namespace WordSearchSql {

namespace {

using WordSearch::Term;

// How much a match counts by the column's class, in bm25's terms (a factor) and in
// ts_rank's (the weights of D, C, B and A): a word in the name before one in a note.
double bm25Weight(char weightClass) {
    switch (weightClass) {
    case 'A':
        return 10.0;
    case 'B':
        return 5.0;
    case 'C':
        return 3.0;
    default:
        return 1.0;
    }
}
const QString kRankWeights = QStringLiteral("'{0.1, 0.2, 0.4, 1.0}'");

QString bm25() {
    QStringList weights;
    for (const QString& column : WordIndex::columns())
        weights << QString::number(bm25Weight(WordIndex::weightClass(column)), 'f', 1);
    return QStringLiteral("bm25(%1, %2)").arg(WordIndex::kTable, weights.join(QStringLiteral(", ")));
}

// "word" as an FTS5 string: the index's tokenizer reads it, never the query's grammar.
QString ftsString(const QString& word) {
    return u'"' + QString(word).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// A phrase of FTS5 strings, its last one a prefix when the term's is.
QString ftsTerm(const Term& term) {
    QStringList parts;
    for (const QString& word : term.words)
        parts << ftsString(word);
    return parts.join(QStringLiteral(" + ")) + (term.prefix ? QStringLiteral("*") : QString());
}

WordMatch fileQuery(const WordSearch::Query& query) {
    const QString code = Columns::quoted(Columns::kCodigo);
    if (query.wanted.isEmpty())
        return {query.typed,
                QStringLiteral("SELECT %1 AS codigo, 0 AS relevancia FROM clientes WHERE %1 NOT IN (SELECT "
                               "rowid FROM %2 WHERE %2 MATCH ?)")
                    .arg(code, WordIndex::kTable),
                {matchExpression(query.unwanted, false)}};
    QString match = matchExpression(query.wanted, true);
    if (!query.unwanted.isEmpty())
        match = QStringLiteral("(%1) NOT (%2)").arg(match, matchExpression(query.unwanted, false));
    return {query.typed,
            QStringLiteral("SELECT rowid AS codigo, %1 AS relevancia FROM %2 WHERE %2 MATCH ?")
                .arg(bm25(), WordIndex::kTable),
            {match}};
}

// A server's tsquery of the terms, each word a value: its accents out and its parts apart
// as the index's function leaves them, quoted as a lexeme, and a prefix where the term's is.
struct ServerQuery {
    QString sql;
    QVariantList values;
};

QString serverWord(bool prefix) {
    return QStringLiteral("to_tsquery('%1', quote_literal(%2(?))%3)")
        .arg(WordIndex::kConfiguration, WordIndex::kWordsFunction,
             prefix ? QStringLiteral(" || ':*'") : QString());
}

void addServerTerm(ServerQuery& query, const Term& term, const QString& joiner) {
    QString phrase;
    for (qsizetype i = 0; i < term.words.size(); ++i) {
        const QString word = serverWord(term.prefix && i + 1 == term.words.size());
        phrase = phrase.isEmpty() ? word : QStringLiteral("tsquery_phrase(%1, %2)").arg(phrase, word);
        query.values << term.words[i];
    }
    query.sql = query.sql.isEmpty() ? phrase : QStringLiteral("(%1 %2 %3)").arg(query.sql, joiner, phrase);
}

ServerQuery serverTerms(const QList<Term>& terms, bool all) {
    ServerQuery query;
    for (const Term& term : terms)
        addServerTerm(query, term, all ? QStringLiteral("&&") : QStringLiteral("||"));
    return query;
}

// The whole words of the wanted terms whose last word is the start of one: the index finds
// the records holding them fast, where the start of a short word (the "66" of "6567732-66")
// would have it gather every record with a word so begun.
QList<Term> wholeWordsBeforePrefixes(const QList<Term>& wanted) {
    QList<Term> whole;
    for (const Term& term : wanted)
        if (term.prefix && term.words.size() > 1)
            for (const QString& word : term.words.first(term.words.size() - 1))
                whole.append({{word}, false});
    return whole;
}

WordMatch serverQuery(const WordSearch::Query& query) {
    const QString code = Columns::quoted(Columns::kCodigo);
    const ServerQuery unwanted = serverTerms(query.unwanted, false);
    if (query.wanted.isEmpty())
        return {
            query.typed,
            QStringLiteral("SELECT %1 AS codigo, 0 AS relevancia FROM clientes, (SELECT %2 AS q) AS consulta "
                           "WHERE NOT (%3 @@ consulta.q)")
                .arg(code, unwanted.sql, WordIndex::kVectorColumn),
            unwanted.values};
    ServerQuery wanted = serverTerms(query.wanted, true);
    if (!query.unwanted.isEmpty()) {
        wanted.sql = QStringLiteral("(%1 && !!%2)").arg(wanted.sql, unwanted.sql);
        wanted.values += unwanted.values;
    }
    const QString select =
        QStringLiteral("SELECT %1 AS codigo, -ts_rank(%2, %3, consulta.q) AS relevancia FROM "
                       "clientes, (SELECT %4 AS q")
            .arg(code, kRankWeights, WordIndex::kVectorColumn, wanted.sql);
    const ServerQuery whole = serverTerms(wholeWordsBeforePrefixes(query.wanted), true);
    if (whole.sql.isEmpty())
        return {query.typed,
                select + QStringLiteral(") AS consulta WHERE %1 @@ consulta.q").arg(WordIndex::kVectorColumn),
                wanted.values};
    // The index asked for the whole words only; the rest checked on the records it gives.
    return {query.typed,
            select + QStringLiteral(", %1 AS inteiras) AS consulta WHERE %2 @@ consulta.inteiras AND (%2 @@ "
                                    "consulta.q) IS TRUE")
                         .arg(whole.sql, WordIndex::kVectorColumn),
            wanted.values + whole.values};
}

// A number pasted as its digits alone (a case number's twenty, a CPF's eleven) is one word,
// where the index holds the record's number as the pieces between its punctuation; such a
// term is looked for in the digits keys of the case numbers and CPFs too, as the Consulta
// page finds it. Shorter runs of digits are years, days and the like: the index alone.
constexpr qsizetype kLeastDigits = 5;

bool isDigitsTerm(const Term& term) {
    if (term.words.size() != 1 || term.words.first().size() < kLeastDigits)
        return false;
    const QString& word = term.words.first();
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

WordMatch byIndex(const WordSearch::Query& query, bool server) {
    return server ? serverQuery(query) : fileQuery(query);
}

// The records whose digits keys hold the number: as their start, or whole for a number typed
// in quotes. Found by number, they come before those the words found.
QString digitsKeysBranch(const Term& term, QVariantList& values) {
    QStringList keys;
    for (const QString& column : Columns::digitsKeyColumns()) {
        const QString key = Columns::quoted(Columns::digitsKeyName(column));
        const QString& digits = term.words.first();
        if (term.prefix) {
            keys << QStringLiteral("(%1 >= ? AND %1 < ?)").arg(key);
            values << digits << prefixUpperBound(digits);
        } else {
            keys << QStringLiteral("%1 = ?").arg(key);
            values << digits;
        }
    }
    return QStringLiteral(
               "SELECT %1 AS codigo, CAST(-1000000 AS double precision) AS relevancia FROM clientes "
               "WHERE (%2)")
        .arg(Columns::quoted(Columns::kCodigo), keys.join(QStringLiteral(" OR ")));
}

// The index's records, and for each number typed as digits, the records whose digits keys hold
// it and that hold every other term; each record once, at its best relevance.
WordMatch withDigitsKeys(const WordSearch::Query& query, bool server) {
    const WordMatch indexed = byIndex(query, server);
    QStringList branches{indexed.sql};
    QVariantList values = indexed.values;
    for (qsizetype i = 0; i < query.wanted.size(); ++i) {
        if (!isDigitsTerm(query.wanted[i]))
            continue;
        QString branch = digitsKeysBranch(query.wanted[i], values);
        WordSearch::Query others = query;
        others.wanted.removeAt(i);
        if (!others.isEmpty()) {
            const WordMatch rest = byIndex(others, server);
            branch += QStringLiteral(" AND %1 IN (SELECT codigo FROM (%2) AS outras)")
                          .arg(Columns::quoted(Columns::kCodigo), rest.sql);
            values += rest.values;
        }
        branches << branch;
    }
    if (branches.size() == 1)
        return indexed;
    return {
        query.typed,
        QStringLiteral("SELECT codigo, min(relevancia) AS relevancia FROM (%1) AS achados GROUP BY codigo")
            .arg(branches.join(QStringLiteral(" UNION ALL "))),
        values};
}

// The records whose rows of another part of the base hold the words (a movement's name and
// complements), after those the records' own words find: their relevance is the row's, moved
// past every record's own.
constexpr double kPartsAfter = 1000000.0;

QStringList partBranches(const WordSearch::Query& query, bool server, QVariantList& values) {
    QString expression;
    QVariantList expressionValues;
    if (server) {
        ServerQuery wanted = serverTerms(query.wanted, true);
        if (!query.unwanted.isEmpty()) {
            const ServerQuery unwanted = serverTerms(query.unwanted, false);
            wanted.sql = QStringLiteral("(%1 && !!%2)").arg(wanted.sql, unwanted.sql);
            wanted.values += unwanted.values;
        }
        expression = wanted.sql;
        expressionValues = wanted.values;
    } else {
        QString match = matchExpression(query.wanted, true);
        if (!query.unwanted.isEmpty())
            match = QStringLiteral("(%1) NOT (%2)").arg(match, matchExpression(query.unwanted, false));
        expression = QStringLiteral("?");
        expressionValues = {match};
    }
    QStringList branches;
    for (const BasePart* part : BaseParts::all()) {
        const QString sql = part->wordSearch(server, expression);
        if (sql.isEmpty())
            continue;
        branches << QStringLiteral("SELECT codigo, relevancia + %1 AS relevancia FROM (%2) AS parte")
                        .arg(kPartsAfter, 0, 'f', 1)
                        .arg(sql);
        values += expressionValues;
    }
    return branches;
}

} // namespace

QString matchExpression(const QList<Term>& terms, bool all) {
    QStringList parts;
    for (const Term& term : terms)
        parts << ftsTerm(term);
    return parts.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
}

WordMatch build(const WordSearch::Query& query, bool server) {
    const WordMatch records = withDigitsKeys(query, server);
    if (query.wanted.isEmpty())
        return records;
    QVariantList values = records.values;
    const QStringList parts = partBranches(query, server, values);
    if (parts.isEmpty())
        return records;
    return {query.typed,
            QStringLiteral(
                "SELECT codigo, min(relevancia) AS relevancia FROM (%1 UNION ALL %2) AS achados GROUP BY "
                "codigo")
                .arg(records.sql, parts.join(QStringLiteral(" UNION ALL "))),
            values};
}

} // namespace WordSearchSql
