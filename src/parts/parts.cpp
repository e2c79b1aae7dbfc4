// The parts of the base, in the order the versions of the schema added them: a new part is one
// line here, its steps' versions after every version above.
#include "calculations/calculationtables.h"
#include "data/recordspart.h"
#include "deadlines/deadlinetables.h"
#include "movements/movementtables.h"
#include "publications/publicationtables.h"
#include "search/wordindex.h"

const QList<const BasePart*>& BaseParts::all() {
    static const QList<const BasePart*> parts = {
        &RecordsPart::part(),       // 1 to 6, 10, 11: the records, their history, the base's bookkeeping
        &DeadlineTables::part(),    // 7: the deadlines and the office's court days
        &PublicationTables::part(), // 8: the office's lawyers and their publications
        &WordIndex::part(),         // 9: every word of the records
        &MovementTables::part(),    // 12, 14: the cases' movements
        &CalculationTables::part(), // 16: the calculations kept with a record
    };
    return parts;
}
