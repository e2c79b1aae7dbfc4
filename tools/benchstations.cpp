// Ten stations on one server base: processes of the program's own classes adding, changing
// and searching at once while the server fails as asked, then the base checked against what
// each station was told.

#include "benchstations.h"

#include "benchrecords.h"
#include "benchserver.h"
#include "benchsteps.h"
#include "common/apperror.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/gridmodel.h"
#include "data/historywriter.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "register/searchrules.h"
#include "storage/nativequery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace Bench {

namespace {

// The column whose text marks a record a station added, and the login the stations use.
const QString kMarkColumn = QStringLiteral("AGE_ANOTACOESpc");
const QString kMarkPrefix = QStringLiteral("bancada ");
const QString kStationLogin = QStringLiteral("velmora_bancada");

// The field each station changes, its own: two stations never change the same field, so the
// last value a station was told was saved must be the one the base holds.
QStringList ownColumns() {
    QStringList names;
    for (const auto& column : Columns::all())
        if (column.kind == Columns::Kind::Text && column.name != u"AGE_NOME" && column.name != kMarkColumn)
            names << column.name;
    return names;
}

void say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

// A save the server could not tell the fate of yet is tried again, as a user would, for this
// long.
constexpr int kUndecidedPatienceMs = 60000;

bool stillUndecided(const AppError& error) {
    return dynamic_cast<const CommitUndecided*>(&error) ||
           error.message().contains(QStringLiteral("ainda não pôde dizer se a gravação anterior"));
}

// One station at work: a user who adds a record now and then, changes its own field of a record
// of the visible set, and searches by typing the start of a name, a key at a time. What the
// station is told of each save is written out: acknowledged, refused (told nothing was
// written), or still not known when the user gave up.
class Station {
  public:
    Station(const QString& uri, int number, const QString& run)
        : m_number(number), m_run(run), m_column(ownColumns().at(number)),
          m_random(20261209u + static_cast<quint32>(number)), m_table(&m_connection),
          m_grid(&m_table, SearchRules::queryGridColumns()) {
        m_connection.setConnectionString(uri);
        m_connection.open();
        m_table.open();
    }

    void work(int seconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000LL) {
            const int choice = static_cast<int>(m_random.bounded(10));
            if (choice < 3)
                add();
            else if (choice < 7)
                change();
            else
                search();
            // A user's pause between two steps; meanwhile the table reads its next pages.
            pause(static_cast<int>(m_random.bounded(50, 250)));
        }
    }

