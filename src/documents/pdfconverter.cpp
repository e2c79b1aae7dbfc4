#include "pdfconverter.h"

#include "childprogram.h"
#include "documenttemplate.h"
#include "htmlpart.h"
#include "outputfiles.h"

#include "common/apperror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// LibreOffice's program folder holds Writer's library when Writer is installed.
bool hasWriter(const QString& program) {
    const QDir folder = QFileInfo(QFileInfo(program).canonicalFilePath()).dir();
    if (!folder.exists(QStringLiteral("soffice.bin")))
        return true; // a launcher of another layout: let the conversion say
    return folder.exists(QStringLiteral("libswlo.so"));
}

bool isPdf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

bool isLetter(const QString& document) {
    const QString suffix = QFileInfo(document).suffix().toLower();
    return suffix == u"htm" || suffix == u"html";
}

// A copy of the document for LibreOffice. A letter in Windows-1252 that does not say so
// (as the Windows edition wrote them) is copied in UTF-8 with a byte-order mark, which
// LibreOffice reads right; anything else as it is.
bool stage(const QString& document, const QString& copy) {
    if (!isLetter(document))
        return QFile::copy(document, copy);
    QFile file(document);
    if (!file.open(QIODevice::ReadOnly) || file.size() > DocumentTemplate::kMaxFileBytes)
        return false;
    const HtmlPart::Decoded letter = HtmlPart::decode(file.readAll(), QFileInfo(document).fileName());
    if (letter.declared || letter.encoding != HtmlPart::Encoding::Windows1252)
        return QFile::copy(document, copy);
    QFile staged(copy);
    const QByteArray bytes = "\xEF\xBB\xBF" + letter.html.toUtf8();
    return staged.open(QIODevice::WriteOnly) && staged.write(bytes) == bytes.size();
}

QString listed(const QStringList& names) {
    constexpr int kShown = 5;
    QString text = names.mid(0, kShown).join(QStringLiteral(", "));
    if (names.size() > kShown)
        text += QStringLiteral(" e outros %1").arg(names.size() - kShown);
    return text;
}

} // namespace

QString PdfConverter::program() {
    const QString found = ChildProgram::find({QStringLiteral("soffice"), QStringLiteral("libreoffice")});
    return !found.isEmpty() && hasWriter(found) ? found : QString();
}

QString PdfConverter::notInstalledText() {
    return QStringLiteral("Para gerar PDFs, instale o LibreOffice Writer (no Debian e no Ubuntu, o pacote "
                          "libreoffice-writer-nogui).");
}

PdfConverter::PdfConverter()
    : m_profile(QDir::temp().filePath(QStringLiteral("velmora-libreoffice-XXXXXX"))) {}

PdfConverter::~PdfConverter() = default;

QStringList PdfConverter::convert(const QStringList& documents, const QString& folder,
                                  const std::function<bool(int)>& going) {
    if (!isInstalled())
        throw AppError(notInstalledText());
    if (!m_profile.isValid())
        throw AppError(QStringLiteral("A pasta temporária do LibreOffice não pôde ser criada: %1")
                           .arg(m_profile.errorString()));
    // LibreOffice opens HTML in its web editor, whose PDFs lose headings; letters are
    // opened in Writer instead, by a filter that every document of a run is opened with.
    QList<qsizetype> letters;
    QList<qsizetype> others;
    for (qsizetype i = 0; i < documents.size(); ++i)
        (isLetter(documents[i]) ? letters : others).append(i);
    QStringList pdfs(documents.size());
    int done = 0;
    for (const bool lettersNow : {false, true}) {
        const QList<qsizetype>& group = lettersNow ? letters : others;
        for (qsizetype first = 0; first < group.size(); first += kBatch) {
            const QList<qsizetype> batch = group.mid(first, kBatch);
            QStringList paths;
            for (const qsizetype index : batch)
                paths.append(documents[index]);
            const QStringList made = convertBatch(paths, folder, done, going, lettersNow);
            for (qsizetype i = 0; i < batch.size(); ++i)
                pdfs[batch[i]] = made[i];
            done += static_cast<int>(batch.size());
        }
    }
    return pdfs;
}

// The documents are copied under plain numbered names into a folder of the batch, so that
// neither their names nor two documents of one name ("Carta.docx", "Carta.odt") confuse
// LibreOffice, and it writes its PDFs beside them, from where they are copied out.
QStringList PdfConverter::convertBatch(const QStringList& documents, const QString& folder, int before,
                                       const std::function<bool(int)>& going, bool letters) {
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("velmora-pdf-XXXXXX")));
    if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("pdf")))
        throw AppError(QStringLiteral("A pasta temporária dos PDFs não pôde ser criada."));
    const QString output = work.filePath(QStringLiteral("pdf"));
    QStringList staged;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QFileInfo document(documents[i]);
        const QString copy =
            work.filePath(QStringLiteral("%1.%2").arg(i + 1, 5, 10, QChar(u'0')).arg(document.suffix()));
        if (!stage(document.absoluteFilePath(), copy))
            throw AppError(
                QStringLiteral("O documento \"%1\" não pôde ser lido para o PDF.").arg(document.fileName()));
        staged.append(copy);
    }

    QStringList arguments{QStringLiteral("-env:UserInstallation=") +
                              QUrl::fromLocalFile(m_profile.path()).toString(QUrl::FullyEncoded),
                          QStringLiteral("--headless"),
                          QStringLiteral("--nologo"),
                          QStringLiteral("--nodefault"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--nolockcheck")};
    if (letters)
        arguments << QStringLiteral("--infilter=HTML (StarWriter)");
    arguments << QStringLiteral("--convert-to") << QStringLiteral("pdf:writer_pdf_Export")
              << QStringLiteral("--outdir") << output << staged;
    // Stuck is the time limit of one document passed with no PDF more: the start's for the first.
    int converted = 0;
    QElapsedTimer sinceLast;
    sinceLast.start();
    const QString tooLong =
        QStringLiteral("O LibreOffice parou de responder ao converter os documentos em PDF.");
    const auto watch = [&] {
        const int now =
            static_cast<int>(QDir(output).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
        if (now != converted)
            sinceLast.restart();
        converted = now;
        const auto limit = converted == 0 ? kStartLimit : kDocumentLimit;
        if (sinceLast.elapsed() > std::chrono::milliseconds(limit).count())
            throw AppError(tooLong);
        return !going || going(before + converted);
    };
    const auto whole = kStartLimit + kDocumentLimit * documents.size();
    const ChildProgram::Result run = ChildProgram::run(
        program(), arguments, whole, watch, QStringLiteral("O LibreOffice não pôde ser iniciado."), tooLong,
        QStringLiteral("A conversão em PDF foi interrompida."));

    QStringList pdfs;
    QStringList failed;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const QString pdf =
            QDir(output).filePath(QFileInfo(staged[i]).completeBaseName() + QStringLiteral(".pdf"));
        const QFileInfo document(documents[i]);
        if (!isPdf(pdf)) {
            failed.append(document.fileName());
            continue;
        }
        pdfs.append(OutputFiles::copyNew(folder, document.completeBaseName() + QStringLiteral(".pdf"), pdf));
    }
    if (!failed.isEmpty())
        throw AppError(QStringLiteral("O LibreOffice não converteu em PDF: %1.%2")
                           .arg(listed(failed), run.exitCode == 0
                                                    ? QString()
                                                    : QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(
                                                          run.errors.trimmed().right(300)))));
    if (going)
        going(before + static_cast<int>(documents.size()));
    return pdfs;
}
