#pragma once

#include "courtday.h"

#include <QList>
#include <QString>

// The days a court closes by its own law of organisation (the state's Código or Lei de
// Organização Judiciária, the court's Regimento Interno, Lei 11.697/2008 for the TJDFT), every
// year and without a yearly act, beyond the national, state and city holidays: Holy Week from
// Wednesday, Ash Wednesday closed or open from noon, 11 August, 8 December... Each day keeps
// its article. Where no law was found but the court closed on the day every year by its acts,
// the day is kept as the court's practice ("por ato do tribunal em anos anteriores", the acts
// named), a better guess than a day of work.
//
// A court's act for a year says what the court does that year, so these days stand in for the
// act only in the years the court has none.
namespace CourtOrganisation {

// The text a day kept by practice carries before the acts it was read in.
inline constexpr const char* kPracticeMark = "por ato do tribunal em anos anteriores";

// The court's own days of a year, in date order. A Union court keeps Corpus Christi by its acts.
QList<CourtDay> days(const QString& court, bool ofTheUnion, int year);

// One line of the table as the help lists it.
struct Listed {
    QString court; // "TJDFT", or "Tribunais da União"
    QString when;  // "quarta-feira de Cinzas, expediente a partir das 12h"
    QString reason;
    QString source;
};
QList<Listed> table();

} // namespace CourtOrganisation
