#pragma once

#include "reports/listingheading.h"
#include "reports/listingpages.h"

#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QWidget;

// The deadlines' lists on paper and in PDF, on the listing pages the listings are printed on:
// a heading, the titles, and rows given one at a time, so a list of any length is drawn
// holding one row.
namespace DeadlinePrinting {

struct Document {
    ListingHeading heading; // the office, what the list is, its period, when printed
    QStringList titles;
    ListingPages::TextRows rows; // read twice: its pages counted, then drawn
    int count = 0;               // rows, for the progress shown while drawing; 0: none shown
    QString title;               // of the PDF and of the printer's job
};
// The rows of a list held whole, for a document: each read in turn, an empty cell drawn as a
// blank.
ListingPages::TextRows rowsOf(const QList<QStringList>& rows);

// Each print or PDF draws a document made afresh. Throws AppError.
using MakeDocument = std::function<Document()>;

// Draws a document on a printer or a PDF; false when the user gave it up half-way. Throws
// AppError when the device cannot be drawn on.
bool paint(QPagedPaintDevice& device, const Document& document);

// The print dialog, then the document on the printer chosen; with no printer installed the
// dialog offers a PDF, named `fileName` in the user's documents folder. A PDF is written under
// another name and takes its own only once whole. Failures are said over `parent`.
void print(QWidget* parent, const QString& fileName, const MakeDocument& make);
// "Salvar PDF": the file asked for (`fileName` offered in the documents folder), written the
// same way.
void savePdf(QWidget* parent, const QString& fileName, const MakeDocument& make);

// A file name without the characters a file system refuses.
QString fileNameOf(const QString& text);
// A field's title as a column shows it: without the colon some titles end with.
QString columnTitle(QString title);

} // namespace DeadlinePrinting
