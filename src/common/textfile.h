#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QStringList>

// The settings and list files keep the Windows conventions: Windows-1252 without a
// byte-order mark, CR LF line breaks, read and written whole. A byte-order mark is
// honoured on reading. A text that Windows-1252 cannot hold is written as UTF-8 with a
// mark instead, so no character is lost. Every write replaces the file atomically.
namespace TextFile {

QString decode(const QByteArray& bytes);
// A file people edit with any editor (a list of deadlines, a court's act): as decode(), but a
// text without a mark that is valid UTF-8 is read as UTF-8, as every Linux editor saves it.
// Windows-1252 text with accents is seldom valid UTF-8.
QString decodeEdited(const QByteArray& bytes);
// The bytes a text is written as: Windows-1252, or UTF-8 with a mark when needed.
QByteArray encode(const QString& text);

// Splits on CR LF, lone LF and lone CR; a last line without a break is a line, and a
// final break does not start another one.
QStringList splitLines(const QString& text);

bool exists(const QString& path);
// The whole text; throws AppError when the file exists but cannot be read.
QString readText(const QString& path);
QStringList readLines(const QString& path);

// Who may read a file written: as the user's file permissions say, or its user alone (0600),
// as for a file that names a server.
enum class Access { Usual, OwnerOnly };

// A text set as a whole (a folder path): its lines joined by CR LF, no break after the last.
void writeText(const QString& path, const QString& text, Access access = Access::Usual);
// One line added to an empty box ("sim", a drive letter): the line and one CR LF.
void writeLine(const QString& path, const QString& line);
// A list: every line followed by CR LF, the last included.
void writeLines(const QString& path, const QStringList& lines, Access access = Access::Usual);
// The raw bytes, replacing the file atomically; throws AppError("Cannot create file ...").
void writeBytes(const QString& path, const QByteArray& bytes, Access access = Access::Usual);

// A file written in pieces that replaces the old one only when commit() succeeds; until
// then, and after any failure, the old file stays whole. Failures throw AppError.
class AtomicFile {
  public:
    explicit AtomicFile(const QString& path, Access access = Access::Usual);
    void write(const QByteArray& bytes);
    void commit();

  private:
    [[noreturn]] void throwWriteError();
    QSaveFile m_file;
};

} // namespace TextFile
