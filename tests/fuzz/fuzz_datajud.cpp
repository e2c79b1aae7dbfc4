// An answer of DataJud's public API read as the client reads it, each movement keyed, named and
// marked as the base stores it; the error it may carry; and the input read as a case number
// whose court's index is looked up.

#include "common/apperror.h"
#include "movements/courtalias.h"
#include "movements/datajudreader.h"

#include <QByteArray>
#include <cstdint>

namespace {

qsizetype sizeOf(const Movement& movement) {
    const QString shown = movement.shownName();
    if (shown.contains(u'\n') || shown.contains(u'\r'))
        __builtin_trap(); // a name is one line
    return shown.size() + movement.key().size() + movement.complementsText().size() +
           movement.division.size() + Movement::hintName(movement.hint()).size() +
           Movement::storedTime(movement.when).size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype read = 0;
    try {
        const DatajudReader::Answer answer = DatajudReader::parse(bytes);
        if (answer.hits.size() > DatajudReader::kMaxHits)
            __builtin_trap();
        for (const CaseHit& hit : answer.hits) {
            read += hit.className.size() + hit.division.size() + hit.subjects.join(u' ').size();
            for (const Movement& movement : hit.movements)
                read += sizeOf(movement);
        }
        read += answer.lastSort.size();
    } catch (const AppError&) {
        // Refused with a message: what a malformed answer must give.
    }
    read += DatajudReader::errorOf(bytes).size();
    if (bytes.size() <= 200)
        read += CourtAlias::of(QString::fromUtf8(bytes)).aliases.size();
    return read < 0;
}
