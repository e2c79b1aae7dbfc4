#pragma once

#include "publication.h"
#include "storage/database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// The office's publications as the base keeps them (table publicacoes): each communication
// once, by the gazette's id and by its hash across ids, stored a fetch or a file at a time in
// one transaction; the state the office gave each; the record it belongs to, found by the
// case number's digits through the digits key the register keeps (or chosen by hand); and the
// deadline launched from it.
namespace PublicationStore {

// The states of a publication, as the base keeps them and the window shows them.
namespace States {
inline const QString kNew = QStringLiteral("Nova");
inline const QString kRead = QStringLiteral("Lida");
inline const QString kDeadline = QStringLiteral("Prazo lançado");
inline const QString kDiscarded = QStringLiteral("Descartada");
inline const QString kCancelled = QStringLiteral("Cancelada");
// Sent by the gazette for one of the office's lawyers, naming none of them: kept, set aside.
inline const QString kOtherLawyer = QStringLiteral("Outro advogado");
QStringList all();
} // namespace States

// What storing did, one count for each state the communications the base did not hold got,
// so that the lists show what is said.
struct Stored {
    int added = 0;            // new, "Nova"
    int addedCancelled = 0;   // new, cancelled by the court already: "Cancelada"
    int setAsideNoLawyer = 0; // new, naming no lawyer: "Outro advogado"
    int setAsideOthers = 0;   // new, naming only lawyers not the office's: "Outro advogado"
    int repeated = 0;         // held already (by id or by hash)
    int cancelled = 0;        // held already, and now cancelled by the court
    int claimed = 0;          // held as another lawyer's, now naming one of the office's: "Nova"
    // Of those cancelled, the ones a deadline had been launched from: the office must look at
    // that deadline again.
    QList<qint64> cancelledWithDeadline;

    int setAside() const { return setAsideNoLawyer + setAsideOthers; }
    int received() const { return added + addedCancelled + setAside() + repeated; }
};

// Stores the communications of a fetch, and moves on how far each lawyer whose every page came
// has been fetched (see OfficeLawyers::fetched), in one transaction: all of it, or, when the
// base fails, nothing. Throws AppError.
Stored storeFetch(const Database& db, const QList<Publication>& publications,
                  const QList<OabRegistration>& completedLawyers, QDate from, QDate to, const QDateTime& now);
// Stores the communications read from a file, in one transaction. Throws AppError.
Stored storeFile(const Database& db, const QList<Publication>& publications, const QDateTime& now);

// A line of the window's list.
struct Listed {
    qint64 id = 0;
    QDate availableOn;
    QString court;
    QString caseDigits;
    QString caseNumber; // as the gazette printed it; may be empty
    QString kind;
    QString officeOabs; // ";12345/SP;678/RJ;"
    QString state;
    qint64 linkedRecord = 0; // chosen by hand or made for it; 0: found by the digits
    qint64 deadline = 0;
};

struct Filter {
    QStringList states;     // any of them; empty: every state
    OabRegistration lawyer; // publications naming this lawyer of the office; empty: all
};
// Newest first. Throws AppError.
QList<Listed> list(const Database& db, const Filter& filter);

// One publication whole, with what the office made of it; nothing when the base has no such.
struct Detail {
    Publication publication;
    QString state;
    qint64 linkedRecord = 0;
    qint64 deadline = 0;
    QDateTime storedAt;
};
std::optional<Detail> read(const Database& db, qint64 id);

// The record a publication belongs to: the one linked by hand while it exists, otherwise the
// record with the lowest number whose case number has the same digits.
struct RecordMatch {
    qint64 code = 0; // 0: none
    QString name;
    bool linked = false; // by hand, or made from the publication
    bool others = false; // more records hold the same case number
    bool found() const { return code > 0; }
};
RecordMatch match(const Database& db, const QString& caseDigits, qint64 linkedRecord);

// The publications of `ids` in one of `from` moved to `to`; the others (changed meanwhile on
// another station, or in another state) are left as they are. Gives how many moved.
int changeState(const Database& db, const QList<qint64>& ids, const QStringList& from, const QString& to);
// Links a publication to a record chosen by hand (0 takes the link away).
void link(const Database& db, qint64 id, qint64 recordCode);
// A record's case number as the register holds it; empty when it has none or is gone.
QString recordCaseNumber(const Database& db, qint64 recordCode);
// A deadline launched from a publication was saved: it keeps the deadline's number and, unless
// the court cancelled it meanwhile, is "Prazo lançado".
void deadlineLaunched(const Database& db, qint64 id, qint64 deadlineId);

// "Incluir registro": a new record for a publication no record matches, holding its case
// number, its division (the organ), its class as the action, the office's lawyers, and the
// parties: the client's side in the name, the other side as the opposing party. The
// publication is linked to it in the same transaction. Gives the record's number. Throws
// AppError when the publication is gone or a record with its case number exists already.
enum class ClientSide { Plaintiff, Defendant };
qint64 includeRecord(const Database& db, qint64 id, ClientSide clientSide,
                     const QList<OfficeLawyer>& officeLawyers);
// The parties of a side ("A": the plaintiff's, "P": the defendant's), as the gazette names them.
QStringList partiesOf(const Publication& publication, ClientSide side);

// Records an office may link a publication to: those whose name starts with the words typed,
// or whose case number starts with the digits typed; by name, at most `most`.
struct FoundRecord {
    qint64 code = 0;
    QString name;
    QString caseNumber;
    QString division;
};
QList<FoundRecord> findRecords(const Database& db, const QString& typed, int most);

// Writes a hearing into a record, only its date and time fields, as the register writes them
// (dd/mm/aaaa, hh:mm), and in its history. False when the record is gone or another station
// changed those fields since `expected` was read.
struct Hearing {
    QString date;
    QString time;
};
Hearing hearingOf(const Database& db, qint64 recordCode);
bool writeHearing(const Database& db, qint64 recordCode, const Hearing& expected, QDate date, QTime time);

} // namespace PublicationStore
