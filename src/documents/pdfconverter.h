#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

// PDFs of documents, made by LibreOffice Writer run headless (soffice --headless
// --convert-to pdf) as a child process: with a profile folder of its own, so that a
// LibreOffice the user has open is neither used nor disturbed, and a time limit. A batch of
// documents converts in as few runs as possible, since each start costs seconds.
class PdfConverter {
  public:
    // The program that runs LibreOffice Writer, found on PATH; empty when Writer is not
    // installed (LibreOffice without Writer cannot convert a document).
    static QString program();
    static bool isInstalled() { return !program().isEmpty(); }
    // Why PDFs cannot be made, and what to install: the tooltip of a disabled choice.
    static QString notInstalledText();

    // How long a run may take: the start, and each document more.
    static constexpr std::chrono::seconds kStartLimit{120};
    static constexpr std::chrono::seconds kDocumentLimit{60};
    // Documents per run. LibreOffice reads no more than 253 arguments of its command line and
    // silently leaves the files after them unconverted (7.4: the 244th document of a run with
    // ten options is never converted), so a run takes at most 200; a stopped run loses only its
    // own PDFs.
    static constexpr int kBatch = 200;

    PdfConverter();
    ~PdfConverter();

    // Writes the PDF of each document into `folder`, named as the document with ".pdf"
    // (never replacing a file: " (2)" and so on), and returns their paths in order.
    // `going(converted)` is asked several times a second with the count converted so far,
    // and stops the work when false. Throws AppError (Portuguese): LibreOffice missing, a
    // document it could not convert, LibreOffice silent past the time limit, the work
    // stopped; the PDFs of the runs done before stay.
    QStringList convert(const QStringList& documents, const QString& folder,
                        const std::function<bool(int converted)>& going = {});

  private:
    QStringList convertBatch(const QStringList& documents, const QString& folder, int before,
                             const std::function<bool(int)>& going, bool letters);

    QTemporaryDir m_profile;
};
