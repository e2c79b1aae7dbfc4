#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>

struct Publication;

// What "Lançar prazo" proposes for a publication, read from its kind, class, court and text:
// the deadline a lawyer would enter (the description and days the law gives for what the
// publication asks), or, for the notice of a hearing, the hearing's date and time, which go
// into the record instead. Only a suggestion: the user confirms or changes it.
struct DeadlineSuggestion {
    enum class Kind { Deadline, Hearing };
    Kind kind = Kind::Deadline;
    QString description; // "Contestação"
    int days = 0;
    bool businessDays = true;
    QString basis; // the law the days come from, or "prazo fixado na publicação"
    // What in the publication the suggestion was read from, as the text has it.
    QString evidence;
    QDate hearingDate;
    QTime hearingTime; // invalid when the text gives none

    // "Contestação, 15 dias úteis"
    QString summary() const;
};

namespace DeadlineSuggestions {

DeadlineSuggestion suggest(const Publication& publication);

} // namespace DeadlineSuggestions

// A new deadline of the record's deadlines window, as a publication fills it: asked for by
// the publications window, saved (or not) by the user there. The deadlines window tells which
// publication its deadline came from when it is saved, so the publication keeps the link.
struct DeadlineDraft {
    qint64 publicationId = 0;
    qint64 recordCode = 0;
    QString event; // "Disponibilização no DJEN"
    QDate start;   // the availability date
    QString court; // "TJSP"
    QString description;
    int days = 0;
    QString counting; // "Dias úteis" or "Dias corridos"

    static inline const QString kGazetteEvent = QStringLiteral("Disponibilização no DJEN");
    static DeadlineDraft of(const Publication& publication, qint64 recordCode,
                            const DeadlineSuggestion& suggestion);
};

Q_DECLARE_METATYPE(DeadlineDraft)
