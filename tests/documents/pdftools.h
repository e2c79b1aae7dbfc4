#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// PDFs read back with poppler's tools, as a reader other than the writer.
namespace PdfTools {

inline QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return QStringLiteral("(%1 falhou: %2)")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of a PDF, or of one of its pages (from 1); pages end with a form feed.
inline QString text(const QString& pdf, int page = 0) {
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    return output(QStringLiteral("pdftotext"), arguments << pdf << QStringLiteral("-"));
}

// The text of a PDF laid out as on the page: blanks where the words stand apart.
inline QString layoutText(const QString& pdf) {
    return output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

// A field of pdfinfo's ("Title"), empty when the PDF has none.
inline QString info(const QString& pdf, const QString& field) {
    const QString all =
        output(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    for (const QString& line : all.split(u'\n')) {
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

inline QString title(const QString& pdf) {
    return info(pdf, QStringLiteral("Title"));
}

// The addresses a PDF links to, one a line with where they are.
inline QString urls(const QString& pdf) {
    return output(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), pdf});
}

inline int pages(const QString& pdf) {
    const QString info = output(QStringLiteral("pdfinfo"), {pdf});
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

} // namespace PdfTools
