#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DocumentTemplate;
class PdfConverter;
class RecordFields;
class RecordReader;

// The documents of one template made for records: each written as a new file of one folder,
// named from the template and the record's name ("Procuração - Maria da Silva.docx"), then,
// when asked, their PDFs beside them and one PDF holding them all in order. The work stops
// when asked or at the first failure (AppError, in Portuguese); what was written by then
// stays, and the run says what it is.
class DocumentRun {
  public:
    // `officeTexts`: the office's own fields (DocumentFields::officeTexts) for this run.
    DocumentRun(const DocumentTemplate& documentTemplate, const RecordFields& fields, QStringList officeTexts,
                QString folder);

    // The documents of every record `reader` gives (read in the order of the fields' columns),
    // in its order; `going(done)` is asked after each and stops the work when false. They reach
    // the disk together, at the end, however the work ends.
    void writeAll(RecordReader& reader, const std::function<bool(int done)>& going);
    // The PDFs of the documents written, by LibreOffice.
    void convert(PdfConverter& converter, const std::function<bool(int done)>& going);
    // One PDF of those PDFs, in order: "Procuração - todos os documentos.pdf".
    void join(const std::function<bool()>& going);

    const QStringList& documents() const { return m_documents; }
    const QStringList& pdfs() const { return m_pdfs; }
    const QString& joined() const { return m_joined; }
    const QString& folder() const { return m_folder; }
    // What was written, for the message that ends the run: "3 documentos e 3 PDFs gravados na
    // pasta /home/maria/Documentos.", or that nothing was.
    QString summary() const;

  private:
    void write(const QStringList& record);

    const DocumentTemplate& m_template;
    const RecordFields& m_fields;
    QStringList m_officeTexts;
    QString m_folder;
    QStringList m_documents;
    QStringList m_pdfs;
    QString m_joined;
};
