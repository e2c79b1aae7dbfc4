#pragma once

#include "movement.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>

// Reads the answers of DataJud's public API, an Elasticsearch search answer:
// {"took", "timed_out", "_shards": {...}, "hits": {"total": {"value"}, "hits": [{"_id",
// "_source": {numeroProcesso, tribunal, grau, classe, assuntos, orgaoJulgador, sistema,
// dataHoraUltimaAtualizacao, movimentos: [{codigo, nome, dataHora, complementosTabelados,
// orgaoJulgador}]}, "sort": [...]}]}}, as hostile input: every field's type and size is
// checked before it is used, counts are bounded so memory stays within a small multiple of
// the answer's size, and the texts kept are cleaned to plain text on one line. A movement or a
// hit that is not well formed is set aside with why, and the rest kept; a movement's name or
// complement too long is cut, with a mark. An answer that is not a search answer at all throws
// AppError with what is wrong in Portuguese, meant as the detail line under the caller's own
// sentence.
namespace DatajudReader {

// An answer's largest size, and what one may hold.
inline constexpr qint64 kMaxBytes = 32 * 1024 * 1024;
inline constexpr int kMaxHits = 100;
inline constexpr int kMaxMovements = 20000; // of one hit
inline constexpr int kMaxComplements = 100; // of one movement
inline constexpr int kMaxSubjects = 500;

struct Answer {
    qint64 total = -1;    // hits.total.value; -1 when the answer does not say
    bool partial = false; // timed out or some shards failed: the hits may be short
    QList<CaseHit> hits;  // in the order they came
    // The "sort" values of the last hit, to ask for the next page with search_after; empty
    // when it has none.
    QJsonArray lastSort;
    // What was set aside, each "resultado 1, movimento 6: o campo "dataHora" ...".
    QStringList setAside;
};

Answer parse(const QByteArray& body);

// The reason of an error answer, {"error": {"type", "reason"}, "status"} (or {"error":
// "text"}), on one line and short; empty when the body is not one.
QString errorOf(const QByteArray& body);

} // namespace DatajudReader
