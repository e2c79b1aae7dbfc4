#pragma once

#include <QList>
#include <QString>
#include <optional>

// The courts a unified case number can name, from the table built into the program
// (tribunais.txt): each by its acronym, the way the office chooses a deadline's court.
namespace CourtList {

struct Court {
    QString acronym; // "TJSP"
    QString segment; // "8.26": the J.TR segment of its case numbers
    int branch = 0;  // J: 1 STF, 3 STJ, 4 federal, 5 labour, 6 electoral, 7 military, 8 state...

    // A court of the Union (the federal, labour, electoral and military courts and the
    // superior courts), which keeps the days of Lei 5.010/1966, art. 62; the state courts
    // (branches 8 and 9) do not.
    bool ofTheUnion() const { return branch >= 1 && branch <= 7; }
};

// In the table's order.
const QList<Court>& all();
// The court of an acronym, regardless of letter case; nothing for an unknown one.
std::optional<Court> find(const QString& acronym);

} // namespace CourtList