  private:
    static void pause(int ms) {
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    // "Gravar", pressed again while the server cannot tell whether the last one was kept.
    enum class Told { Kept, NotWritten, Undecided };
    Told store(QString* failure) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            try {
                m_table.post();
                say(QStringLiteral("SALVAR %1").arg(clock.nsecsElapsed() / 1e6, 0, 'f', 2));
                if (const QString note = m_table.takeConnectionNote(); !note.isEmpty())
                    say(QStringLiteral("NOTA %1").arg(note.simplified()));
                return Told::Kept;
            } catch (const AppError& error) {
                *failure = error.message().simplified();
                if (!stillUndecided(error))
                    return Told::NotWritten;
            }
            if (clock.elapsed() > kUndecidedPatienceMs)
                return Told::Undecided;
            pause(1000);
        }
    }

    void add() {
        const Schema::Record record = generateRecord(m_random);
        const QString mark =
            QStringLiteral("%1%2 e%3 n%4").arg(kMarkPrefix, m_run).arg(m_number).arg(++m_added);
        try {
            m_table.append();
            for (int column = 1; column < Columns::count(); ++column)
                m_table.setFieldText(column, record[column]);
            m_table.setFieldText(kMarkColumn, mark);
        } catch (const AppError& error) {
            unread(error);
            return;
        }
        QString failure;
        switch (store(&failure)) {
        case Told::Kept:
            say(QStringLiteral("INCLUIDO %1 %2").arg(m_table.fieldText(0), mark));
            return;
        case Told::NotWritten:
            say(QStringLiteral("RECUSADO_INCLUSAO %1\t%2").arg(mark, failure));
            break;
        case Told::Undecided:
            say(QStringLiteral("INDECISO_INCLUSAO %1\t%2").arg(mark, failure));
            break;
        }
        cancel();
    }

    void change() {
        if (m_table.recordCount() == 0)
            return;
        const QString value = QStringLiteral("e%1 v%2 %3").arg(m_number).arg(++m_changed).arg(m_run);
        try {
            m_table.moveTo(static_cast<int>(m_random.bounded(m_table.recordCount())));
            m_table.edit();
            m_table.setFieldText(m_column, value);
        } catch (const AppError& error) {
            unread(error);
            return;
        }
        const QString code = m_table.fieldText(0);
        QString failure;
        switch (store(&failure)) {
        case Told::Kept:
            say(QStringLiteral("ALTERADO %1 %2").arg(code, value));
            return;
        case Told::NotWritten:
            say(QStringLiteral("RECUSADO_ALTERACAO %1 %2\t%3").arg(code, value, failure));
            break;
        case Told::Undecided:
            say(QStringLiteral("INDECISO_ALTERACAO %1 %2\t%3").arg(code, value, failure));
            break;
        }
        cancel();
    }

    // The start of a name typed a key at a time, each key filtering the register.
    void search() {
        static const QStringList starts = {
            QStringLiteral("Mar"), QStringLiteral("Jos"), QStringLiteral("Ana"), QStringLiteral("Fer"),
            QStringLiteral("Rob"), QStringLiteral("Lui"), QStringLiteral("Car"), QStringLiteral("Pau")};
        const QString word = starts[static_cast<int>(m_random.bounded(starts.size()))];
        try {
            for (int typed = 1; typed <= word.size(); ++typed) {
                const double ms = timed([&] {
                    m_table.filterBy(SearchRules::wordSearchExpression(QStringLiteral("AGE_NOME LIKE "),
                                                                       word.left(typed)));
                    readFirstScreen(m_grid);
                });
                say(QStringLiteral("BUSCA %1").arg(ms, 0, 'f', 2));
            }
            // The box emptied: every record again, those the others added included.
            const double ms = timed([&] {
                m_table.setFiltered(false);
                readFirstScreen(m_grid);
            });
            say(QStringLiteral("BUSCA %1").arg(ms, 0, 'f', 2));
        } catch (const AppError& error) {
            unread(error);
        }
    }

    // A step that failed before anything was saved: the register could not be read.
    void unread(const AppError& error) {
        say(QStringLiteral("LEITURA %1").arg(error.message().simplified()));
        cancel();
    }

    void cancel() {
        try {
            if (m_table.editing())
                m_table.cancel();
        } catch (const AppError&) {
            // Cancelled all the same; the table reads the base at the next step.
        }
    }

    int m_number;
    QString m_run;
    QString m_column;
    QRandomGenerator m_random;
    Connection m_connection;
    SharedTable m_table;
    GridModel m_grid;
    int m_added = 0;
    int m_changed = 0;
};

// The stations log in as the office's staff do: a login of the staff role with a password (one
// of this run's, given to the stations in PGPASSWORD), over TCP (a Unix socket the
// administrator's text names becomes 127.0.0.1 on the same port). An administrator who is not a
// superuser cannot make the login: the stations then use the administrator's own text.
struct StationLogin {
    QString text;
    QString password;
};

bool superuser(const Database& admin) {
    return NativeQuery::integers(admin,
                                 QStringLiteral("SELECT (current_setting('is_superuser') = 'on')::int"), {})
               .value(0) != 0;
}

StationLogin stationLogin(const Database& admin, const QString& uri) {
    if (!superuser(admin))
        return {uri, {}};
    QString password;
    for (int i = 0; i < 24; ++i)
        password += QChar(u'a' + static_cast<char16_t>(QRandomGenerator::system()->bounded(26)));
    NativeQuery::exec(admin,
                      QStringLiteral("DO $$ BEGIN IF to_regrole('%1') IS NULL THEN CREATE ROLE %1 LOGIN; "
                                     "END IF; END $$")
                          .arg(kStationLogin));
    NativeQuery::Statement alter(admin, QStringLiteral("SELECT format('ALTER ROLE %I LOGIN PASSWORD %L', "
                                                       "?::text, ?::text)"));
    alter.bindAll({kStationLogin, password});
    alter.step();
    NativeQuery::exec(admin, alter.text(0));
    NativeQuery::exec(admin, QStringLiteral("GRANT %1 TO %2").arg(Schema::kStaffRole, kStationLogin));
    QUrl url(uri);
    QUrlQuery query(url);
    const QString host = query.hasQueryItem(QStringLiteral("host"))
                             ? query.queryItemValue(QStringLiteral("host"))
                             : url.host();
    if (host.isEmpty() || host.startsWith(u'/')) {
        query.removeAllQueryItems(QStringLiteral("host"));
        url.setHost(QStringLiteral("127.0.0.1"));
    }
    query.removeAllQueryItems(QStringLiteral("user"));
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setUserName({});
    url.setPassword({});
    query.addQueryItem(QStringLiteral("user"), kStationLogin);
    url.setQuery(query);
    const StationLogin login{url.toString(), password};
    try {
        Database::openServer(login.text, login.password);
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("The stations cannot log in as %1 (%2): %3")
                           .arg(kStationLogin, login.text, error.message().simplified()));
    }
    return login;
}

