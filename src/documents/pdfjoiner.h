#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>

// One PDF holding many, in order, made by qpdf as a child process. qpdf copies each page's
// objects as they are (content streams, fonts, pictures), so the joined PDF keeps the text
// LibreOffice wrote, selectable and searchable, at the same size as its parts; it reads its
// list of files from a file and keeps at most a few hundred open at once, so thousands of
// documents join as well as two. (Qt PDF reads PDFs but does not write them, and drawing
// their pages again with QPdfWriter would make pictures of the text.)
class PdfJoiner {
  public:
    static QString program();
    static bool isInstalled() { return !program().isEmpty(); }
    static QString notInstalledText();

    static constexpr std::chrono::seconds kStartLimit{60};
    static constexpr std::chrono::milliseconds kPdfLimit{500};

    // Writes the PDFs `pdfs`, in order, as one new file of `folder` named `fileName` (never
    // replacing a file: " (2)" and so on); returns its path. `going()` stops the work when
    // false. Throws AppError (Portuguese); nothing is left behind then.
    static QString join(const QStringList& pdfs, const QString& folder, const QString& fileName,
                        const std::function<bool()>& going = {});
};
