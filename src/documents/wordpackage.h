#pragma once

#include "packageparts.h"

#include <QHash>
#include <QList>
#include <QString>

class ZipContainer;

// A Word document or template (.docx, .dotx, .dotm) as Word reads it: its parts found by the
// content types [Content_Types].xml gives them and by the relationships between them.
class WordPackage {
  public:
    // Reads the package's lists of parts. Throws AppError (naming `shownName`) for a file
    // that is no Word document.
    WordPackage(const ZipContainer& zip, const QString& shownName);

    // The parts whose text is filled: the document, its headers, footers and notes, then the
    // copies of text Word keeps besides (the document's properties, and the custom XML its
    // content controls are bound to and refresh themselves from).
    const QList<FilledPart>& parts() const { return m_parts; }

    // What makes a filled template a Word document (.docx): the document's content type (a
    // template's refuses to open as a document), its macros left out, and with
    // `lineBreaksUnjustified` Word's setting that a line ending in a line break is not
    // justified (a note of two lines in a justified paragraph would stretch its first).
    PackageChanges changes(bool lineBreaksUnjustified) const;
    // The template holds macros (a .dotm's VBA project), which its documents leave out.
    bool hasMacros() const { return !m_macros.isEmpty(); }

  private:
    struct Relationship {
        QString id;
        QString type;
        QString target; // the entry's name, resolved; empty for one outside the package
    };
    QString contentTypeOf(const QString& entryName) const;
    QList<Relationship> relationshipsOf(const QString& partName) const;
    void readContentTypes();
    void findParts();

    QByteArray editedContentTypes(const QString& newSettings) const;
    QByteArray editedRelationships(const QString& newSettings) const;
    QByteArray editedSettings(const QByteArray& settings) const;

    const ZipContainer& m_zip;
    QString m_shownName;
    int m_typesEntry = -1;
    QHash<QString, QString> m_overrides; // content type by part name, case-folded, without "/"
    QHash<QString, QString> m_defaults;  // by extension, case-folded
    QString m_main;                      // the document's part name
    int m_settings = -1;
    QSet<int> m_macros;
    QList<FilledPart> m_parts;
};
