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

// The table in which every transaction that writes leaves a token of its own, a random uuid,
// inserted with its BEGIN: when the answer to its COMMIT is lost, the token found there means
// the transaction was kept, and its absence, once no transaction holds it any more, that it
// was not. A transaction's id (txid_status) cannot tell: after a crash the server may give the
// id of a transaction that never reached its log to another transaction. The staff may insert
// tokens and read them, never change or delete them; the server prunes those older than a day.
inline const QString kCommitTokens = QStringLiteral("velmora_confirmacoes");

// A station's connection to the server and what the program knows of it.
struct Session {
    Session() = default;
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    pg_conn* connection = nullptr;
    int lockTimeout = 0;
    // The base keeps commit tokens (a base older than the table has none until it is upgraded).
    bool commitTokens = false;
    bool inTransaction = false;
    bool writing = false; // the transaction open writes
    QString token;        // the commit token of the transaction open
    // The server said it ends the connection (shut down, restarted, the session ended by an
    // administrator): it is made again before the next statement.
    bool ended = false;
    // The server could not be reached the last time the program waited for it: until it is
    // reached again, it is tried once, without waiting, so that a station whose server is
    // away does not stop at every statement.
    bool unreachable = false;
};

// Throws PasswordNeeded or AppError (see Database::openServer).
std::unique_ptr<Session> connect(const QString& connectionText, const QString& password, int lockTimeout);
// Whether the connection is still there, seen without waiting: what the server sent while the
// station was idle is read, a connection it closed or said it ends counts as gone.
bool alive(Session& session);
// The connection made again when it is gone (the server restarted, the network away a while),
// with its settings; with `patience`, a server being restarted is waited for a few seconds.
// False while the server cannot be reached.
bool restore(Session& session, bool patience);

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

// Begins a transaction that will write, with its commit token when the base keeps them; a
// connection found gone, or lost at the BEGIN, is made again and the BEGIN sent again, as
// nothing was written yet. Throws AppError.
void beginWrite(Session& session);
// Whether the connection is gone: a statement that failed so got no answer.
bool lost(const Session& session);
// How the transaction of a commit token ended, asked of the server once the connection is made
// again (waiting a few seconds for a server being restarted): kept, not kept, or not known
// yet, when the server cannot be reached or a transaction still holds the token (its session
// still there, its COMMIT held by the server).
Database::Fate fateOf(Session& session, const QString& token);

// A statement run outside any transaction that only reads, or begins one, is sent again once
// the connection is made again when the connection was found gone as it ran: the user never
// sees a connection the server closed while the station was idle.
std::unique_ptr<NativeQuery::StatementImpl> statement(Session& session, const QString& sql);

// Writes rows into `table` with COPY: each row's values in the order of `columns`, a null
// QVariant for NULL. Throws AppError.
void copyRows(Session& session, const QString& table, const QStringList& columns,
              const QVector<QVariantList>& rows);

// A failure of a statement as a sentence in Portuguese, the server's own text as a detail. A
// connection lost in a transaction that writes is said to have written nothing; one lost
// outside says only that the server could not be reached.
QString errorMessage(const Session& session, const pg_result* result);

} // namespace Server
