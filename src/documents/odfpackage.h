#pragma once

#include "packageparts.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ZipContainer;

// A LibreOffice Writer document or template (.odt, .ott): its first entry, "mimetype", says
// which, and META-INF/manifest.xml lists its parts.
class OdfPackage {
  public:
    // Throws AppError (naming `shownName`) for a file that is no Writer document.
    OdfPackage(const ZipContainer& zip, const QString& shownName);

    // The parts whose text is filled: the text, the styles (headers and footers), and the
    // document's properties (title, subject, keywords, its own properties).
    const QList<FilledPart>& parts() const { return m_parts; }
    int mimeTypeEntry() const { return m_mimeTypeEntry; }
    // The mimetype a filled document has: a template's documents are Writer documents.
    QByteArray documentMimeType() const;

    // What makes a filled template a Writer document (.odt): the manifest's type of the
    // whole, and with `lineBreaksUnjustified` LibreOffice's setting that a line ending in a
    // line break is not justified.
    PackageChanges changes(bool lineBreaksUnjustified) const;

  private:
    QByteArray editedManifest(bool settingsAdded) const;
    QByteArray editedSettings(const QByteArray& settings) const;

    const ZipContainer& m_zip;
    QString m_shownName;
    int m_mimeTypeEntry = -1;
    QByteArray m_mimeType;
    QList<FilledPart> m_parts;
};
