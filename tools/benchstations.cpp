// Ten stations on one server base: processes of the program's own classes adding, changing
// and searching at once, then the base checked against what the server acknowledged to each.

#include "benchstations.h"

#include "benchrecords.h"
#include "benchserver.h"
#include "benchsteps.h"
#include "common/apperror.h"
#include "data/columns.h"
#include "data/connection.h"
#include "data/gridmodel.h"
#include "data/schema.h"
#include "data/sharedtable.h"
#include "register/searchrules.h"
#include "storage/nativequery.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>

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

// One station at work: a user who adds a record now and then, changes its own field of a record
// of the visible set, and searches by typing the start of a name, a key at a time.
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
            QElapsedTimer pause;
            pause.start();
            const int ms = static_cast<int>(m_random.bounded(50, 250));
            while (pause.elapsed() < ms) {
                QCoreApplication::processEvents();
                QThread::msleep(5);
            }
        }
    }

  private:
    void add() {
        const Schema::Record record = generateRecord(m_random);
        const QString mark =
            QStringLiteral("%1%2 e%3 n%4").arg(kMarkPrefix, m_run).arg(m_number).arg(++m_added);
        try {
            m_table.append();
            for (int column = 1; column < Columns::count(); ++column)
                m_table.setFieldText(column, record[column]);
            m_table.setFieldText(kMarkColumn, mark);
            saved(timed([&] { m_table.post(); }));
            say(QStringLiteral("INCLUIDO %1 %2").arg(m_table.fieldText(0), mark));
        } catch (const AppError& error) {
            refused(error);
        }
    }

    void change() {
        if (m_table.recordCount() == 0)
            return;
        try {
            m_table.moveTo(static_cast<int>(m_random.bounded(m_table.recordCount())));
            m_table.edit();
            const QString value = QStringLiteral("e%1 v%2").arg(m_number).arg(++m_changed);
            m_table.setFieldText(m_column, value);
            saved(timed([&] { m_table.post(); }));
            say(QStringLiteral("ALTERADO %1 %2").arg(m_table.fieldText(0), value));
        } catch (const AppError& error) {
            refused(error);
        }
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
            refused(error);
        }
    }

    void saved(double ms) { say(QStringLiteral("SALVAR %1").arg(ms, 0, 'f', 2)); }

    void refused(const AppError& error) {
        say(QStringLiteral("RECUSADO %1").arg(error.message().simplified()));
        if (m_table.editing())
            m_table.cancel();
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

// The stations connect as a member of the staff, made when the administrator may; otherwise as
// the administrator's text says.
QString stationText(const Database& admin, const QString& uri) {
    if (NativeQuery::integers(admin, QStringLiteral("SELECT (current_setting('is_superuser') = 'on')::int"),
                              {})
            .value(0) == 0)
        return uri;
    NativeQuery::exec(admin,
                      QStringLiteral("DO $$ BEGIN IF to_regrole('%1') IS NULL THEN CREATE ROLE %1 LOGIN; "
                                     "END IF; END $$")
                          .arg(kStationLogin));
    NativeQuery::exec(admin, QStringLiteral("GRANT %1 TO %2").arg(Schema::kStaffRole, kStationLogin));
    QUrl url(uri);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("user"));
    url.setUserName({});
    query.addQueryItem(QStringLiteral("user"), kStationLogin);
    url.setQuery(query);
    const QString staff = url.toString();
    try {
        Database::openServer(staff);
        return staff;
    } catch (const AppError& error) {
        out() << "The stations connect as the administrator: " << kStationLogin << " cannot ("
              << error.message().simplified() << ")" << Qt::endl;
        return uri;
    }
}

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

// What the stations said, put together.
struct Told {
    QList<double> saves;
    QList<double> searches;
    QHash<QString, qint64> added;                // mark -> number
    QHash<QString, QHash<qint64, QString>> last; // column -> number -> last value acknowledged
    QStringList refusals;
    int changes = 0;
    int finished = 0;
};

