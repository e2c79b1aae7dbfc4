#pragma once

#include "documentfields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A document template of the office: a LibreOffice Writer document or template (.odt,
// .ott), a Word document or template (.docx, .dotx, .dotm) or an HTML form letter (.htm),
// whose text names fields between double braces. Opening it reads and checks the whole file
// once and finds its fields; each fill then writes a new document (.odt, .docx, .htm) with
// the values where the fields stood, the formatting of the run where each field's name
// starts kept, and the rest of the document as it was. Every copy of the text the word
// processor keeps is filled alike: the document's properties, the data Word's content
// controls are bound to, the text of its charts and diagrams, and the results of the word
// processor's own fields (a field that shows a value is made plain text, so that no program
// computes it again; a hyperlink field a hyperlink). A template's macros are left out. A field
// the values do not know is left as typed.
class DocumentTemplate {
  public:
    enum class Kind { OpenDocument, Word, Html };

    static constexpr qint64 kMaxFileBytes = 64LL << 20;
    // The parts holding text (content.xml, styles.xml and meta.xml; the Word document with
    // its headers, footers, notes, properties and custom XML; the letter), in all.
    static constexpr qint64 kMaxTextBytes = 32LL << 20;
    // A document filled, in all: a template that names a long field very many times stops here.
    static constexpr qint64 kMaxDocumentBytes = 256LL << 20;

    // Reads the template. Throws AppError, in Portuguese, for a file that cannot be read, of
    // another kind, damaged, or made to harm (a zip bomb, names leading out of the
    // container, malformed XML).
    explicit DocumentTemplate(const QString& path);
    ~DocumentTemplate();
    DocumentTemplate(DocumentTemplate&&) noexcept;
    DocumentTemplate& operator=(DocumentTemplate&&) noexcept;

    // The file names a template may have, for listing a folder ("*.odt", ...).
    static QStringList nameFilters();
    static bool isTemplateName(const QString& fileName);

    Kind kind() const;
    QString path() const;
    // "Procuração" for "Procuração.docx": what the documents made from it are named after.
    QString title() const;
    // "docx", in lower case: what the documents made from it end with ("docx" for a .dotx).
    QString suffix() const;

    // The fields the template names, each once, as first typed, in the order they appear.
    QStringList fields() const;
    // The fields `values` does not know, as typed: asked about before anything is written.
    QStringList unknownFields(const DocumentFields::Values& values) const;
    // What else in the template looks wrong, one line each, with where it is and the text
    // around it: braces without their pair ("{{Nome" without "}}"), braces without a name.
    QStringList problems() const;
    // What the documents made from the template leave out, one line each: its macros.
    QStringList leftOut() const;
    // The fields the documents keep as typed, one line each with where they are: in parts
    // that are not filled (a workbook or document embedded whole, the texts Word's content
    // controls show when empty), or parts that could not be read to look.
    QStringList unfilled() const;

    // The bytes of the document filled with `values`. A record's text only ever becomes
    // text: never markup, and never a field filled again. Throws AppError when the document
    // would pass kMaxDocumentBytes. (Not to be called from two threads at once.)
    QByteArray fill(const DocumentFields::Values& values) const;

  private:
    struct State;
    std::unique_ptr<State> d;
};
