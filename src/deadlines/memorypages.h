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

// The memory under `heading` (the record, the deadline and the count's summary, one per
// line), to be printed or saved as PDF.
DeadlinePrinting::Document document(const QString& heading, const QList<Deadlines::MemoryRow>& memory);

} // namespace MemoryPages