// The server stopped at once and started again, and a session killed, as the server's own user
// on its machine (through setpriv when the bench runs as root), with the server's pg_ctl.
class ServerControl {
  public:
    explicit ServerControl(const Database& admin) {
        NativeQuery::Statement settings(admin, QStringLiteral("SELECT current_setting('data_directory'), "
                                                              "current_setting('server_version_num')::int / "
                                                              "10000"));
        settings.step();
        m_data = settings.text(0);
        m_pgCtl = QStringLiteral("/usr/lib/postgresql/%1/bin/pg_ctl").arg(settings.integer(1));
        const QFileInfo data(m_data);
        m_owner = data.ownerId();
        m_group = data.groupId();
        if (!data.isDir() || !QFileInfo::exists(m_pgCtl))
            throw AppError(QStringLiteral("The server's data folder (%1) or its pg_ctl (%2) is not on this "
                                          "machine: the faults need the bench on the server's machine.")
                               .arg(m_data, m_pgCtl));
        if (::geteuid() != 0 && ::geteuid() != m_owner)
            throw AppError(
                QStringLiteral("The faults need root or the server's own user (uid %1).").arg(m_owner));
    }

    void restart() const {
        QStringList command;
        if (::geteuid() != m_owner)
            command << QStringLiteral("setpriv") << QStringLiteral("--reuid=%1").arg(m_owner)
                    << QStringLiteral("--regid=%1").arg(m_group) << QStringLiteral("--clear-groups")
                    << QStringLiteral("--");
        command << m_pgCtl << QStringLiteral("-D") << m_data << QStringLiteral("-m")
                << QStringLiteral("immediate") << QStringLiteral("-w") << QStringLiteral("-t")
                << QStringLiteral("120") << QStringLiteral("-l") << QStringLiteral("/dev/null")
                << QStringLiteral("restart");
        QProcess pgCtl;
        pgCtl.setProcessChannelMode(QProcess::MergedChannels);
        pgCtl.start(command.takeFirst(), command);
        pgCtl.waitForFinished(180000);
        if (pgCtl.exitCode() != 0)
            out() << "The server did not restart: " << QString::fromUtf8(pgCtl.readAll()).simplified()
                  << Qt::endl;
    }

    static void kill(qint64 process) { ::kill(static_cast<pid_t>(process), SIGKILL); }

  private:
    QString m_data;
    QString m_pgCtl;
    uint m_owner = 0;
    uint m_group = 0;
};

double percentile(QList<double> values, double fraction) {
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<qsizetype>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<qsizetype>(rank - 1, 0, values.size() - 1)];
}

void printTimes(const QString& name, const QList<double>& values) {
    out() << qSetFieldWidth(28) << Qt::left << name << qSetFieldWidth(9) << Qt::right << values.size()
          << QString::number(percentile(values, 0.50), 'f', 1)
          << QString::number(percentile(values, 0.95), 'f', 1)
          << QString::number(percentile(values, 0.99), 'f', 1)
          << QString::number(values.isEmpty() ? 0.0 : *std::max_element(values.begin(), values.end()), 'f', 1)
          << qSetFieldWidth(0) << Qt::endl;
}

// A change a station made: its record, its field and the value typed.
struct Change {
    qint64 code = 0;
    QString column;
    QString value;
};

