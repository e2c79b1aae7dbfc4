#include "pdfjoiner.h"

#include "childprogram.h"
#include "outputfiles.h"

#include "common/apperror.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

QString PdfJoiner::program() {
    return ChildProgram::find({QStringLiteral("qpdf")});
}

QString PdfJoiner::notInstalledText() {
    return QStringLiteral(
        "Para juntar os PDFs num só, instale o qpdf (no Debian e no Ubuntu, o pacote qpdf).");
}

QString PdfJoiner::join(const QStringList& pdfs, const QString& folder, const QString& fileName,
                        const std::function<bool()>& going) {
    const QString qpdf = program();
    if (qpdf.isEmpty())
        throw AppError(notInstalledText());
    if (pdfs.isEmpty())
        throw AppError(QStringLiteral("Não há PDFs a juntar."));
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("velmora-juntar-XXXXXX")));
    if (!work.isValid())
        throw AppError(QStringLiteral("A pasta temporária dos PDFs não pôde ser criada."));

    // qpdf reads its arguments from a file, one a line: the command line stays short.
    QStringList arguments{QStringLiteral("--empty"), QStringLiteral("--pages")};
    for (const QString& pdf : pdfs) {
        const QString path = QFileInfo(pdf).absoluteFilePath();
        if (path.contains(u'\n') || path.contains(u'\r'))
            throw AppError(QStringLiteral("O nome do PDF \"%1\" tem uma quebra de linha.").arg(path));
        arguments.append(path);
    }
    const QString joined = work.filePath(QStringLiteral("todos.pdf"));
    arguments << QStringLiteral("--") << joined;
    QSaveFile list(work.filePath(QStringLiteral("argumentos")));
    if (!list.open(QIODevice::WriteOnly) || list.write((arguments.join(u'\n') + u'\n').toUtf8()) < 0 ||
        !list.commit())
        throw AppError(QStringLiteral("A lista dos PDFs a juntar não pôde ser gravada."));

    const auto limit = kStartLimit + kPdfLimit * pdfs.size();
    const ChildProgram::Result run =
        ChildProgram::run(qpdf, {QLatin1Char('@') + list.fileName()},
                          std::chrono::duration_cast<std::chrono::milliseconds>(limit), going,
                          QStringLiteral("O qpdf não pôde ser iniciado."),
                          QStringLiteral("O qpdf não terminou de juntar os PDFs no tempo esperado."),
                          QStringLiteral("A junção dos PDFs foi interrompida."));
    // 3: done, with warnings about a damaged input it could mend.
    if (run.exitCode != 0 && run.exitCode != 3)
        throw AppError(QStringLiteral("Os PDFs não puderam ser juntados: %1")
                           .arg(QString::fromLocal8Bit(run.errors.trimmed().right(300))));
    return OutputFiles::copyNew(folder, fileName, joined);
}
