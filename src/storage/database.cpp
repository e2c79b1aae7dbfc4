#include "database.h"

#include "nativequery.h"
#include "server.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <libpq-fe.h>
#include <sqlite3.h>

struct Database::Handle {
    Kind kind = Kind::File;
    QString name;
    sqlite3* file = nullptr;
    // Between a BEGIN and its end (Server::Session::inTransaction), a connection lost is not
    // made again until the transaction is ended, so what follows never runs outside it.
    std::unique_ptr<Server::Session> server;
    // The commit token of a write whose COMMIT got no answer and whose fate the server could
    // not tell yet.
    QString undecided;

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    void close() {
        if (file)
            sqlite3_close_v2(file);
        file = nullptr;
        server.reset();
    }
    bool open() const { return file || server; }
};

Database::Database() = default;

Database::Database(std::shared_ptr<Handle> handle) : m_handle(std::move(handle)) {}

Database Database::openFile(const QString& path, bool create, int busyTimeout) {
    auto handle = std::make_shared<Handle>();
    handle->kind = Kind::File;
    handle->name = path;
    // mode=rw: a missing base is never made by opening it; SQLite opens a file that cannot
    // be written for reading only.
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                        (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
    const int code =
        sqlite3_open_v2(uri.toUtf8().constData(), &handle->file,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    if (code != SQLITE_OK) {
        const QString message = NativeQuery::errorMessage(handle->file, code);
        throw AppError(QStringLiteral("A base de dados %1 não pôde ser aberta.\n\n%2").arg(path, message));
    }
    sqlite3_busy_timeout(handle->file, busyTimeout);
    sqlite3_extended_result_codes(handle->file, 1);
    return Database(std::move(handle));
}

Database Database::openServer(const QString& connectionText, const QString& password, int lockTimeout) {
    auto handle = std::make_shared<Handle>();
    handle->kind = Kind::Server;
    handle->name = Server::displayName(connectionText);
    handle->server = Server::connect(connectionText, password, lockTimeout);
    return Database(std::move(handle));
}

bool Database::isServerText(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

bool Database::isOpen() const {
    return m_handle && m_handle->open();
}

Database::Kind Database::kind() const {
    return m_handle ? m_handle->kind : Kind::File;
}

QString Database::name() const {
    return m_handle ? m_handle->name : QString();
}

void Database::close() {
    if (m_handle)
        m_handle->close();
}

const Database::Handle& Database::handle() const {
    if (!isOpen())
        throw AppError(QStringLiteral("A conexão com a base de dados não está aberta."));
    return *m_handle;
}

sqlite3* Database::fileHandle() const {
    const Handle& open = handle();
    if (!open.file)
        throw AppError(QStringLiteral("A base de dados está num servidor, não num arquivo."));
    return open.file;
}

// A server that dropped the connection is reached again at the next statement outside a
// transaction: the station goes on once the server is back, without a restart.
Server::Session& Database::serverSession() const {
    const Handle& open = handle();
    if (!open.server)
        throw AppError(QStringLiteral("A base de dados está num arquivo, não num servidor."));
    if (!open.server->inTransaction)
        Server::restore(*open.server, false);
    return *open.server;
}

pg_conn* Database::serverHandle() const {
    return serverSession().connection;
}

void Database::beginWrite() const {
    if (isServer()) {
        if (!m_handle->undecided.isEmpty())
            settleUndecided();
        Server::beginWrite(serverSession());
        return;
    }
    NativeQuery::exec(*this, QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::beginSnapshot() const {
    if (isServer()) {
        NativeQuery::exec(*this, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        m_handle->server->inTransaction = true;
        return;
    }
    // A read lock, taken at the first read and held to the end: no machine writes meanwhile.
    NativeQuery::exec(*this, QStringLiteral("BEGIN"));
    NativeQuery::exec(*this, QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

void Database::useCommitTokens(bool kept) const {
    if (isServer())
        m_handle->server->commitTokens = kept;
}

namespace {

const QString kLostReply =
    QStringLiteral("A conexão com o servidor da base de dados caiu no momento da gravação. ");

} // namespace

Database::Commit Database::commit() const {
    if (!isServer()) {
        endTransaction(QStringLiteral("COMMIT"));
        return Commit::Acknowledged;
    }
    Server::Session& session = *m_handle->server;
    const QString token = session.token;
    try {
        endTransaction(QStringLiteral("COMMIT"));
        return Commit::Acknowledged;
    } catch (const AppError& failure) {
        // A server that answered with a refusal did not keep the transaction; one that did not
        // answer may have.
        if (!Server::lost(session) || token.isEmpty())
            throw;
        switch (Server::fateOf(session, token)) {
        case Fate::Kept:
            return Commit::KeptAfterLostReply;
        case Fate::NotKept:
            throw NotCommitted(
                kLostReply +
                QStringLiteral("A conexão foi refeita e o servidor confirmou que nada foi gravado; "
                               "tente de novo.\n\nDetalhe: ") +
                failure.message().section(QStringLiteral("Detalhe: "), -1));
        case Fate::Unknown:
            break;
        }
        m_handle->undecided = token;
        throw CommitUndecided(
            kLostReply +
                QStringLiteral("O servidor ainda não pôde ser consultado, e não se sabe se a gravação foi "
                               "concluída. O programa confere isso com o servidor antes de gravar de "
                               "novo."),
            token);
    }
}

Database::Fate Database::fateOf(const QString& token) const {
    const Handle& open = handle();
    if (!open.server)
        throw AppError(QStringLiteral("A base de dados está num arquivo, não num servidor."));
    const Fate fate = Server::fateOf(*open.server, token);
    if (fate != Fate::Unknown && token == open.undecided)
        m_handle->undecided.clear();
    return fate;
}

// A write begun after one whose fate was not known: nothing is written while no one can tell,
// nor after one that was kept, which may be the very work asked for again.
void Database::settleUndecided() const {
    const QString token = m_handle->undecided;
    switch (fateOf(token)) {
    case Fate::NotKept:
        return;
    case Fate::Kept:
        throw AppError(QStringLiteral(
            "A gravação anterior, feita quando a conexão com o servidor caiu, foi concluída: confira o que "
            "ela gravou antes de gravar de novo. Nada foi gravado agora."));
    case Fate::Unknown:
        break;
    }
    throw AppError(QStringLiteral("O servidor da base de dados ainda não pôde dizer se a gravação anterior, "
                                  "feita quando a conexão caiu, foi concluída; nada foi gravado de novo. "
                                  "Tente outra vez em alguns instantes."));
}

void Database::rollback() const {
    endTransaction(QStringLiteral("ROLLBACK"));
}

// The transaction is over whether its end succeeds or the connection is gone.
void Database::endTransaction(const QString& sql) const {
    struct Ended {
        Server::Session* session;
        ~Ended() {
            if (!session)
                return;
            session->inTransaction = session->writing = false;
            session->token.clear();
        }
    } ended{m_handle && m_handle->server ? m_handle->server.get() : nullptr};
    NativeQuery::exec(*this, sql);
}
