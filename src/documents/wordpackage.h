#pragma once

#include "packageparts.h"

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

class ZipContainer;

// A Word document or template (.docx, .dotx, .dotm) as Word reads it: its parts found by the
// content types [Content_Types].xml gives them and by the relationships between them.
class WordPackage {
  public:
    // Reads the package's lists of parts. Throws AppError (naming `shownName`) for a file
    // that is no Word document.
    WordPackage(const ZipContainer& zip, const QString& shownName);

    // The parts whose text is filled: the document, its headers, footers, notes and comments,
    // the text of its charts and diagrams (SmartArt), then the copies of text Word keeps
    // besides (the document's properties, and the custom XML its content controls are bound
    // to and refresh themselves from).
    const QList<FilledPart>& parts() const { return m_parts; }
    // The parts that hold text the documents show at times, which are not filled: the texts
    // the content controls show when empty (the glossary).
    const QList<FilledPart>& unfilledParts() const { return m_unfilled; }
    // The packages kept whole inside this one, which are not filled either: a chart's
    // workbook, an embedded document or spreadsheet (shown as a picture of it).
    const QList<int>& embeddedPackages() const { return m_embedded; }

    // A relationship of the part `entry` to the address `target` outside the package, which
    // the documents' changes() add: its id.
    QString addLink(int entry, const QString& target);

    // What makes a filled template a Word document (.docx): the document's content type (a
    // template's refuses to open as a document), its macros left out, the relationships
    // addLink() made, and with `lineBreaksUnjustified` Word's setting that a line ending in a
    // line break is not justified (a note of two lines in a justified paragraph would stretch
    // its first), in the settings the document's relationships name.
    PackageChanges changes(bool lineBreaksUnjustified) const;
    // The template holds macros (a .dotm's VBA project), which its documents leave out.
    bool hasMacros() const { return !m_macros.isEmpty(); }

  private:
    struct Relationship {
        QString id;
        QString type;
        QString target; // the entry's name, resolved; empty for one outside the package
    };
    // Settings the document is given when it has none: the name, and whether its
    // relationships must name them too.
    struct NewSettings {
        QString name;
        bool related = false;
    };
    QString contentTypeOf(const QString& entryName) const;
    QList<Relationship> relationshipsOf(const QString& partName) const;
    void readContentTypes();
    void findParts();
    void findSettings();
    void findUnfilledParts();
    NewSettings newSettings() const;

    QByteArray editedContentTypes(const NewSettings& settings) const;
    QByteArray editedRelationships(const QString& partName, const NewSettings& settings) const;
    QByteArray editedSettings(const QByteArray& settings) const;

    const ZipContainer& m_zip;
    QString m_shownName;
    int m_typesEntry = -1;
    QHash<QString, QString> m_overrides; // content type by part name, case-folded, without "/"
    QHash<QString, QString> m_defaults;  // by extension, case-folded
    QString m_main;                      // the document's part name
    QString m_settingsName;              // the settings the document's relationships name
    int m_settings = -1;                 // their entry, if there
    QSet<int> m_macros;
    QList<FilledPart> m_parts;
    QList<FilledPart> m_unfilled;
    QList<int> m_embedded;
    QHash<int, QList<std::pair<QString, QString>>> m_links; // by part: id and address added
};
