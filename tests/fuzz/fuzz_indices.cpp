// The series of indices as the program reads them: a data file (shipped or kept in the settings
// folder) and an answer of the Banco Central's SGS. Any bytes give a series or a Portuguese
// message, never a crash; a series read writes out and reads back the same.

#include "calculations/indexseries.h"
#include "calculations/sgsreader.h"
#include "common/apperror.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const IndexSeries::Definition& definition : {IndexSeries::definition(IndexSeries::Id::Ipca),
                                                      IndexSeries::definition(IndexSeries::Id::Savings)}) {
        try {
            const IndexSeries::Series series =
                IndexSeries::parse(bytes, definition.id, QStringLiteral("fuzz.txt"));
            const IndexSeries::Series again =
                IndexSeries::parse(IndexSeries::encode(series), definition.id, QStringLiteral("fuzz.txt"));
            if (again.values != series.values || again.first != series.first)
                std::abort();
        } catch (const AppError&) {
            // Refused, with a message naming the line.
        }
        try {
            IndexSeries::Series series{definition.id, {}, {}, {}};
            IndexSeries::append(series, SgsReader::parse(bytes, definition));
        } catch (const AppError&) {
            // Refused, naming the series.
        }
    }
    return 0;
}
