#pragma once

#include "courtday.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A court's yearly act: the days of one court and year on which it does not serve in full,
// as the court published them.
struct CourtAct {
    QString court; // "TJSP", as the list of courts writes it
    int year = 0;
    QStringList acts;     // the acts the file names ("Provimento CSM nº 2.813/2025"), in order
    QList<CourtDay> days; // in the file's order, each with its act as its source
    QString name;         // where it was read from: the file's name
};

// The calendar files: one court and one year per file, plain text the office can write and
// read, in UTF-8 (with or without a byte-order mark) or Windows-1252, any line breaks.
//
//   # Lines beginning with # are comments; blank lines are ignored.
//   Tribunal: TJSP
//   Ano: 2026
//   Ato: Provimento CSM nº 2.813/2025
//   16/02/2026; Sem expediente; Carnaval
//   18/02/2026; Início tardio; Quarta-feira de Cinzas, expediente a partir das 13h
//   25/01/2026; Sem expediente; Aniversário da cidade; São Paulo
//
// "Tribunal" (an acronym of the list of courts) and "Ano" come once, before the days.
// "Ato" names the act the days after it come from; a file may name several. A day is
// "date; kind; reason", and a comarca as a fourth field when the day is that comarca's
// alone. The kind is "Sem expediente", "Início tardio" or "Encerramento antecipado"
// (letter case and accents apart). Every date is of the file's year; a date is given once
// for the court and once for each comarca.
//
// A file is read as hostile input: sizes, counts and every field are checked, and a fault
// is an AppError in Portuguese naming the file and the line. Blanks inside a field count
// as one.
namespace CourtActFile {

inline constexpr qint64 kMaxBytes = 1024 * 1024;
inline constexpr qsizetype kMaxLineLength = 500;
inline constexpr qsizetype kMaxFieldLength = 200;
inline constexpr qsizetype kMaxDays = 5000;
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2199;

// "TJSP-2026.txt": the name a court's act for a year is shipped and exported as.
QString fileName(const QString& court, int year);

// The act the bytes of a file hold; `name` names the file in messages.
CourtAct parse(const QByteArray& bytes, const QString& name);
// The act of a file on disk, its size checked before it is read.
CourtAct read(const QString& path);
// The text of an act, as parse() reads it back: UTF-8 with a byte-order mark, CR LF.
QByteArray encode(const CourtAct& act);

} // namespace CourtActFile
