#include "server.h"

#include "common/apperror.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <QtEndian>
#include <libpq-fe.h>
#include <memory>
#include <utility>
#include <vector>

namespace Server {

namespace {

// The type numbers of PostgreSQL's integers, as binary results carry them.
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kBool = 16;

const QString kBusy =
    QStringLiteral("A base de dados está em uso por outra estação e não pôde ser acessada agora. "
                   "Tente novamente em alguns instantes.");

// libpq's text, on one line: it breaks its lines and indents them for a console.
QString withDetail(const QString& sentence, const QString& detail) {
    const QString trimmed = detail.simplified();
    return trimmed.isEmpty() ? sentence : sentence + QStringLiteral("\n\nDetalhe: ") + trimmed;
}

// One failure of connecting as the user can act on it, in Portuguese, said in one sentence;
// libpq's own text follows as the detail. The user and database named are those the text
// asked for.
QString connectionSentence(const QString& where, const QString& detail) {
    const QString lower = detail.toLower();
    const auto has = [&lower](const char* words) { return lower.contains(QLatin1String(words)); };
    if (has("no password supplied"))
        return QStringLiteral("O servidor %1 pede uma senha para este usuário e nenhuma foi dada. Digite-a "
                              "quando o programa pedir, ou guarde-a no arquivo ~/.pgpass desta estação.")
            .arg(where);
    if (has("password authentication failed"))
        return QStringLiteral("A senha não confere: o servidor %1 recusou a senha dada para este usuário.")
            .arg(where);
    if (has("no pg_hba.conf entry") || has("pg_hba.conf rejects"))
        return QStringLiteral("O servidor %1 não aceita este usuário desta estação nesta base: falta uma "
                              "linha para ela no pg_hba.conf do servidor, ou o servidor exige conexão "
                              "criptografada (hostssl) e ela não foi feita. O responsável pelo servidor "
                              "confere o pg_hba.conf e o ssl do servidor.")
            .arg(where);
    if (has("does not support ssl"))
        return QStringLiteral("O servidor %1 não oferece conexão criptografada (SSL), que o texto de conexão "
                              "exige (sslmode). O responsável pelo servidor liga o ssl no postgresql.conf.")
            .arg(where);
    if (has("certificate") || has("root cert"))
        return QStringLiteral(
                   "O certificado do servidor %1 não foi reconhecido: ele não foi assinado pela autoridade "
                   "indicada em sslrootcert, ou não é o deste servidor. Nada foi enviado a ele.")
            .arg(where);
    if (has("ssl"))
        return QStringLiteral("A conexão criptografada (SSL) com o servidor %1 falhou.").arg(where);
    if (has("database") && has("does not exist"))
        return QStringLiteral("A base de dados indicada não existe no servidor %1.").arg(where);
    if (has("role") && has("does not exist"))
        return QStringLiteral("O usuário indicado não existe no servidor %1.").arg(where);
    if (has("authentication failed"))
        return QStringLiteral("O servidor %1 não reconheceu este usuário.").arg(where);
    if (has("permission denied for database") || has("not permitted to log in") || has("connect privilege"))
        return QStringLiteral("O usuário indicado não tem permissão para usar esta base no servidor %1: o "
                              "responsável pelo servidor dá a ele o papel %2.")
            .arg(where, QStringLiteral("velmora_equipe"));
    if (has("too many clients") || has("starting up") || has("shutting down") || has("in recovery"))
        return QStringLiteral("O servidor %1 não aceita conexões agora (está sendo iniciado, desligado ou "
                              "tem conexões demais). Tente de novo em alguns instantes.")
            .arg(where);
    if (has("invalid") || has("missing") || has("unrecognized") || has("definition of service") ||
        has("service file"))
        return QStringLiteral("O texto de conexão com o servidor não pôde ser entendido (%1).").arg(where);
    return QStringLiteral(
               "O servidor da base de dados não pôde ser alcançado (%1): confira o endereço, a rede "
               "e se o servidor está ligado.")
        .arg(where);
}

QString connectionFailure(const QString& text, const QString& detail) {
    return withDetail(connectionSentence(displayName(text), detail), detail);
}

QString failureMessage(const Session& session, const pg_result* result, bool writing);

// The failure of a statement thrown as what it is: a record the server refused for what it
// holds (an integrity or data error, SQLSTATE classes 23 and 22), or any other failure.
[[noreturn]] void throwFailure(const Session& session, const pg_result* result, bool writing) {
    const QString message = failureMessage(session, result, writing);
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    if (state.startsWith("23") || state.startsWith("22"))
        throw RecordNotStored(message);
    throw AppError(message);
}

// "?" replaced by $1, $2 ... as libpq numbers its values; our statements hold no "?" in a
// quoted text.
QByteArray numbered(const QString& sql, int* count) {
    QByteArray out;
    const QByteArray text = sql.toUtf8();
    out.reserve(text.size() + 16);
    int n = 0;
    char quote = 0;
    for (const char ch : text) {
        if (quote) {
            if (ch == quote)
                quote = 0;
            out.append(ch);
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out.append(ch);
        } else if (ch == '?') {
            out.append('$').append(QByteArray::number(++n));
        } else {
            out.append(ch);
        }
    }
    *count = n;
    return out;
}

// A statement that only reads, or begins a transaction or sets the session up: run outside a
// transaction, it may be sent again when the connection was lost as it ran.
bool repeatable(const QByteArray& sql) {
    static const QRegularExpression first(QStringLiteral(R"(^\s*\(*\s*([A-Za-z]+))"));
    const QString word = first.match(QString::fromUtf8(sql)).captured(1).toUpper();
    static const QStringList harmless = {
        QStringLiteral("SELECT"), QStringLiteral("SHOW"),  QStringLiteral("SET"),   QStringLiteral("RESET"),
        QStringLiteral("LISTEN"), QStringLiteral("BEGIN"), QStringLiteral("START"), QStringLiteral("VALUES")};
    return harmless.contains(word);
}

using Result = std::unique_ptr<pg_result, void (*)(pg_result*)>;

Result resultOf(pg_result* result) {
    return Result(result, PQclear);
}

class ServerStatement : public NativeQuery::StatementImpl {
  public:
    ServerStatement(Session& session, const QString& sql) : m_session(session) {
        m_sql = numbered(sql, &m_count);
        m_repeatable = repeatable(m_sql);
        m_values.resize(m_count);
        m_null.assign(static_cast<size_t>(m_count), true);
    }
    ~ServerStatement() override { clearResult(); }

