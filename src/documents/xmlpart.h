#pragma once

#include "compiledpart.h"
#include "fieldscanner.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The XML parts of Word (.docx) and LibreOffice (.odt) documents that hold the text: read
// with QXmlStreamReader, their text pieces numbered in order (Word: the text of each <w:t>;
// LibreOffice: the text directly inside <text:p>, <text:h>, <text:span>, <text:a>), and
// written again with QXmlStreamWriter, element for element, with values where fields stood.
namespace XmlPart {

enum class Dialect { Word, OpenDocument };

// The fields of a part. Throws AppError (naming `shownName`) when the part is not
// well-formed XML, or declares a document type.
QList<FieldScanner::Match> scan(const QByteArray& xml, Dialect dialect, const QString& shownName);

// The part made ready for filling, the pieces of text cut as `cuts` says.
CompiledPart compile(const QByteArray& xml, Dialect dialect, const FieldCuts& cuts, const QString& shownName);

// Appends a value as the text of a run whose elements have the namespace prefix `prefix`:
// characters escaped, characters XML cannot hold left out, line breaks and tabs as the
// dialect writes them, and (OpenDocument) blanks kept.
void appendValue(Dialect dialect, const QByteArray& prefix, QStringView value, QByteArray& out);

} // namespace XmlPart