// What the stations said, put together.
struct Told {
    QList<double> saves;
    QList<double> searches;
    QHash<QString, qint64> added;  // mark -> number
    QStringList addRefused;        // marks told not written
    QStringList addUndecided;      // marks whose fate was still unknown
    QList<Change> changed;         // acknowledged, in order
    QList<Change> changeRefused;   // told not written
    QList<Change> changeUndecided; // still unknown
    QStringList refusals;          // what they were told
    int notes = 0;                 // kept after a lost answer, and told so
    int unread = 0;                // steps that could not read the base
    int finished = 0;
};

void read(const QString& output, const QString& column, Told& told) {
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        const QString subject = rest.section(u'\t', 0, 0);
        const QString message = rest.section(u'\t', 1);
        const auto change = [&] {
            return Change{subject.section(u' ', 0, 0).toLongLong(), column, subject.section(u' ', 1)};
        };
        if (word == u"SALVAR")
            told.saves << rest.toDouble();
        else if (word == u"BUSCA")
            told.searches << rest.toDouble();
        else if (word == u"INCLUIDO")
            told.added.insert(rest.section(u' ', 1), rest.section(u' ', 0, 0).toLongLong());
        else if (word == u"ALTERADO")
            told.changed << change();
        else if (word == u"RECUSADO_INCLUSAO")
            told.addRefused << subject;
        else if (word == u"RECUSADO_ALTERACAO")
            told.changeRefused << change();
        else if (word == u"INDECISO_INCLUSAO")
            told.addUndecided << subject;
        else if (word == u"INDECISO_ALTERACAO")
            told.changeUndecided << change();
        else if (word == u"NOTA")
            ++told.notes;
        else if (word == u"LEITURA")
            ++told.unread;
        else if (word == u"FIM")
            ++told.finished;
        if (word.startsWith(u"RECUSADO") || word.startsWith(u"INDECISO") || word == u"LEITURA")
            told.refusals << (message.isEmpty() ? rest : message);
    }
}

// What the base holds of the run: the records added by their marks, and the history's events
// since the run began, additions by record and changes by record, field and value.
struct Held {
    QHash<QString, qint64> present;   // mark -> records
    QHash<qint64, int> addedEvents;   // number -> events
    QHash<QString, int> changeEvents; // "code field value" -> events
    int events = 0;
};

QString changeKey(qint64 code, const QString& column, const QString& value) {
    return QStringLiteral("%1 %2 %3").arg(code).arg(column, value);
}

Held held(const Database& admin, const QString& run, qint64 historyStart) {
    Held base;
    NativeQuery::Statement marks(
        admin, QStringLiteral("SELECT %1, count(*) FROM clientes WHERE %1 LIKE ? GROUP BY 1")
                   .arg(Columns::quoted(kMarkColumn)));
    marks.bind(1, kMarkPrefix + run + QStringLiteral(" %"));
    while (marks.step())
        base.present.insert(marks.text(0), marks.integer(1));
    NativeQuery::Statement events(
        admin,
        QStringLiteral("SELECT coalesce(\"Código\", 0), acao, coalesce(depois, '') FROM %1 WHERE id > ?")
            .arg(History::kTable));
    events.bindInteger(1, historyStart);
    while (events.step()) {
        ++base.events;
        const QJsonObject after = QJsonDocument::fromJson(events.text(2).toUtf8()).object();
        if (events.text(1) == History::actionName(History::Action::Added)) {
            ++base.addedEvents[events.integer(0)];
        } else if (events.text(1) == History::actionName(History::Action::Changed)) {
            for (auto field = after.begin(); field != after.end(); ++field)
                ++base.changeEvents[changeKey(events.integer(0), field.key(), field.value().toString())];
        }
    }
    return base;
}

} // namespace

int runStation(const QString& uri, int station, int seconds, const QString& run) {
    Station(uri, station, run).work(seconds);
    say(QStringLiteral("FIM"));
    return 0;
}