    void bind(int position, const QVariant& value) override {
        if (position < 1 || position > m_count)
            throw AppError(QStringLiteral("Valor fora dos lugares da instrução (%1).").arg(position));
        const bool null = value.isNull();
        m_null[static_cast<size_t>(position - 1)] = null;
        m_values[position - 1] = null ? QByteArray() : value.toString().toUtf8();
    }

    bool step() override {
        if (!m_result) {
            execute();
            m_row = -1;
        }
        ++m_row;
        return m_row < PQntuples(m_result);
    }

    void reset() override {
        clearResult();
        m_null.assign(static_cast<size_t>(m_count), true);
    }

    qint64 integer(int column) const override {
        if (!current(column))
            return 0;
        const char* value = PQgetvalue(m_result, m_row, column);
        switch (PQftype(m_result, column)) {
        case kInt8:
            return qFromBigEndian<qint64>(value);
        case kInt4:
            return qFromBigEndian<qint32>(value);
        case kInt2:
            return qFromBigEndian<qint16>(value);
        case kBool:
            return value[0] != 0;
        default:
            return QByteArray(value, PQgetlength(m_result, m_row, column)).toLongLong();
        }
    }

    // Integers come binary; their text is made here, valid until the next call.
    QByteArrayView bytesView(int column) const override {
        if (!current(column))
            return {};
        switch (PQftype(m_result, column)) {
        case kInt8:
        case kInt4:
        case kInt2:
        case kBool:
            m_numberText = QByteArray::number(integer(column));
            return m_numberText;
        default:
            return QByteArrayView(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
        }
    }

    int changes() const override { return m_changes; }

  private:
    bool current(int column) const {
        return m_result && m_row >= 0 && m_row < PQntuples(m_result) && column < PQnfields(m_result) &&
               !PQgetisnull(m_result, m_row, column);
    }

    void execute() {
        std::vector<const char*> values(static_cast<size_t>(m_count));
        std::vector<int> lengths(static_cast<size_t>(m_count));
        for (int i = 0; i < m_count; ++i) {
            values[static_cast<size_t>(i)] =
                m_null[static_cast<size_t>(i)] ? nullptr : m_values[i].constData();
            lengths[static_cast<size_t>(i)] = static_cast<int>(m_values[i].size());
        }
        for (int attempt = 0;; ++attempt) {
            m_result = PQexecParams(m_session.connection, m_sql.constData(), m_count, nullptr, values.data(),
                                    lengths.data(), nullptr, 1);
            const ExecStatusType status = PQresultStatus(m_result);
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
                break;
            const Result failed = resultOf(std::exchange(m_result, nullptr));
            m_row = -1;
            if (attempt == 0 && m_repeatable && lost(m_session) && !m_session.inTransaction &&
                restore(m_session, true))
                continue;
            throwFailure(m_session, failed.get(), m_session.writing);
        }
        m_changes = QByteArray(PQcmdTuples(m_result)).toInt();
    }

    void clearResult() {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_row = -1;
    }

    Session& m_session;
    QByteArray m_sql;
    bool m_repeatable = false;
    int m_count = 0;
    QVector<QByteArray> m_values;
    std::vector<bool> m_null;
    pg_result* m_result = nullptr;
    int m_row = -1;
    int m_changes = 0;
    mutable QByteArray m_numberText;
};

// A value as COPY's text form writes it.
void appendCopyValue(QByteArray& line, const QVariant& value) {
    if (value.isNull()) {
        line.append("\\N");
        return;
    }
    const QByteArray text = value.toString().toUtf8();
    for (const char ch : text) {
        switch (ch) {
        case '\\':
            line.append("\\\\");
            break;
        case '\t':
            line.append("\\t");
            break;
        case '\n':
            line.append("\\n");
            break;
        case '\r':
            line.append("\\r");
            break;
        default:
            line.append(ch);
        }
    }
}

} // namespace

namespace {

// How long a statement, a BEGIN or a question about a lost COMMIT waits for a server being
// restarted (a crash recovery takes a second or two).
constexpr int kPatience = 5000;

// Runs `sql` straight through libpq; true when the server accepted it.
bool run(pg_conn* connection, const char* sql) {
    const Result result = resultOf(PQexec(connection, sql));
    const ExecStatusType status = PQresultStatus(result.get());
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

// The server's notices are for a console; the program reports failures, never notices. A
// notice while the station is idle may say the server ends the connection (shut down,
// restarted, the session ended by an administrator, SQLSTATE class 57P): the connection is
// then made again before the next statement.
void noticed(void* session, const pg_result* notice) {
    const QByteArray state(PQresultErrorField(notice, PG_DIAG_SQLSTATE));
    const QByteArray severity(PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED));
    if (state.startsWith("57P") || severity == "FATAL" || severity == "PANIC")
        static_cast<Session*>(session)->ended = true;
}

// The session's settings, and whether the base keeps commit tokens, in one round trip.
bool setUp(Session& session) {
    const QByteArray sql = QStringLiteral("SET lock_timeout = %1; SELECT to_regclass('%2') IS NOT NULL")
                               .arg(session.lockTimeout)
                               .arg(kCommitTokens)
                               .toUtf8();
    const Result result = resultOf(PQexec(session.connection, sql.constData()));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1)
        return false;
    session.commitTokens = QByteArray(PQgetvalue(result.get(), 0, 0)) == "t";
    return true;
}

} // namespace

Session::~Session() {
    if (connection)
        PQfinish(connection);
}

std::unique_ptr<Session> connect(const QString& connectionText, const QString& password, int lockTimeout) {
    // Our defaults first; what the office's text says (its own settings, sslmode, a
    // service) comes after and wins; then the password the user typed, if any.
    const QByteArray text = connectionText.trimmed().toUtf8();
    const QByteArray secret = password.toUtf8();
    // The station's name, which the server writes in the history of every change it makes.
    const QByteArray station = stationName().toUtf8();
    std::vector<const char*> keywords = {"connect_timeout", "application_name", "client_encoding", "dbname"};
    std::vector<const char*> values = {"10", station.constData(), "UTF8", text.constData()};
    if (!password.isEmpty()) {
        keywords.push_back("password");
        values.push_back(secret.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    auto session = std::make_unique<Session>();
    session->lockTimeout = lockTimeout;
    session->connection = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (!session->connection)
        throw AppError(QStringLiteral("Falta memória para conectar ao servidor."));
    if (PQstatus(session->connection) != CONNECTION_OK) {
        const QString detail = QString::fromUtf8(PQerrorMessage(session->connection));
        const bool needsPassword = PQconnectionNeedsPassword(session->connection) ||
                                   detail.contains(QStringLiteral("password authentication failed"));
        if (needsPassword)
            throw PasswordNeeded(connectionFailure(connectionText, detail));
        throw AppError(connectionFailure(connectionText, detail));
    }
    PQsetNoticeReceiver(session->connection, noticed, session.get());
    if (!setUp(*session))
        throw AppError(failureMessage(*session, nullptr, false));
    return session;
}

bool alive(Session& session) {
    if (PQstatus(session.connection) != CONNECTION_OK || session.ended)
        return false;
    // What has arrived is read, and parsed (a notice that the server ends the connection is
    // seen then; the changes announced stay for the change watcher), and a connection the
    // server has closed meanwhile is found closed.
    if (PQconsumeInput(session.connection) != 1)
        return false;
    if (!session.inTransaction)
        PQisBusy(session.connection);
    return PQstatus(session.connection) == CONNECTION_OK && !session.ended;
}

bool restore(Session& session, bool patience) {
    if (alive(session))
        return true;
    // A transaction lost with its connection is ended by the one who began it, never here.
    if (session.inTransaction)
        return false;
    const bool wait = patience && !session.unreachable;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        PQreset(session.connection);
        session.ended = false;
        if (PQstatus(session.connection) == CONNECTION_OK && setUp(session)) {
            session.unreachable = false;
            return true;
        }
        if (!wait || clock.elapsed() >= kPatience) {
            session.unreachable = session.unreachable || wait;
            return false;
        }
        QThread::msleep(200);
    }
}

QString stationName() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Velmora") : host;
}

namespace {

// What a station's connection text may name: where the server and base are, who connects,
// how the connection is secured, and the station's name. A password is never kept in it.
const QStringList& allowedParameters() {
    static const QStringList names = {QStringLiteral("host"),
                                      QStringLiteral("port"),
                                      QStringLiteral("dbname"),
                                      QStringLiteral("user"),
                                      QStringLiteral("sslmode"),
                                      QStringLiteral("sslrootcert"),
                                      QStringLiteral("connect_timeout"),
                                      QStringLiteral("application_name"),
                                      QStringLiteral("service")};
    return names;
}

// The parameters a connection text sets, as libpq reads it, by name. Throws AppError for a
// text libpq cannot read.
QMap<QString, QString> parameters(const QString& connectionText) {
    char* failure = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionText.trimmed().toUtf8().constData(), &failure);
    if (!options) {
        const QString detail = failure ? QString::fromUtf8(failure) : QString();
        PQfreemem(failure);
        throw AppError(
            withDetail(QStringLiteral("O texto de conexão com o servidor não pôde ser entendido (%1).")
                           .arg(displayName(connectionText)),
                       detail));
    }
    QMap<QString, QString> set;
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (option->val && *option->val)
            set.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    PQconninfoFree(options);
    return set;
}

// The text without its password: the one of a URI's user (user:senha@), and a password=
// parameter, in a URI's query or as a key=value pair.
QString passwordRemoved(const QString& connectionText) {
    QString text = connectionText.trimmed();
    static const QRegularExpression uriPassword(QStringLiteral(R"(^(postgres(?:ql)?://[^:/?#@]*):[^@/?#]*@)"),
                                                QRegularExpression::CaseInsensitiveOption);
    text.replace(uriPassword, QStringLiteral("\\1@"));
    static const QRegularExpression queryPassword(QStringLiteral(R"(([?&])password=[^&#]*&?)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    text.replace(queryPassword, QStringLiteral("\\1"));
    if (!text.startsWith(QStringLiteral("postgres"), Qt::CaseInsensitive)) {
        static const QRegularExpression pairPassword(
            QStringLiteral(R"(\bpassword\s*=\s*('(?:[^'\\]|\\.)*'|\S*)\s*)"),
            QRegularExpression::CaseInsensitiveOption);
        return text.replace(pairPassword, QString()).trimmed();
    }
    while (text.endsWith(u'&') || text.endsWith(u'?'))
        text.chop(1);
    return text;
}

} // namespace

StationText stationText(const QString& connectionText) {
    const QMap<QString, QString> set = parameters(connectionText);
    QStringList refused;
    for (auto parameter = set.cbegin(); parameter != set.cend(); ++parameter)
        if (parameter.key() != u"password" && !allowedParameters().contains(parameter.key()))
            refused << parameter.key();
    if (!refused.isEmpty())
        throw AppError(
            QStringLiteral(
                "O texto de conexão não pode ter %1 %2: uma estação usa só host, port, dbname, user, "
                "sslmode, sslrootcert, connect_timeout, application_name e service. Nada foi "
                "gravado.")
                .arg(refused.size() == 1 ? QStringLiteral("o parâmetro") : QStringLiteral("os parâmetros"),
                     refused.join(QStringLiteral(", "))));
    StationText kept{passwordRemoved(connectionText), set.value(QStringLiteral("password"))};
    if (!kept.password.isEmpty() && parameters(kept.text).contains(QStringLiteral("password")))
        throw AppError(
            QStringLiteral("A senha escrita no texto de conexão não pôde ser separada dele; escreva o "
                           "texto sem a senha, que será pedida ao conectar."));
    return kept;
}

void beginWrite(Session& session) {
    const QString token =
        session.commitTokens ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
    QByteArray sql("BEGIN");
    if (!token.isEmpty())
        sql += QStringLiteral("; INSERT INTO %1 (ficha) VALUES ('%2')").arg(kCommitTokens, token).toUtf8();
    for (int attempt = 0;; ++attempt) {
        restore(session, attempt > 0);
        const Result result = resultOf(PQexec(session.connection, sql.constData()));
        if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) {
            session.inTransaction = session.writing = true;
            session.token = token;
            return;
        }
        // Nothing was written: a connection lost at the BEGIN is made again, and the BEGIN sent
        // again, once.
        if (attempt == 0 && lost(session))
            continue;
        if (PQtransactionStatus(session.connection) == PQTRANS_INERROR)
            run(session.connection, "ROLLBACK");
        throwFailure(session, result.get(), true);
    }
}

bool lost(const Session& session) {
    return PQstatus(session.connection) != CONNECTION_OK;
}

// The token is inserted again in a transaction of its own, waiting a while for a transaction
// that holds it: a token the base holds (a unique violation) was kept; one inserted was not
// (its transaction ended without it, and can keep it no more); a transaction still holding
// it (its COMMIT held by the server, its session not yet ended) cannot tell yet. The probe is
// rolled back.
Database::Fate fateOf(Session& session, const QString& token) {
    if (QUuid::fromString(token).isNull() || session.inTransaction)
        return Database::Fate::Unknown;
    const QByteArray probe =
        QStringLiteral("BEGIN; SET LOCAL lock_timeout = 2000; INSERT INTO %1 (ficha) VALUES ('%2')")
            .arg(kCommitTokens, QUuid::fromString(token).toString(QUuid::WithoutBraces))
            .toUtf8();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (restore(session, true)) {
            const Result result = resultOf(PQexec(session.connection, probe.constData()));
            if (!lost(session)) {
                run(session.connection, "ROLLBACK");
                if (PQresultStatus(result.get()) == PGRES_COMMAND_OK)
                    return Database::Fate::NotKept;
                if (QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) == "23505")
                    return Database::Fate::Kept;
                return Database::Fate::Unknown;
            }
        }
        if (clock.elapsed() >= kPatience)
            return Database::Fate::Unknown;
        QThread::msleep(200);
    }
}

