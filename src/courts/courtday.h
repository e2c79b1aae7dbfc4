#pragma once

#include <QDate>
#include <QString>
#include <optional>

// A day on which a court does not serve in full: no service at all, or service that starts
// late or ends early (Ash Wednesday from 13h, a system outage). Each keeps why, the act it
// comes from and where it was taken from, so a count can say why it skipped a day.
struct CourtDay {
    enum class Kind { NoService, LateStart, EarlyEnd };
    // Computed from the law for every year; kept because the court closed on it every year by
    // its acts, the law behind it not found (a stand-in for the year's act, which replaces
    // it); read from a court's act (a file shipped with the program or imported); entered by
    // the office.
    enum class Origin { Law, Practice, Act, Office };

    QDate date;
    Kind kind = Kind::NoService;
    QString reason;  // "Carnaval", "Quarta-feira de Cinzas, expediente a partir das 13h"
    QString source;  // "Lei 662/1949", "Provimento CSM nº 2.813/2025"
    QString comarca; // empty for the whole court
    Origin origin = Origin::Law;

    // "Sem expediente", "Início tardio", "Encerramento antecipado": the kinds as the office
    // chooses them.
    static QString kindText(Kind kind);
    // The kind a text names, regardless of letter case, accents and blanks around it.
    static std::optional<Kind> kindFromText(const QString& text);

    // "Carnaval (Provimento CSM nº 2.813/2025)": the reason and its act, as a count shows it.
    QString described() const;
    bool appliesTo(const QString& comarcaName) const;

    friend bool operator==(const CourtDay&, const CourtDay&) = default;
};

// Text compared as a person reads it: letter case, accents and the blanks around it apart.
QString foldedForComparison(const QString& text);
