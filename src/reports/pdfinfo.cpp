#include "pdfinfo.h"

#include "common/apperror.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace PdfInfo {

namespace {

// Where a PDF's last trailer is: read from its end.
constexpr qint64 kTail = 4096;

// A text string of the document information: UTF-16 with its byte-order mark, in hex.
QByteArray textString(const QString& text) {
    QByteArray hex = "<FEFF";
    for (const QChar unit : text)
        hex += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

[[noreturn]] void refuse(const QString& path) {
    throw AppError(QStringLiteral("Não foi possível gravar o título do PDF %1.").arg(path));
}

} // namespace

void set(const QString& path, const QString& title, const QString& subject) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        refuse(path);
    const qint64 size = file.size();
    file.seek(std::max<qint64>(0, size - kTail));
    const QByteArray tail = file.readAll();
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    static const QRegularExpression root(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    static const QRegularExpression count(QStringLiteral("/Size\\s+(\\d+)"));
    const QString text = QString::fromLatin1(tail);
    const qsizetype trailerAt = text.lastIndexOf(QStringLiteral("trailer"));
    const auto previous = startxref.match(text);
    const auto rootMatch = root.match(text, std::max<qsizetype>(trailerAt, 0));
    const auto sizeMatch = count.match(text, std::max<qsizetype>(trailerAt, 0));
    if (trailerAt < 0 || !previous.hasMatch() || !rootMatch.hasMatch() || !sizeMatch.hasMatch())
        refuse(path);
    const qint64 object = sizeMatch.captured(1).toLongLong();

    QByteArray update = "\n";
    const qint64 objectAt = size + update.size();
    update += QByteArray::number(object) + " 0 obj\n<<\n/Title " + textString(title) + "\n/Subject " +
              textString(subject) + "\n/Creator " + textString(QStringLiteral("Velmora")) + "\n/Producer " +
              textString(QStringLiteral("Velmora")) + "\n/CreationDate (D:" +
              QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              ")\n>>\nendobj\n";
    const qint64 xrefAt = size + update.size();
    update += "xref\n" + QByteArray::number(object) + " 1\n" +
              QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " +
              rootMatch.captured(1).toLatin1() + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " +
              previous.captured(1).toLatin1() + "\n>>\nstartxref\n" + QByteArray::number(xrefAt) +
              "\n%%EOF\n";
    file.seek(size);
    if (file.write(update) != update.size() || !file.flush())
        refuse(path);
}

} // namespace PdfInfo
