// The readers fuzzed here make no base, so the fuzz targets link none of its parts: the list of
// parts is empty where the program's names every one (src/parts).
#include "data/basepart.h"

const QList<const BasePart*>& BaseParts::all() {
    static const QList<const BasePart*> none;
    return none;
}
