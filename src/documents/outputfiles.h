#pragma once

#include <QByteArray>
#include <QString>

// Naming and writing the documents made from templates. A document never replaces a file:
// its name, if taken, gets " (2)", " (3)"... before the extension, the name is claimed
// before writing, and the contents appear whole under it (written beside it, then renamed
// over the claim), so no one sees half a document.
namespace OutputFiles {

// "Procuração - Maria da Silva.docx", from the template's title, the record's name and the
// template's extension; a record without a name gives "Procuração - sem nome.docx".
QString documentName(const QString& templateTitle, const QString& recordName, const QString& suffix);

// A text as part of a file name: the characters a file name cannot hold on Linux or on an
// office's Windows share (/ \ : * ? " < > | and control characters) become "-", blanks are
// folded, dots and blanks at the ends dropped, and the length kept well under the 255 bytes
// a name may have.
QString namePart(const QString& text);

// When a file written reaches the disk: before writeNew returns, or, for a batch of
// thousands, all at once by syncWritten (each waiting for the disk costs milliseconds).
enum class Sync { Now, Later };

// Writes `bytes` as a new file of `folder` named `fileName`, or the first free name after it;
// returns the path written. Throws AppError (in Portuguese) when it cannot be written, and
// then leaves nothing behind.
QString writeNew(const QString& folder, const QString& fileName, const QByteArray& bytes,
                 Sync sync = Sync::Now);
// What was written into `folder` with Sync::Later reaches the disk. Throws AppError.
void syncWritten(const QString& folder);

// The same for a copy of the file `source`, read in blocks.
QString copyNew(const QString& folder, const QString& fileName, const QString& source);

} // namespace OutputFiles
