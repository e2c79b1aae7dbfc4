#pragma once

#include "data/schema.h"
#include "wordquery.h"

#include <optional>

// The short passage of a record that the results of a word search show: the text around the
// first place a wanted word is found, the words found in it in bold.
namespace Passage {

struct Shown {
    int column = -1; // the record column it is from
    QString html;    // the record's text escaped, never read as markup; only <b> is ours
    QString plain;   // the same text
};

// About how many characters a passage holds.
inline constexpr int kLength = 120;

// The first place one of the query's wanted terms is found in the record (by column position),
// looked for in the record's order of columns but for the name and the case number, which
// come last: the results show them beside the passage. Nothing when no wanted term is found
// (a search that only leaves words out).
std::optional<Shown> find(const Schema::Record& record, const WordSearch::Query& query);
// The same in one text (a movement of the record's case), its column -1.
std::optional<Shown> findInText(const QString& text, const WordSearch::Query& query);

} // namespace Passage
