#pragma once

#include "courts/deadlines.h"
#include "reports/listingheading.h"

#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

// A deadline's memory of calculation as a lawyer checks it by hand: one line per day, with
// its number in the count or why it does not count, on the screen and on the listing pages
// the listings are printed on.
namespace MemoryPages {

// "Data", "Dia", "Situação", "Nº", "Observação".
QStringList titles();
QStringList cells(const Deadlines::MemoryRow& row);

// Draws the memory under `heading` (the deadline as its title; the record, the court and the
// count's summary, one per line, under it) on a printer or a PDF. Throws AppError when the
// device cannot be drawn on.
void paint(QPagedPaintDevice& device, const ListingHeading& heading,
           const QList<Deadlines::MemoryRow>& memory);

} // namespace MemoryPages