int runStations(const QString& uri, int stations, int seconds, int records, const Faults& faults) {
    if (stations < 1 || stations > ownColumns().size())
        throw AppError(QStringLiteral("From 1 to %1 stations.").arg(ownColumns().size()));
    const Database admin = Database::openServer(uri);
    Schema::prepareServer(admin);
    const auto count = [&admin](const QString& sql) {
        return NativeQuery::integers(admin, sql, {}).value(0);
    };
    if (count(QStringLiteral("SELECT count(*) FROM clientes")) == 0 && records > 0) {
        out() << "Generating " << records << " records on the server ..." << Qt::endl;
        fillServer(admin, records);
    }
    std::optional<ServerControl> control;
    if (faults.restartAt >= 0 || faults.killAt >= 0)
        control.emplace(admin);
    const qint64 atStart = count(QStringLiteral("SELECT count(*) FROM clientes"));
    const qint64 historyStart =
        count(QStringLiteral("SELECT coalesce(max(id), 0) FROM %1").arg(History::kTable));
    const StationLogin login = stationLogin(admin, uri);
    // The records of this run are told from those of earlier runs on the same base.
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);

    QList<QProcess*> running;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!login.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), login.password);
    for (int station = 0; station < stations; ++station) {
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setProcessEnvironment(environment);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--estacao"), QString::number(station), QStringLiteral("--servidor"),
                        login.text, QStringLiteral("--segundos"), QString::number(seconds),
                        QStringLiteral("--rodada"), run});
        running << process;
    }
    // The stations' output read as it comes; the faults at their time.
    QElapsedTimer clock;
    clock.start();
    bool restarted = faults.restartAt < 0;
    bool killed = faults.killAt < 0;
    const auto working = [&] {
        return std::any_of(running.cbegin(), running.cend(),
                           [](const QProcess* process) { return process->state() != QProcess::NotRunning; });
    };
    while (working() && clock.elapsed() < (seconds + 300) * 1000LL) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (QProcess* process : running)
            process->waitForReadyRead(0);
        if (!restarted && clock.elapsed() >= faults.restartAt * 1000LL) {
            restarted = true;
            out() << "Stopping the server at once and starting it again, " << clock.elapsed() / 1000
                  << " s in" << Qt::endl;
            const double ms = timed([&] { control->restart(); });
            out() << "  the server answered again " << QString::number(ms / 1000.0, 'f', 1) << " s later"
                  << Qt::endl;
        }
        if (!killed && clock.elapsed() >= faults.killAt * 1000LL) {
            killed = true;
            const qint64 process =
                NativeQuery::integers(
                    admin,
                    QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = ? ORDER BY "
                                   "random() LIMIT 1"),
                    {login.password.isEmpty() ? QString() : kStationLogin})
                    .value(0);
            out() << "Killing the server's process " << process << " of a station (kill -9), "
                  << clock.elapsed() / 1000 << " s in" << Qt::endl;
            if (process > 0)
                ServerControl::kill(process);
        }
        QThread::msleep(20);
    }
    Told told;
    const QStringList columns = ownColumns();
    for (int station = 0; station < stations; ++station) {
        QProcess* process = running[station];
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
        read(QString::fromUtf8(process->readAllStandardOutput()), columns[station], told);
        delete process;
    }

    const Held base = held(admin, run, historyStart);
    // Additions: every one acknowledged present once; none told "not written" present.
    int missing = 0;
    int twice = 0;
    int historyMismatches = 0;
    for (auto mark = told.added.cbegin(); mark != told.added.cend(); ++mark) {
        missing += base.present.value(mark.key()) == 0 ? 1 : 0;
        twice += base.present.value(mark.key()) > 1 ? 1 : 0;
        historyMismatches += base.addedEvents.value(mark.value()) == 1 ? 0 : 1;
    }
    // An addition refused has no record, and so no event: its transaction wrote both or none.
    int refusedPresent = 0;
    for (const QString& mark : told.addRefused)
        refusedPresent += base.present.value(mark) > 0 ? 1 : 0;
    int undecidedPresent = 0;
    for (const QString& mark : told.addUndecided)
        undecidedPresent += base.present.value(mark) > 0 ? 1 : 0;
    int untold = 0;
    for (auto mark = base.present.cbegin(); mark != base.present.cend(); ++mark)
        untold += told.added.contains(mark.key()) || told.addRefused.contains(mark.key()) ||
                          told.addUndecided.contains(mark.key())
                      ? 0
                      : 1;
    // Changes: every one acknowledged in the history once; none told "not written" there.
    int changesAbsent = 0;
    int changesTwice = 0;
    for (const Change& change : told.changed) {
        const int events = base.changeEvents.value(changeKey(change.code, change.column, change.value));
        changesAbsent += events == 0 ? 1 : 0;
        changesTwice += events > 1 ? 1 : 0;
    }
    for (const Change& change : told.changeRefused)
        refusedPresent +=
            base.changeEvents.contains(changeKey(change.code, change.column, change.value)) ? 1 : 0;
    for (const Change& change : told.changeUndecided)
        undecidedPresent +=
            base.changeEvents.contains(changeKey(change.code, change.column, change.value)) ? 1 : 0;
    int changeEvents = 0;
    for (auto event = base.changeEvents.cbegin(); event != base.changeEvents.cend(); ++event)
        changeEvents += event.key().contains(u' ' + run) ? event.value() : 0;
    // Every field a station changed holds the last value the server acknowledged for it.
    QHash<QString, QHash<qint64, QString>> last; // column -> number -> value
    for (const Change& change : told.changed)
        last[change.column].insert(change.code, change.value);
    int lost = 0;
    int fields = 0;
    for (auto column = last.cbegin(); column != last.cend(); ++column) {
        NativeQuery::Statement value(
            admin, QStringLiteral("SELECT coalesce(%1, '') FROM clientes WHERE \"Código\" = ?")
                       .arg(Columns::quoted(column.key())));
        for (auto field = column.value().cbegin(); field != column.value().cend(); ++field) {
            value.bindInteger(1, field.key());
            lost += value.step() && value.text(0) == field.value() ? 0 : 1;
            value.reset();
            ++fields;
        }
    }
    int addedEvents = 0;
    for (const qint64 code : std::as_const(told.added))
        addedEvents += base.addedEvents.value(code);

    out() << Qt::endl
          << "Velmora: " << stations << " stations for " << seconds << " s on one server base (" << atStart
          << " records at the start), " << told.finished << " finished";
    if (faults.restartAt >= 0)
        out() << "; the server stopped at once and started " << faults.restartAt << " s in";
    if (faults.killAt >= 0)
        out() << "; a station's session killed (kill -9) " << faults.killAt << " s in";
    out() << Qt::endl;
    out() << qSetFieldWidth(28) << Qt::left << "ms" << qSetFieldWidth(9) << Qt::right << "count"
          << "p50"
          << "p95"
          << "p99"
          << "max" << qSetFieldWidth(0) << Qt::endl;
    printTimes(QStringLiteral("save (add or change)"), told.saves);
    printTimes(QStringLiteral("search keystroke"), told.searches);
    const int toldWrongly = refusedPresent + missing + changesAbsent;
    out() << "additions acknowledged " << told.added.size() << ": present " << told.added.size() - missing
          << ", missing " << missing << ", stored twice " << twice << Qt::endl
          << "changes acknowledged " << told.changed.size() << ": in the history "
          << told.changed.size() - changesAbsent << ", missing " << changesAbsent << ", written twice "
          << changesTwice << "; lost updates " << lost << " on " << fields << " fields" << Qt::endl
          << "told \"not written\": " << told.addRefused.size() + told.changeRefused.size()
          << ", present all the same " << refusedPresent << Qt::endl
          << "told \"kept\" but absent: " << missing + changesAbsent << Qt::endl
          << "not known yet when the station gave up: "
          << told.addUndecided.size() + told.changeUndecided.size() << " (present " << undecidedPresent << ")"
          << Qt::endl
          << "records present that no station was told of: " << untold << Qt::endl
          << "history: " << addedEvents << " additions for " << told.added.size() << " acknowledged, "
          << changeEvents << " changes for " << told.changed.size() << " acknowledged, " << historyMismatches
          << " additions whose events do not match what was told" << Qt::endl
          << "kept after a lost answer, and told so: " << told.notes
          << "; steps that could not read the base: " << told.unread << Qt::endl
          << "told wrongly: " << toldWrongly << Qt::endl;
    QHash<QString, int> kinds;
    for (const QString& refusal : told.refusals)
        ++kinds[refusal.section(QStringLiteral("Detalhe:"), 0, 0).trimmed()];
    for (auto kind = kinds.cbegin(); kind != kinds.cend(); ++kind)
        out() << "  " << kind.value() << " × " << kind.key() << Qt::endl;
    return missing == 0 && twice == 0 && untold == 0 && lost == 0 && toldWrongly == 0 && changesTwice == 0 &&
                   historyMismatches == 0 && told.finished == stations
               ? 0
               : 1;
}

} // namespace Bench
