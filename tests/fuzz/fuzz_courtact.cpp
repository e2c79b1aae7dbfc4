// The courts' calendar files an office imports, as the program reads them: any bytes give
// an act or a Portuguese message, never a crash; an act read writes out and reads back.

#include "common/apperror.h"
#include "courts/courtactfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const CourtAct act = CourtActFile::parse(bytes, QStringLiteral("fuzz.txt"));
        const CourtAct again = CourtActFile::parse(CourtActFile::encode(act), QStringLiteral("fuzz.txt"));
        if (again.days != act.days)
            std::abort();
    } catch (const AppError&) {
        // Refused, with a message naming the line.
    }
    return 0;
}
