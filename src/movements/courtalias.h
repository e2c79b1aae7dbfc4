#pragma once

#include <QString>
#include <QStringList>

// Which index of the courts' public database (DataJud) answers for a case: the court its
// unified number names by the J.TR segment, and the index's alias in the address
// POST {address}/api_publica_{alias}/_search. Most aliases are the court's acronym in lower
// case (tjsp, trf3, trt2, tre-sp, tjdft, tjmmg, stj, tst, tse, stm); the electoral court of
// the Federal District is known by two spellings, the first tried first. The STF, the CNJ,
// the councils and the military circuits keep no index there.
namespace CourtAlias {

struct Found {
    QString digits;      // the number's 20 digits; empty when it is not a valid unified number
    QString court;       // "TJSP"; empty when the number names no court known
    QStringList aliases; // in the order they are tried; empty when DataJud has none
    // Why the case cannot be asked, in Portuguese; empty when it can.
    QString problem;
    bool askable() const { return problem.isEmpty(); }
};

// The alias of a case number as a record holds it (with or without its punctuation).
Found of(const QString& caseNumberText);
// The aliases of a court's acronym ("TJSP"), regardless of letter case; empty for a court
// DataJud does not keep.
QStringList ofCourt(const QString& acronym);

} // namespace CourtAlias
