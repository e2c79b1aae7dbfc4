#pragma once

#include "courtday.h"
#include "courtlist.h"

#include <QList>
#include <QString>
#include <QStringList>

// The days without service the states' and the state capitals' own laws give their courts,
// beside the national ones: each state's civil holidays (its data magna, Lei 9.093/1995,
// art. 1º, II, and the other days its laws set) and each capital's municipal holidays (Lei
// 9.093/1995, art. 2º). Computed for any year from a table written from the laws, each day
// with the law it comes from; only days read in the law, or in a court's calendar or a
// government's list that names them, are in the table.
namespace LocalHolidays {

// Where a court's case runs, as far as its calendar is concerned: the state whose laws
// bind it and whether it sits in that state's capital. An empty state: no state's days.
struct Place {
    QString state;   // "SP"
    QString capital; // "São Paulo" when the case runs in the state's capital
};

// The two-letter codes of the states and the Federal District, in alphabetical order.
const QStringList& states();
// "São Paulo" for "SP"; empty for a code that is not a state's.
QString capitalOf(const QString& state);
// The state a capital's name belongs to ("Rio de Janeiro" -> "RJ"), letter case and
// accents apart; empty for a city that is not a capital.
QString stateOfCapital(const QString& city);

// The states whose laws may bind a court: one for a state court, those of its region for a
// federal or labour court, none for a superior court.
QStringList statesOf(const CourtList::Court& court);
// The place of a court's case in a comarca: "Santos/SP" or "Santos - SP" names its state;
// a capital's name, or "Capital", names the capital of the court's state; any other city
// the court's state when the court has one state only.
Place placeOf(const CourtList::Court& court, const QString& comarca);
// A comarca's name without the state written after it ("Santos" for "Santos/SP").
QString comarcaName(const QString& comarca);

// A state's own days of a year, each with its law; a union court (federal, labour) keeps
// them, except the Federal District's, which bind the courts of the District alone.
QList<CourtDay> stateDays(const QString& state, int year);
// The municipal days of a state's capital.
QList<CourtDay> capitalDays(const QString& state, int year);
// The days of a place for a court of the Union or not.
QList<CourtDay> placeDays(const Place& place, bool unionCourt, int year);

// A court's days by state and capital law of a year, as its calendar lists them: a court of one
// state keeps its state's days in the whole court and its capital's in the capital's comarca; a
// court of several states has each state's named "estado de MS" and each capital's "Campo
// Grande/MS". None for a superior court, nor the Federal District's for a court of the Union.
QList<CourtDay> listedDays(const CourtList::Court& court, int year);

// The comarca the origin code OOOO of a unified case number names in a court ("Campinas" for
// TJSP 0114, the subseção "Goiânia/GO" for TRF1 3500, the vara's "Campinas/SP" for TRT15 0001,
// the court's seat for 0000 in a federal or labour court); empty for a code the program does
// not know.
QString comarcaOfOrigin(const QString& court, const QString& origin);
// The cities the program knows for a court's comarca: the capitals of its states, then the
// cities of the origin codes it knows; each with its state in a court of several states.
QStringList citiesOf(const CourtList::Court& court);

// One line of the table as the help lists it: "SP", "São Paulo" for a capital's day, when
// the day falls ("9 de julho", "segunda-feira 8 dias depois da Páscoa"), why and its law.
struct Listed {
    QString state;
    QString capital; // empty for a state's day
    QString when;
    QString reason;
    QString source;
};
QList<Listed> table();

} // namespace LocalHolidays
