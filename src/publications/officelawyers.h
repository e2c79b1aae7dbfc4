#pragma once

#include "publication.h"
#include "storage/database.h"

#include <QDate>
#include <QList>

// The office's lawyers as the base keeps them (table advogados), so that every station fetches
// the same lawyers' publications, and how far each lawyer's publications have been fetched.
namespace OfficeLawyers {

struct Stored {
    qint64 id = 0;
    OfficeLawyer lawyer;
    // Every publication up to this day has been fetched; invalid before the first fetch.
    QDate fetchedThrough;
};

// By name. Throws AppError.
QList<Stored> all(const Database& db);
QList<OfficeLawyer> lawyers(const Database& db);

// Adds a lawyer: a name, and an OAB number and state as a person types them. Throws AppError,
// in Portuguese, for a missing name, a number or state that is not one, or a registration the
// office has already.
qint64 add(const Database& db, const QString& name, const QString& oabNumber, const QString& oabState);
// False when another station removed it first.
bool remove(const Database& db, qint64 id);

// The period a fetch asks by default: from the first day some lawyer's publications have not
// been fetched for (the last 30 days for a lawyer never fetched) up to today.
struct Period {
    QDate from;
    QDate to;
};
inline constexpr int kFirstFetchDays = 30;
Period defaultPeriod(const QList<Stored>& lawyers, QDate today);

// After a fetch of `from` to `to` completed on `fetchedOn`, inside the fetch's transaction:
// each lawyer fetched whose earlier days were all fetched already is fetched through the
// fetch's last day, or through the day before `fetchedOn` when the fetch reached today (the
// gazette may still publish for today).
void fetched(const Database& db, const QList<OabRegistration>& registrations, QDate from, QDate to,
             QDate fetchedOn);

} // namespace OfficeLawyers
