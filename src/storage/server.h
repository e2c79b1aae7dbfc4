#pragma once

#include "nativequery.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

struct pg_conn;
struct pg_result;

// The PostgreSQL storage of the data layer, through libpq: connecting, statements with
// binary results (a result is read in one round trip), COPY for many rows at once, and
// the failures a user can meet said in Portuguese.
namespace Server {

// Throws PasswordNeeded or AppError (see Database::openServer).
pg_conn* connect(const QString& connectionText, const QString& password, int lockTimeout);
void disconnect(pg_conn* connection);
// A connection the server dropped (restarted, or the network gone a while) made again, with
// its settings; false while the server cannot be reached.
bool reconnect(pg_conn* connection, int lockTimeout);

// The connection text as a message shows it: a password written in it is hidden.
QString displayName(const QString& connectionText);

// The name a station gives the server (application_name), which the server writes in the
// history: the machine's host name.
QString stationName();

// A connection text as a station keeps it: without its password, which is given back apart
// to be kept in memory only. Throws AppError, naming them, for parameters a station has no
// need of (anything but host, port, dbname, user, sslmode, sslrootcert, connect_timeout,
// application_name and service), and for a text libpq cannot read.
struct StationText {
    QString text;
    QString password; // empty when the text held none
};
StationText stationText(const QString& connectionText);

// Begins a transaction that will write, and gives its id (txid_current()), by which the
// server is asked how it ended when the answer to its COMMIT is lost. Throws AppError.
qint64 beginWrite(pg_conn* connection);
// Whether the connection is gone: a statement that failed so got no answer.
bool lost(pg_conn* connection);
// How a transaction ended, asked of the server once the connection is made again (waiting a
// few seconds for a server being restarted): kept, not kept, or not known yet, when the
// server cannot be reached or still holds the transaction open.
Database::Fate fateOf(pg_conn* connection, qint64 transaction, int lockTimeout);

std::unique_ptr<NativeQuery::StatementImpl> statement(pg_conn* connection, const QString& sql);
// Runs a statement without values; throws AppError.
void exec(pg_conn* connection, const QString& sql);

// Writes rows into `table` with COPY: each row's values in the order of `columns`, a null
// QVariant for NULL. Throws AppError.
void copyRows(pg_conn* connection, const QString& table, const QStringList& columns,
              const QVector<QVariantList>& rows);

// A failure of a statement as a sentence in Portuguese, the server's own text as a detail.
QString errorMessage(pg_conn* connection, const pg_result* result);

} // namespace Server
