#include "documentrun.h"

#include "documenttemplate.h"
#include "outputfiles.h"
#include "pdfconverter.h"
#include "pdfjoiner.h"
#include "recordfields.h"

#include "common/apperror.h"
#include "data/recordreader.h"

#include <QDir>
#include <QFileInfo>

DocumentRun::DocumentRun(const DocumentTemplate& documentTemplate, const RecordFields& fields,
                         QStringList officeTexts, QString folder)
    : m_template(documentTemplate), m_fields(fields), m_officeTexts(std::move(officeTexts)),
      m_folder(std::move(folder)) {}

void DocumentRun::write(const QStringList& record) {
    const QByteArray filled = m_template.fill(m_fields.values(record, m_officeTexts));
    const QString name =
        OutputFiles::documentName(m_template.title(), m_fields.name(record), m_template.suffix());
    m_documents.append(OutputFiles::writeNew(m_folder, name, filled, OutputFiles::Sync::Later));
}

void DocumentRun::writeAll(RecordReader& reader, const std::function<bool(int)>& going) {
    try {
        QStringList record;
        while (reader.next(record)) {
            write(record);
            if (going && !going(static_cast<int>(m_documents.size())))
                throw AppError(QStringLiteral("A geração dos documentos foi interrompida."));
        }
    } catch (const AppError&) {
        try {
            OutputFiles::syncWritten(m_folder);
        } catch (const AppError&) {
            // what stopped the work is what the user is told
        }
        throw;
    }
    OutputFiles::syncWritten(m_folder);
}

void DocumentRun::convert(PdfConverter& converter, const std::function<bool(int)>& going) {
    m_pdfs = converter.convert(m_documents, m_folder, going);
}

void DocumentRun::join(const std::function<bool()>& going) {
    const QString name =
        OutputFiles::namePart(m_template.title()) + QStringLiteral(" - todos os documentos.pdf");
    m_joined = PdfJoiner::join(m_pdfs, m_folder, name, going);
}

QString DocumentRun::summary() const {
    if (m_documents.isEmpty())
        return QStringLiteral("Nenhum documento foi gravado.");
    const bool one = m_documents.size() == 1;
    QStringList made{one ? QStringLiteral("o documento \"%1\"").arg(QFileInfo(m_documents.first()).fileName())
                         : QStringLiteral("%L1 documentos").arg(m_documents.size())};
    if (!m_pdfs.isEmpty())
        made.append(one ? QStringLiteral("o seu PDF")
                        : QStringLiteral("os seus %L1 PDFs").arg(m_pdfs.size()));
    if (!m_joined.isEmpty())
        made.append(QStringLiteral("o PDF de todos, \"%1\",").arg(QFileInfo(m_joined).fileName()));
    QString text = made.size() == 1 ? made.first()
                                    : made.mid(0, made.size() - 1).join(QStringLiteral(", ")) +
                                          QStringLiteral(" e ") + made.last();
    text[0] = text[0].toUpper();
    const bool single = one && made.size() == 1;
    return text + (single ? QStringLiteral(" foi gravado na pasta %1.")
                          : QStringLiteral(" foram gravados na pasta %1."))
                      .arg(QDir::toNativeSeparators(m_folder));
}