QString displayName(const QString& connectionText) {
    QString shown = connectionText.trimmed();
    static const QRegularExpression uriPassword(QStringLiteral(R"(^(postgres(?:ql)?://[^:/@?]*):[^@/?]*@)"));
    shown.replace(uriPassword, QStringLiteral("\\1:***@"));
    static const QRegularExpression parameter(QStringLiteral(R"(\bpassword\s*=\s*('[^']*'|[^\s&]*))"),
                                              QRegularExpression::CaseInsensitiveOption);
    shown.replace(parameter, QStringLiteral("password=***"));
    return shown;
}

std::unique_ptr<NativeQuery::StatementImpl> statement(Session& session, const QString& sql) {
    return std::make_unique<ServerStatement>(session, sql);
}

void copyRows(Session& session, const QString& table, const QStringList& columns,
              const QVector<QVariantList>& rows) {
    pg_conn* connection = session.connection;
    const QByteArray command =
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')).toUtf8();
    pg_result* started = PQexec(connection, command.constData());
    if (PQresultStatus(started) != PGRES_COPY_IN) {
        const QString message = errorMessage(session, started);
        PQclear(started);
        throw AppError(message);
    }
    PQclear(started);
    QByteArray chunk;
    const auto send = [&] {
        if (!chunk.isEmpty() &&
            PQputCopyData(connection, chunk.constData(), static_cast<int>(chunk.size())) != 1)
            throw AppError(errorMessage(session, nullptr));
        chunk.clear();
    };
    bool sending = true;
    try {
        for (const QVariantList& row : rows) {
            for (qsizetype column = 0; column < row.size(); ++column) {
                if (column > 0)
                    chunk.append('\t');
                appendCopyValue(chunk, row[column]);
            }
            chunk.append('\n');
            if (chunk.size() > (1 << 18))
                send();
        }
        send();
        sending = false;
        PQputCopyEnd(connection, nullptr);
    } catch (const AppError&) {
        if (sending)
            PQputCopyEnd(connection, "interrompido");
        while (pg_result* result = PQgetResult(connection))
            PQclear(result);
        throw;
    }
    std::unique_ptr<pg_result, void (*)(pg_result*)> failed(nullptr, PQclear);
    while (pg_result* result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && !failed)
            failed.reset(result);
        else
            PQclear(result);
    }
    if (failed)
        throwFailure(session, failed.get(), session.writing);
}

