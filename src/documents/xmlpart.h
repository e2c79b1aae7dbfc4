#pragma once

#include "compiledpart.h"
#include "fieldscanner.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>
#include <functional>

class QXmlStreamWriter;

// The XML parts of Word (.docx) and LibreOffice (.odt) documents that hold the text: read
// with QXmlStreamReader, their text pieces numbered in order (Word: the text of each <w:t>;
// LibreOffice: the text directly inside <text:p>, <text:h>, <text:span>, <text:a> and the
// word processor's fields), and written again with QXmlStreamWriter, element for element,
// with values where fields stood.
//
// The word processor's own fields (Word's DATE, REF... between <w:fldChar> marks or in a
// <w:fldSimple>; LibreOffice's <text:date>, <text:title>...) show a result their program
// computes again. Text in a field's instructions is no text of the document; a field whose
// result holds a value may be made plain text, its result kept and its instructions left out,
// or (Word's HYPERLINK) a hyperlink of the text. A tracked insertion or deletion left empty
// by that is left out too.
namespace XmlPart {

// Data: a part of plain data (the document's properties, the custom XML that Word's content
// controls are bound to), where the text of each element is its own. Drawing: a chart's or a
// diagram's text (DrawingML): paragraphs (<a:p>) of runs' text (<a:t>), and the values a
// chart shows (<c:v>), each its own.
enum class Dialect { Word, OpenDocument, Data, Drawing };

// Where a Word field made a hyperlink leads (see FieldInstruction).
struct Link {
    QString relationship; // the id of the part's relationship to the address, or empty
    QString anchor;       // a bookmark of the document, or empty
    QString tooltip;
    QString frame;
};

// The fields of a part. Throws AppError (naming `shownName`) when the part is not
// well-formed XML, or declares a document type.
ScannedText scan(const QByteArray& xml, Dialect dialect, const QString& shownName);

// The part made ready for filling, the pieces of text cut as `cuts` says, and the word
// processor's fields numbered in `plainFields` made plain text; those of them `links` names
// (Word's) hyperlinks.
CompiledPart compile(const QByteArray& xml, Dialect dialect, const FieldCuts& cuts,
                     const QSet<int>& plainFields, const QHash<int, Link>& links, const QString& shownName);

// Appends a value as the text of the element of `place`: characters escaped, characters XML
// cannot hold left out, line breaks and tabs as the dialect writes them, and (OpenDocument)
// blanks kept.
void appendValue(Dialect dialect, const CompiledPart::Place& place, QStringView value, QByteArray& out);

// An element of a part being edited, as its start tag reads.
struct Element {
    QString namespaceUri;
    QString name;
    QString prefix;
    QXmlStreamAttributes attributes;

    bool is(const QString& uri, QStringView localName) const {
        return namespaceUri == uri && name == localName;
    }
    // "w:compat" for "compat", with this element's prefix.
    QString qualified(const QString& localName) const {
        return prefix.isEmpty() ? localName : prefix + u':' + localName;
    }
};

// Changes made to a part's markup as it is copied. Each is given the element at hand last,
// after the elements that hold it.
struct Edits {
    // Leaves the element out, with all it holds.
    std::function<bool(const QList<Element>& path)> drop;
    // Changes the attributes it is written with.
    std::function<void(const QList<Element>& path, QXmlStreamAttributes& attributes)> attributes;
    // Writes elements before its start.
    std::function<void(const QList<Element>& path, QXmlStreamWriter& writer)> before;
    // Writes elements at its end, before it closes.
    std::function<void(const QList<Element>& path, QXmlStreamWriter& writer)> atEnd;
};

// The part copied with `edits` made. Throws AppError as scan() does.
QByteArray edit(const QByteArray& xml, const Edits& edits, const QString& shownName);

} // namespace XmlPart
