#pragma once

#include <QString>

// The document information of a PDF the program wrote (its title, subject and creator),
// given as an update appended to the file, as PDF allows: the pages are not rewritten.
namespace PdfInfo {

// Throws AppError when the file cannot be read as a PDF with a classic cross-reference
// table, or cannot be written.
void set(const QString& path, const QString& title, const QString& subject);

} // namespace PdfInfo
