#pragma once

#include "data/filtering.h"
#include "wordquery.h"

// A word search as each storage's index runs it. On a base file, one FTS5 MATCH expression
// made of our own parts only, every word in it a quoted string, the whole of it a bound value,
// ordered by bm25 with the weight of each column; on a server, a tsquery put together by
// tsquery's functions, every word a bound value normalised by the same function that made the
// index, ordered by ts_rank with the weight of each column. The records whose cases' movements
// hold the words come too, after those found by their own words.
namespace WordSearchSql {

// The query of a search that finds something (its query not empty).
WordMatch build(const WordSearch::Query& query, bool server);

// The MATCH expression of a base file's index for some terms, all of them wanted (`all`), or
// any of them.
QString matchExpression(const QList<WordSearch::Term>& terms, bool all);

} // namespace WordSearchSql
