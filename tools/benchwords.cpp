#include "benchwords.h"

#include "data/filtering.h"
#include "data/sharedtable.h"
#include "search/resultsmodel.h"
#include "search/wordindex.h"
#include "search/wordsearchsql.h"
#include "storage/nativequery.h"

namespace Bench {

namespace {

// One and two words, common and rare, a phrase and the start of a word, then what a lawyer
// remembers of one case: its client's name, and its case number's first digits as written.
QStringList searches(const Database& db) {
    QStringList typed = {QStringLiteral("penhora"),       QStringLiteral("bradesco"),
                         QStringLiteral("brandão"),       QStringLiteral("acordo 2019"),
                         QStringLiteral("sisbajud itaú"), QStringLiteral("\"recuperação judicial\""),
                         QStringLiteral("banc")};
    NativeQuery::Statement middle(db,
                                  QStringLiteral("SELECT \"AGE_NOME\", \"AGE_PROC\" FROM clientes WHERE "
                                                 "\"Código\" >= (SELECT max(\"Código\") / 2 FROM clientes) "
                                                 "ORDER BY \"Código\" LIMIT 1"));
    if (middle.step())
        typed << middle.text(0) << middle.text(1).left(10);
    return typed;
}

// A statement with its values written in, as the other tool is given it.
QString withValues(QString sql, const QVariantList& values) {
    for (const QVariant& value : values) {
        const qsizetype at = sql.indexOf(u'?');
        const QString literal = u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
        sql.replace(at, 1, literal);
    }
    return sql + u';';
}

double megabytes(qint64 bytes) {
    return bytes / (1024.0 * 1024.0);
}

} // namespace

QList<Measured> timeWordSearches(SharedTable& table, const Database& db, const ToolTimes& toolTimes) {
    ResultsModel results(&table, {});
    QList<Measured> measured;
    for (const QString& typed : searches(db)) {
        const WordSearch::Query query = WordSearch::parse(typed);
        const WordMatch match = WordSearchSql::build(query, db.isServer());
        SortOrder relevance;
        relevance.byRelevance = true;
        const VisibleSetQuery statement =
            VisibleSetQuery::codes(std::nullopt, RecordRule::acceptAll(), relevance, match);
        const QString toolStatement = withValues(statement.sql, statement.values);
        const auto search = [&] {
            table.setWordSearch(match);
            results.setQuery(query);
            readFirstScreen(results);
        };
        search();
        toolTimes({toolStatement});
        QList<double> ours;
        QList<double> theirs;
        for (int run = 0; run < kWordSearchRuns; ++run) {
            ours << timed(search);
            theirs += toolTimes({toolStatement});
        }
        measured.append({QStringLiteral("words: %1").arg(typed), median(ours), median(theirs),
                         QStringLiteral("%L1 found; first screen with its passages; median of %2, in turns")
                             .arg(table.recordCount())
                             .arg(kWordSearchRuns)});
    }
    table.setWordSearch(std::nullopt);
    return measured;
}

QString wordIndexSize(const Database& db) {
    if (db.isServer()) {
        NativeQuery::Statement sizes(
            db, QStringLiteral("SELECT pg_relation_size(?::regclass), (SELECT sum(pg_column_size(%1)) FROM "
                               "clientes), pg_total_relation_size('clientes')")
                    .arg(WordIndex::kVectorColumn));
        sizes.bind(1, WordIndex::kVectorIndex);
        sizes.step();
        const qint64 index = sizes.integer(0) + sizes.integer(1);
        const qint64 total = sizes.integer(2);
        return QStringLiteral(
                   "word index %1 MB (GIN %2 MB, tsvector column %3 MB) beside %4 MB without it: +%5%")
            .arg(megabytes(index), 0, 'f', 0)
            .arg(megabytes(sizes.integer(0)), 0, 'f', 0)
            .arg(megabytes(sizes.integer(1)), 0, 'f', 0)
            .arg(megabytes(total - index), 0, 'f', 0)
            .arg(100.0 * index / (total - index), 0, 'f', 1);
    }
    NativeQuery::Statement sizes(db,
                                 QStringLiteral("SELECT sum(CASE WHEN name LIKE ? THEN pgsize ELSE 0 END), "
                                                "sum(pgsize) FROM dbstat"));
    sizes.bind(1, WordIndex::kTable + u'%');
    sizes.step();
    const qint64 index = sizes.integer(0);
    const qint64 total = sizes.integer(1);
    return QStringLiteral("word index %1 MB beside %2 MB without it: +%3%")
        .arg(megabytes(index), 0, 'f', 0)
        .arg(megabytes(total - index), 0, 'f', 0)
        .arg(100.0 * index / (total - index), 0, 'f', 1);
}

double wordIndexBuildMs(const Database& db) {
    db.beginWrite();
    const double ms = timed([&] {
        if (db.isServer()) // the column the server computes for every record, and its index
            NativeQuery::exec(
                db, QStringLiteral("ALTER TABLE clientes DROP COLUMN %1").arg(WordIndex::kVectorColumn));
        WordIndex::drop(db);
        WordIndex::build(db);
    });
    db.rollback();
    return ms;
}

} // namespace Bench
