#pragma once

#include "storage/database.h"

#include <QString>
#include <QStringList>

// The roles of an office's server base and what each may do, as a careful administrator sets
// them. The base belongs to an owner role that can create no role and run nothing on the
// server; the staff are members of the group role velmora_equipe, which may connect to this
// database alone, read and write the records, take record numbers, and read the history, the
// version and the base's identity: nothing else (no history written by hand, no numbering
// set back, no temporary table, no list of the cluster's databases and roles).
namespace ServerRights {

inline const QString kDefaultOwner = QStringLiteral("velmora");

// Run by a superuser (the administrator, as postgres over the local socket): the staff role
// made when missing; the owner role (`owner` when the database belongs to a superuser, then
// made if missing and given the database, else the database's owner) stripped of the rights
// to create roles and databases and of the server's programs and files; then this connection
// acts as the owner (SET ROLE), so that what is made next belongs to it. Run by anyone else,
// it checks what it can and says what the administrator should do in `notes`. Gives the
// owner's name. Throws AppError.
QString takeOwnership(const Database& db, const QString& owner, QStringList& notes);
// The rights of the staff on the database, the schema and the base's tables, sequence and
// functions, set anew (earlier, wider grants taken back). Run as the owner.
void grantStaffRights(const Database& db);
// Run by a superuser, back in its own role: the catalogs that list the cluster's databases,
// roles and sessions hidden from everyone in this database but the owner.
void hideCluster(const Database& db, const QString& owner);
// Back to the role the connection logged in as.
void actAsLogin(const Database& db);

bool isSuperuser(const Database& db);

} // namespace ServerRights
