#pragma once

#include "courts/deadlines.h"

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>

struct Publication;

// What "Lançar prazo" proposes for a publication, read from its kind, class, court and text (as a
// reader sees it): the deadline a lawyer would enter (the description and days the law gives for
// what the publication asks), or, for the notice of a hearing, the hearing's date and time, which
// go into the record instead. Only a suggestion: the user confirms or changes it.
struct DeadlineSuggestion {
    enum class Kind { Deadline, Hearing };
    Kind kind = Kind::Deadline;
    QString description; // "Contestação"
    int days = 0;
    Deadlines::Counting counting = Deadlines::Counting::BusinessDays;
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

// A new deadline of the record's deadlines window, as a publication fills it: counted from the
// gazette's availability ("Disponibilização no DJEN") on the court's calendar, with the
// description and days suggested. Asked for by the publications window, saved (or not) by the
// user there; the deadlines window tells which publication its deadline came from when it is
// saved, so the publication keeps the link.
struct DeadlineDraft {
    qint64 publicationId = 0;
    qint64 recordCode = 0;
    QString court; // "TJSP"
    QString description;
    Deadlines::Request request;

    static DeadlineDraft of(const Publication& publication, qint64 recordCode,
                            const DeadlineSuggestion& suggestion);
};

Q_DECLARE_METATYPE(DeadlineDraft)
