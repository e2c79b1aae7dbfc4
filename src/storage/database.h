#pragma once

#include "common/apperror.h"

#include <QString>
#include <memory>

struct sqlite3;
struct pg_conn;
namespace Server {
struct Session;
}

// A connection to a case base, of either storage: an SQLite file (the base in a folder), or
// a PostgreSQL server reached through libpq (an office's server). A cheap handle: copies
// share the connection, which closes with the last of them or with close(). Statements on
// it are NativeQuery::Statement, written once with "?" for their values.
class Database {
  public:
    enum class Kind { File, Server };

    Database();

    // Opens a base file for reading and writing, or for reading only when that is all the
    // file allows; `create` makes a new one where there is none. A statement waits up to
    // `busyTimeout` ms for another machine's lock. Throws AppError.
    static Database openFile(const QString& path, bool create = false, int busyTimeout = 10000);
    // Connects to a server by a libpq connection text (a postgresql:// URI, a service, or
    // key=value pairs), with a password given by the user, never stored, when libpq finds
    // none in ~/.pgpass or the service file. A statement waits up to `lockTimeout` ms for
    // another station's lock. Throws PasswordNeeded when the server asks for a password
    // it was not given, AppError for any other failure, in Portuguese with libpq's text as
    // a detail.
    static Database openServer(const QString& connectionText, const QString& password = {},
                               int lockTimeout = 10000);
    // Whether a connection text names a server rather than a folder.
    static bool isServerText(const QString& text);

    bool isOpen() const;
    Kind kind() const;
    bool isServer() const { return isOpen() && kind() == Kind::Server; }
    // What messages name: the file's path, or the server's connection text.
    QString name() const;
    void close();

    // The storage's own handles, for what only it offers (SQLite's backup, libpq's COPY).
    // Throw AppError when the connection is closed or of the other kind. A server's connection
    // found gone outside a transaction is made again first.
    sqlite3* fileHandle() const;
    pg_conn* serverHandle() const;
    Server::Session& serverSession() const;

    // A transaction that will write (the file is locked for writing at once, so that a
    // write never finds another machine's lock half-way), one that reads a single
    // snapshot of the base however others write meanwhile, and their end.
    void beginWrite() const;
    void beginSnapshot() const;
    // Ends the transaction, keeping what it wrote. When the answer to a server's COMMIT is
    // lost (the network cut, the server restarted), the server is reached again and asked
    // how the transaction ended, by the commit token the transaction left (Server::
    // kCommitTokens): kept gives KeptAfterLostReply; not kept throws NotCommitted; when the
    // server cannot tell yet, CommitUndecided carries the token, for fateOf() before the work
    // is tried again, so that it is never done twice. Until then, a write begun on this
    // connection asks first, and is refused while no one can tell, or when the earlier one
    // was kept (the user looks at what it wrote before writing again).
    enum class Commit { Acknowledged, KeptAfterLostReply };
    Commit commit() const;
    void rollback() const;

    // How a server's transaction ended, by the token CommitUndecided gave.
    enum class Fate { Kept, NotKept, Unknown };
    Fate fateOf(const QString& token) const;
    // Whether the base keeps commit tokens, as seen when the connection was made; told again
    // once their table is made.
    void useCommitTokens(bool kept) const;

  private:
    struct Handle;
    explicit Database(std::shared_ptr<Handle> handle);
    const Handle& handle() const;
    void endTransaction(const QString& sql) const;
    void settleUndecided() const;

    std::shared_ptr<Handle> m_handle;
};

// A server that asks for a password it was not given, or refused the one given.
class PasswordNeeded : public AppError {
  public:
    using AppError::AppError;
};

// A transaction whose COMMIT got no answer, and which the server, reached again, did not keep.
class NotCommitted : public AppError {
  public:
    using AppError::AppError;
};

// A transaction whose COMMIT got no answer, and whose end the server could not be asked about
// yet: whether it was kept is not known.
class CommitUndecided : public AppError {
  public:
    CommitUndecided(const QString& message, const QString& token) : AppError(message), token(token) {}
    QString token; // the transaction's commit token
};

// A record the base would not store for what it holds: a number another record has, or a
// value its column cannot take. Other records of the same batch may be stored.
class RecordNotStored : public AppError {
  public:
    using AppError::AppError;
};