void read(const QString& output, const QString& column, Told& told) {
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (word == u"SALVAR")
            told.saves << rest.toDouble();
        else if (word == u"BUSCA")
            told.searches << rest.toDouble();
        else if (word == u"INCLUIDO")
            told.added.insert(rest.section(u' ', 1), rest.section(u' ', 0, 0).toLongLong());
        else if (word == u"ALTERADO") {
            told.last[column].insert(rest.section(u' ', 0, 0).toLongLong(), rest.section(u' ', 1));
            ++told.changes;
        } else if (word == u"RECUSADO")
            told.refusals << rest;
        else if (word == u"FIM")
            ++told.finished;
    }
}

} // namespace

int runStation(const QString& uri, int station, int seconds, const QString& run) {
    Station(uri, station, run).work(seconds);
    say(QStringLiteral("FIM"));
    return 0;
}

int runStations(const QString& uri, int stations, int seconds, int records) {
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
    const qint64 atStart = count(QStringLiteral("SELECT count(*) FROM clientes"));
    const QString text = stationText(admin, uri);
    // The records of this run are told from those of earlier runs on the same base.
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);

    QList<QProcess*> running;
    for (int station = 0; station < stations; ++station) {
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--estacao"), QString::number(station), QStringLiteral("--servidor"),
                        text, QStringLiteral("--segundos"), QString::number(seconds),
                        QStringLiteral("--rodada"), run});
        running << process;
    }
    Told told;
    const QStringList columns = ownColumns();
    for (int station = 0; station < stations; ++station) {
        QProcess* process = running[station];
        process->waitForFinished((seconds + 300) * 1000);
        read(QString::fromUtf8(process->readAllStandardOutput()), columns[station], told);
        delete process;
    }

    // Every record acknowledged is in the base, once; none is there that was not acknowledged.
    QHash<QString, qint64> present;
    NativeQuery::Statement marks(
        admin, QStringLiteral("SELECT %1, count(*) FROM clientes WHERE %1 LIKE ? GROUP BY 1")
                   .arg(Columns::quoted(kMarkColumn)));
    marks.bind(1, kMarkPrefix + run + QStringLiteral(" %"));
    while (marks.step())
        present.insert(marks.text(0), marks.integer(1));
    int missing = 0;
    int twice = 0;
    for (auto mark = told.added.cbegin(); mark != told.added.cend(); ++mark) {
        missing += present.value(mark.key()) == 0 ? 1 : 0;
        twice += present.value(mark.key()) > 1 ? 1 : 0;
    }
    int unacknowledged = 0;
    for (auto mark = present.cbegin(); mark != present.cend(); ++mark)
        unacknowledged += told.added.contains(mark.key()) ? 0 : 1;
    // Every field a station changed holds the last value the server acknowledged to it.
    int lost = 0;
    int fields = 0;
    for (auto column = told.last.cbegin(); column != told.last.cend(); ++column) {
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

    out() << Qt::endl
          << "Velmora: " << stations << " stations for " << seconds << " s on one server base (" << atStart
          << " records at the start), " << told.finished << " finished" << Qt::endl;
    out() << qSetFieldWidth(28) << Qt::left << "ms" << qSetFieldWidth(9) << Qt::right << "count"
          << "p50"
          << "p95"
          << "p99"
          << "max" << qSetFieldWidth(0) << Qt::endl;
    printTimes(QStringLiteral("save (add or change)"), told.saves);
    printTimes(QStringLiteral("search keystroke"), told.searches);
    out() << "records acknowledged " << told.added.size() << ", present " << present.size() - unacknowledged
          << " (missing " << missing << ", stored twice " << twice << ", present but not acknowledged "
          << unacknowledged << ")" << Qt::endl
          << "changes acknowledged " << told.changes << " on " << fields << " fields, lost updates " << lost
          << Qt::endl
          << "refused " << told.refusals.size() << Qt::endl;
    for (const QString& refusal : told.refusals.mid(0, 10))
        out() << "  " << refusal << Qt::endl;
    return missing == 0 && twice == 0 && unacknowledged == 0 && lost == 0 && told.finished == stations ? 0
                                                                                                       : 1;
}

} // namespace Bench
