#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What a printed listing says of itself at its head: the office, what the listing is, the
// period and the searches it was made under, and when it was printed. Any list the program
// prints on pages carries one.
struct ListingHeading {
    // The period of an agenda made without a range of dates.
    static inline const QString kEveryDate = QStringLiteral("todas as datas");

    QString office;       // "Nome do escritório"; empty when the office has not given it
    QString title;        // "Agenda de Audiências", or what the user typed as the header
    QString header;       // the header typed, when the title is another text
    QString period;       // "01/03/2025 a 31/03/2025"; empty for a listing of no period
    QString subject;      // what every page is about, on its running head too (a memory's record)
    QStringList searches; // the searches in force: Nome começa com "aline"
    QDateTime printed;

    // This heading with what a listing made without one says: the header typed as its
    // title (or "Listagem de registros"), and now as the time it is printed.
    ListingHeading completed(const QString& typedHeader) const;

    // The lines under the title, in the order they are printed.
    QStringList details() const;
    // "Impresso em 13/03/2025 às 14:05".
    QString printedText() const;
    // What tops the pages after the first: a short line of the office, title and period, and
    // the subject on a line of its own.
    QStringList runningHead() const;
    // The PDF's title and subject: the listing and its period; the subject adds the office and
    // the searches.
    QString pdfTitle() const;
    QString pdfSubject() const;
};
