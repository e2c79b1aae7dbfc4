#pragma once

#include <QString>

class SharedTable;

// The documents step of the benchmark: a Word template made by LibreOffice, filled through the
// classes "Documentos" uses.
namespace Bench {

// The template, made once in `folder` by LibreOffice from a flat document: a one-page
// procuração with a header, fifteen fields, some in bold. Empty when LibreOffice Writer is not
// installed.
QString documentTemplate(const QString& folder);

// --documents-only: the template filled for `count` records of the base in `folder` (spread
// over it), each document written to a folder of its own, in a process of its own so that the
// peak memory is the filling's. Prints "<ms> <peak MB> <documents> <MB written> <processor ms>".
int fillDocuments(const QString& folder, int count);

// The template filled for `count` records and made PDFs of, as "Gerar" with "Gerar PDF" does,
// beside LibreOffice converting the same documents itself from the command line.
struct PdfFigures {
    double ms = 0;
    double libreOfficeMs = 0;
    int pdfs = 0;
};
PdfFigures documentsToPdf(SharedTable& table, const QString& folder, int count);

} // namespace Bench
