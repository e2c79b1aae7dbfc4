#pragma once

#include "deadlines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The usual deadlines offered for a new deadline's description, kept in a text file of the
// settings folder the office edits (prazos.txt, Windows-1252 or UTF-8), one per
// line: "description; days; úteis or corridos", the counting "úteis" when left out. Lines
// beginning with # are comments.
namespace UsualDeadlines {

struct Entry {
    QString description;
    int days = 0;
    Deadlines::Counting counting = Deadlines::Counting::BusinessDays;

    friend bool operator==(const Entry&, const Entry&) = default;
};

inline constexpr qint64 kMaxBytes = 256 * 1024;
inline constexpr qsizetype kMaxEntries = 500;

// The list a new installation starts with: Contestação 15 úteis, Réplica 15, ...
const QList<Entry>& defaults();

// What a file holds: its entries, and a message for each line that is not one, so a mistake
// on one line costs that line alone.
struct List {
    QList<Entry> entries;
    QStringList problems;
};
List parse(const QString& text, const QString& name);
// The file's list, or the defaults when there is no file. Throws AppError when the file
// exists but cannot be read or is too large.
List read(const QString& path);

// "Contestação; 15; úteis".
QString lineOf(const Entry& entry);
// The file with a comment saying its form, then the entries.
void write(const QString& path, const QList<Entry>& entries);

// The entry a description names, regardless of letter case, accents and blanks.
std::optional<Entry> find(const QList<Entry>& entries, const QString& description);

} // namespace UsualDeadlines