QString errorMessage(const Session& session, const pg_result* result) {
    return failureMessage(session, result, session.writing);
}

namespace {

QString failureMessage(const Session& session, const pg_result* result, bool writing) {
    const QString detail =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(session.connection));
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    // A failure the server sent has its SQLSTATE; one without is libpq's own, the
    // connection lost (libpq may not have marked it so yet). Outside a transaction that
    // writes, nothing was being written.
    if (PQstatus(session.connection) != CONNECTION_OK || state.isEmpty() || state.startsWith("57P") ||
        state.startsWith("08"))
        return withDetail(writing
                              ? QStringLiteral("A conexão com o servidor da base de dados caiu; nada foi "
                                               "gravado. Verifique a rede ou o servidor e tente de novo.")
                              : QStringLiteral("A conexão com o servidor da base de dados caiu e não pôde "
                                               "ser refeita agora. Verifique a rede ou o servidor e tente "
                                               "de novo."),
                          detail);
    if (state == "55P03" || state == "40001" || state == "40P01")
        return kBusy;
    if (state == "53100")
        return withDetail(
            QStringLiteral("Não há espaço no disco do servidor da base de dados; nada foi gravado."), detail);
    if (state == "42501")
        return withDetail(
            QStringLiteral("Este usuário não tem permissão para isto na base de dados do servidor."), detail);
    if (state == "42P01" || state == "42703")
        return withDetail(
            QStringLiteral("A base de dados do servidor não é uma base do Velmora (falta nela o que o "
                           "programa usa)."),
            detail);
    if (state == "23505")
        return withDetail(NativeQuery::kNumberTaken, detail);
    if (state.startsWith("23") || state.startsWith("22"))
        return withDetail(
            QStringLiteral("A base de dados do servidor recusou um valor deste registro; ele não foi "
                           "gravado."),
            detail);
    if (state == "25P02")
        return withDetail(QStringLiteral("A operação anterior falhou; nada foi gravado."), detail);
    return detail.trimmed();
}

} // namespace

} // namespace Server
