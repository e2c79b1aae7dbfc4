#pragma once

#include "documentfields.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// A document template of the office: a LibreOffice Writer document (.odt), a Word document
// (.docx) or an HTML form letter (.htm), whose text names fields between double braces.
// Opening it reads and checks the whole file once and finds its fields; each fill then
// writes a new document of the same kind with the values where the fields stood, the
// formatting of the run where each field starts kept, and the rest of the document as it
// was. A field the values do not know is left as typed.
class DocumentTemplate {
  public:
    enum class Kind { OpenDocument, Word, Html };

    static constexpr qint64 kMaxFileBytes = 64LL << 20;
    // The parts holding text (content.xml and styles.xml; the Word document with its headers,
    // footers and notes; the letter), in all.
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
    // "docx", in lower case: what the documents made from it end with.
    QString suffix() const;

    // The fields the template names, each once, as first typed, in the order they appear.
    QStringList fields() const;
    // The fields `values` does not know, as typed: asked about before anything is written.
    QStringList unknownFields(const DocumentFields::Values& values) const;

    // The bytes of the document filled with `values`. A record's text only ever becomes
    // text: never markup, and never a field filled again. Throws AppError when the document
    // would pass kMaxDocumentBytes. (Not to be called from two threads at once.)
    QByteArray fill(const DocumentFields::Values& values) const;

  private:
    struct State;
    std::unique_ptr<State> d;
};
