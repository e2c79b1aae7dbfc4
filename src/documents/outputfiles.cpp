#include "outputfiles.h"

#include "common/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace OutputFiles {
namespace {

// Room for the template's title, " (9999)" and the extension within 255 bytes.
constexpr qsizetype kMaxPartBytes = 120;
constexpr int kMaxTries = 10000;

QString shortened(QString text) {
    while (text.toUtf8().size() > kMaxPartBytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// Claims the first free name, creating it empty; returns its path.
QString claim(const QString& folder, const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    const QDir dir(folder);
    for (int n = 1; n <= kMaxTries; ++n) {
        const QString name = n == 1 ? fileName : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        const QFileInfo there(path);
        if (!there.exists() && !there.isSymLink())
            throw AppError(QStringLiteral("O arquivo \"%1\" não pôde ser criado na pasta %2: %3")
                               .arg(name, QDir::toNativeSeparators(folder), file.errorString()));
    }
    throw AppError(QStringLiteral("A pasta %1 já tem %2 arquivos chamados \"%3\".")
                       .arg(QDir::toNativeSeparators(folder))
                       .arg(kMaxTries)
                       .arg(fileName));
}

QString writeNewWith(const QString& folder, const QString& fileName,
                     const std::function<bool(QSaveFile&, QString& problem)>& write) {
    const QString path = claim(folder, fileName);
    QSaveFile file(path);
    QString problem;
    if (file.open(QIODevice::WriteOnly) && write(file, problem) && file.commit())
        return path;
    if (problem.isEmpty())
        problem = file.errorString();
    file.cancelWriting();
    QFile::remove(path);
    throw AppError(
        QStringLiteral("O arquivo \"%1\" não pôde ser gravado: %2").arg(QFileInfo(path).fileName(), problem));
}

// Writes `bytes` under a hidden name beside `path`, then gives it the name `path` (a claim it
// replaces): whole or not at all, without waiting for the disk.
bool writeBeside(const QString& path, const QByteArray& bytes, QString& problem) {
    const QString partial = QFileInfo(path).dir().filePath(
        QStringLiteral(".velmora-%1.parte").arg(QRandomGenerator::global()->generate64(), 0, 36));
    QFile file(partial);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size() &&
        file.flush()) {
        file.close();
        if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
        problem = qt_error_string(errno);
    } else {
        problem = file.errorString();
    }
    file.remove();
    return false;
}

} // namespace

QString documentName(const QString& templateTitle, const QString& recordName, const QString& suffix) {
    QString name = namePart(recordName);
    if (name.isEmpty())
        name = QStringLiteral("sem nome");
    return namePart(templateTitle) + QStringLiteral(" - ") + name + u'.' + suffix;
}

QString namePart(const QString& text) {
    QString part;
    part.reserve(text.size());
    for (const QChar c : text) {
        if (c.isSpace() || c == u'\u00AD')
            part += u' ';
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            part += u'-';
        else
            part += c;
    }
    part = shortened(part.simplified());
    while (!part.isEmpty() && (part.front() == u'.' || part.front() == u' '))
        part.remove(0, 1);
    while (!part.isEmpty() && (part.back() == u'.' || part.back() == u' '))
        part.chop(1);
    return part;
}

QString writeNew(const QString& folder, const QString& fileName, const QByteArray& bytes, Sync sync) {
    if (sync == Sync::Now)
        return writeNewWith(folder, fileName,
                            [&](QSaveFile& file, QString&) { return file.write(bytes) == bytes.size(); });
    const QString path = claim(folder, fileName);
    QString problem;
    if (writeBeside(path, bytes, problem))
        return path;
    QFile::remove(path);
    throw AppError(
        QStringLiteral("O arquivo \"%1\" não pôde ser gravado: %2").arg(QFileInfo(path).fileName(), problem));
}

void syncWritten(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = fd >= 0 && ::syncfs(fd) == 0;
    const QString problem = qt_error_string(errno);
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        throw AppError(QStringLiteral("Os arquivos da pasta %1 não puderam ser gravados no disco: %2")
                           .arg(QDir::toNativeSeparators(folder), problem));
}

QString copyNew(const QString& folder, const QString& fileName, const QString& source) {
    return writeNewWith(folder, fileName, [&](QSaveFile& file, QString& problem) {
        QFile from(source);
        if (!from.open(QIODevice::ReadOnly)) {
            problem = from.errorString();
            return false;
        }
        QByteArray block;
        while (!(block = from.read(1 << 20)).isEmpty()) {
            if (file.write(block) != block.size())
                return false;
        }
        if (from.error() != QFileDevice::NoError)
            problem = from.errorString();
        return problem.isEmpty();
    });
}

} // namespace OutputFiles
