#pragma once

#include "courts/deadlines.h"
#include "deadlineprinting.h"

#include <QList>
#include <QString>
#include <QStringList>

// A deadline's memory of calculation as a lawyer checks it by hand: one line per day, with
// its number in the count or why it does not count, on the screen and on the listing pages
// the listings are printed on.
namespace MemoryPages {

// "Data", "Dia", "Situação", "Nº", "Observação".
QStringList titles();
QStringList cells(const Deadlines::MemoryRow& row);

// The memory under `heading` (the deadline as its title; the record, the court and the
// count's summary under it), to be printed or saved as PDF.
DeadlinePrinting::Document document(const ListingHeading& heading, const QList<Deadlines::MemoryRow>& memory);

} // namespace MemoryPages
