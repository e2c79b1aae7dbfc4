#pragma once

#include "courtactfile.h"

#include <QList>

// The courts' acts the program knows, one per court and year: those shipped with the
// program (built into it from src/courts/calendarios/) and those the office imported. An
// imported act takes the place of the shipped act of its court and year.
class CourtActs {
  public:
    // The shipped acts alone. Throws AppError when one of them cannot be read.
    static CourtActs shipped();

    // Adds an act, replacing the one of the same court and year.
    void add(const CourtAct& act);
    // The act of a court's year; nothing when that year has none.
    const CourtAct* find(const QString& court, int year) const;
    // A court's acts, every year.
    QList<CourtAct> ofCourt(const QString& court) const;
    const QList<CourtAct>& all() const { return m_acts; }

  private:
    QList<CourtAct> m_acts;
};
