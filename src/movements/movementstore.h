#pragma once

#include "data/lawyernames.h"
#include "datajudclient.h"
#include "movement.h"
#include "storage/database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The cases' movements as the base keeps them (tables andamentos and andamentos_processos):
// each movement once across every check, the repeats the court sent inside one hit kept; the
// record's case as DataJud last described it; which movements the office has seen. A case's
// answer is stored in one transaction.
namespace MovementStore {

// What a check asks: each case number once, with the records that hold it, and the records
// left out because their number cannot be asked (none, not a unified number, wrong check
// digits, a court without an index), each with why.
struct Plan {
    QList<CaseQuery> queries;
    QHash<QString, QList<qint64>> recordsOf; // by the number's digits
    struct Skipped {
        qint64 code = 0;
        QString problem;
    };
    QList<Skipped> skipped;
    int records() const;
};
// Every record of the base with a case number, or only `only` when given. Throws AppError.
Plan plan(const Database& db, const QList<qint64>& only = {});

struct Stored {
    int added = 0;    // movements the base did not hold, new to the office
    int earlier = 0;  // movements of a case asked for the first time: stored as already seen
    int setAside = 0; // movements and hits not well formed, kept with the case as set aside
};
// Stores a case's answer for each of its records, in one transaction: the movements the base
// does not hold (a record's first answer gives its past, stored as seen; later ones are new),
// the case as DataJud describes it, and what the answer had set aside. Throws AppError; nothing
// is written then.
Stored storeAnswer(const Database& db, const QList<qint64>& records, const CaseAnswer& answer,
                   const QDateTime& now);
// A case whose answer did not come: when it was asked, and why it failed.
void storeFailure(const Database& db, const QList<qint64>& records, const QString& failure,
                  const QDateTime& now);

// A movement as the windows list it.
struct Listed {
    qint64 id = 0;
    qint64 record = 0;
    QDateTime when;
    qint64 code = 0;
    QString name;
    QString complements;
    QString division;
    QString instance;
    QString court;
    bool seen = false;
    qint64 deadline = 0;
    DeadlineHint hint = DeadlineHint::None;
    QString shownName() const;
};
// A record's movements, newest first.
QList<Listed> ofRecord(const Database& db, qint64 record);
std::optional<Listed> movement(const Database& db, qint64 id);

// A record's case as DataJud last described it.
struct CaseSummary {
    QString digits;
    QDateTime askedAt;    // invalid: never asked
    QDateTime answeredAt; // invalid: never answered
    int hits = 0;
    QString className;
    QStringList subjects;
    QString division;
    QStringList instances;
    QDateTime updatedAt; // DataJud's own last update of the case
    QString failure;     // why the last check failed; empty when it did not
    // What the last answer had that was not well formed, set aside, a line each (where and
    // why), and how many in all.
    QStringList setAside;
    int setAsideTotal = 0;
};
std::optional<CaseSummary> summaryOf(const Database& db, qint64 record);

// A movement not yet seen, with its record.
struct Unseen {
    Listed movement;
    QString name;       // the record's AGE_NOME
    QString caseNumber; // AGE_PROC
    QString lawyers;    // AGE_ADV
};
// The movements not yet seen of the records whose lawyers `choice` accepts, newest first, at
// most `most`; `more` tells how many were left out.
QList<Unseen> unseen(const Database& db, const LawyerNames::Choice& choice, int most, int* more = nullptr);
int unseenCount(const Database& db);

// Marks movements seen by this station's user, those another station marked meanwhile left as
// they are, and writes in each record's history which ones. Gives how many it marked.
int markSeen(const Database& db, const QList<qint64>& ids, const QDateTime& now);

// "Completar registro": the record's Vara and Tipo de Ação as the base holds them, and as
// DataJud names the case's division and class.
struct Completion {
    QString name;     // the record's AGE_NOME
    QString division; // AGE_VARA
    QString action;   // AGE_ACAO
    bool found = false;
};
Completion recordFields(const Database& db, qint64 record);
// Writes the record's Vara and Tipo de Ação, only where they changed, in its history as any
// change of the record; false when the record is gone or another station changed those fields
// since `expected` was read.
bool completeRecord(const Database& db, qint64 record, const Completion& expected, const QString& division,
                    const QString& action);

// A deadline was launched from a movement.
void deadlineLaunched(const Database& db, qint64 id, qint64 deadlineId);

// The day the office last checked every case, and whether it did today.
QDate lastDayChecked(const Database& db);
void dayChecked(const Database& db, QDate day, const QDateTime& began, const QDateTime& ended);

} // namespace MovementStore
