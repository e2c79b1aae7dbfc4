#include "movementstore.h"

#include "common/apperror.h"
#include "courtalias.h"
#include "data/columns.h"
#include "data/historywriter.h"
#include "data/recordreader.h"
#include "data/recordwriter.h"
#include "movementtables.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <numeric>

namespace MovementStore {

namespace {

const QString& movements() {
    return MovementTables::kMovements;
}
const QString& cases() {
    return MovementTables::kCases;
}

QString column(const char* name) {
    return Columns::quoted(QString::fromLatin1(name));
}

QString code() {
    return Columns::quoted(Columns::kCodigo);
}

QString timestamp(const QDateTime& when) {
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
}

QDateTime timeOf(const QString& text) {
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate);
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The hit that says what the case is: its first instance's, or else the one DataJud updated
// last.
const CaseHit* mainHit(const QList<CaseHit>& hits) {
    for (const QString& instance : {QStringLiteral("G1"), QStringLiteral("JE")})
        for (const CaseHit& hit : hits)
            if (hit.instance == instance)
                return &hit;
    const CaseHit* latest = nullptr;
    for (const CaseHit& hit : hits)
        if (!latest || hit.updatedAt > latest->updatedAt)
            latest = &hit;
    return latest;
}

// Whether DataJud has described the record's case before: until it does, what it sends is the
// case's past (a case DataJud did not hold yet comes with its whole history).
bool describedBefore(const Database& db, qint64 record) {
    return !NativeQuery::integers(
                db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND resultados > 0").arg(cases(), code()),
                {record})
                .isEmpty();
}

// What an answer set aside as the case keeps it: how many, then a line each; nothing when none.
QVariant setAsideText(const CaseAnswer& answer) {
    if (answer.setAsideTotal == 0)
        return {};
    return QString::number(answer.setAsideTotal) + u'\n' + answer.setAside.join(u'\n');
}

void storeCase(const Database& db, qint64 record, const CaseAnswer& answer, const QDateTime& now) {
    const CaseHit* main = mainHit(answer.hits);
    QStringList instances;
    QDateTime updated;
    for (const CaseHit& hit : answer.hits) {
        if (!hit.instance.isEmpty() && !instances.contains(hit.instance))
            instances << hit.instance;
        if (hit.updatedAt.isValid() && (!updated.isValid() || hit.updatedAt > updated))
            updated = hit.updatedAt;
    }
    NativeQuery::Statement upsert(
        db, QStringLiteral(
                "INSERT INTO %1 (%2, processo, perguntado_em, respondido_em, resultados, classe, "
                "assuntos, orgao, instancias, atualizado_em, falha, postos_de_lado) VALUES (?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, NULL, ?) ON CONFLICT (%2) DO UPDATE SET processo = excluded.processo, "
                "postos_de_lado = excluded.postos_de_lado, perguntado_em = "
                "excluded.perguntado_em, respondido_em = excluded.respondido_em, resultados = "
                "excluded.resultados, classe = coalesce(excluded.classe, %1.classe), assuntos = "
                "coalesce(excluded.assuntos, %1.assuntos), orgao = coalesce(excluded.orgao, %1.orgao), "
                "instancias = coalesce(excluded.instancias, %1.instancias), atualizado_em = "
                "coalesce(excluded.atualizado_em, %1.atualizado_em), falha = NULL")
                .arg(cases(), code()));
    upsert.bindAll(
        {record, answer.digits, timestamp(now), timestamp(now), int(answer.hits.size()),
         main ? textOrNull(main->className) : QVariant(),
         main ? textOrNull(main->subjects.join(u'\n')) : QVariant(),
         main ? textOrNull(main->division) : QVariant(), textOrNull(instances.join(QStringLiteral(", "))),
         updated.isValid() ? QVariant(Movement::storedTime(updated)) : QVariant(), setAsideText(answer)});
    upsert.step();
}

Listed listedOf(const NativeQuery::Statement& row, int first = 0) {
    Listed listed;
    listed.id = row.integer(first);
    listed.record = row.integer(first + 1);
    listed.when = QDateTime::fromString(row.text(first + 2), Qt::ISODate);
    listed.code = row.integer(first + 3);
    listed.name = row.text(first + 4);
    listed.complements = row.text(first + 5);
    listed.division = row.text(first + 6);
    listed.instance = row.text(first + 7);
    listed.court = row.text(first + 8);
    listed.seen = !row.bytesView(first + 9).isNull();
    listed.deadline = row.integer(first + 10);
    listed.hint = Movement::hintOf(listed.code, listed.name, listed.complements.split(QStringLiteral("; ")));
    return listed;
}

QString listedColumns(const QString& prefix = {}) {
    return QStringLiteral("%1id, %1%2, %1data_hora, coalesce(%1codigo, 0), coalesce(%1nome, ''), "
                          "coalesce(%1complementos, ''), coalesce(%1orgao, ''), coalesce(%1grau, ''), "
                          "coalesce(%1tribunal, ''), %1lido_em, coalesce(%1prazo, 0)")
        .arg(prefix, code());
}

// A movement as the history names it: its time in Brasília, as a server's trigger writes it too.
QString seenLine(const Listed& movement) {
    return Movement::shownTime(movement.when) + u' ' + movement.shownName();
}

} // namespace

int Plan::records() const {
    int count = 0;
    for (const QList<qint64>& records : recordsOf)
        count += int(records.size());
    return count;
}

Plan plan(const Database& db, const QList<qint64>& only) {
    Plan plan;
    QString sql = QStringLiteral("SELECT %1, coalesce(%2, '') FROM clientes").arg(code(), column("AGE_PROC"));
    QVariantList values;
    if (!only.isEmpty()) {
        QStringList marks;
        for (const qint64 record : only) {
            marks << QStringLiteral("?");
            values << record;
        }
        sql += QStringLiteral(" WHERE %1 IN (%2)").arg(code(), marks.join(u','));
    }
    sql += QStringLiteral(" ORDER BY 1");
    NativeQuery::Statement rows(db, sql);
    rows.bindAll(values);
    while (rows.step()) {
        const qint64 record = rows.integer(0);
        const CourtAlias::Found found = CourtAlias::of(rows.text(1));
        if (!found.askable()) {
            plan.skipped.append({record, found.problem});
            continue;
        }
        auto& records = plan.recordsOf[found.digits];
        if (records.isEmpty())
            plan.queries.append({found.digits, found.aliases});
        records.append(record);
    }
    return plan;
}

Stored storeAnswer(const Database& db, const QList<qint64>& records, const CaseAnswer& answer,
                   const QDateTime& now) {
    return WriteTransaction::run(db, [&] {
        NativeQuery::Statement insert(
            db, QStringLiteral(
                    "INSERT INTO %1 (%2, processo, tribunal, grau, codigo, nome, complementos, "
                    "data_hora, orgao, chave, recebido_em, lido_em) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?, ?) ON CONFLICT DO NOTHING")
                    .arg(movements(), code()));
        Stored stored;
        const QString received = timestamp(now);
        for (const qint64 record : records) {
            // The movements of a case asked for the first time are its past, not news.
            const bool first = !describedBefore(db, record);
            for (const CaseHit& hit : answer.hits) {
                for (const Movement& movement : hit.movements) {
                    insert.bindAll({record, answer.digits, textOrNull(movement.court),
                                    textOrNull(movement.instance),
                                    movement.code > 0 ? QVariant(movement.code) : QVariant(),
                                    textOrNull(movement.name), textOrNull(movement.complementsText()),
                                    Movement::storedTime(movement.when), textOrNull(movement.division),
                                    movement.key(), received, first ? QVariant(received) : QVariant()});
                    insert.step();
                    if (insert.changes() > 0)
                        ++(first ? stored.earlier : stored.added);
                    insert.reset();
                }
            }
            storeCase(db, record, answer, now);
        }
        stored.setAside = answer.setAsideTotal;
        return stored;
    });
}

void storeFailure(const Database& db, const QList<qint64>& records, const QString& failure,
                  const QDateTime& now) {
    WriteTransaction::run(db, [&] {
        NativeQuery::Statement upsert(
            db, QStringLiteral(
                    "INSERT INTO %1 (%2, processo, perguntado_em, falha) VALUES (?, ?, ?, ?) ON CONFLICT "
                    "(%2) DO UPDATE SET perguntado_em = excluded.perguntado_em, falha = excluded.falha")
                    .arg(cases(), code()));
        for (const qint64 record : records) {
            upsert.bindAll({record, QString(), timestamp(now), failure.left(4000)});
            upsert.step();
            upsert.reset();
        }
        return 0;
    });
}

QString Listed::shownName() const {
    return name.isEmpty() ? QStringLiteral("Movimento %1").arg(code) : name;
}

QList<Listed> ofRecord(const Database& db, qint64 record) {
    NativeQuery::Statement rows(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY data_hora DESC, id DESC")
                .arg(listedColumns(), movements(), code()));
    rows.bindInteger(1, record);
    QList<Listed> listed;
    while (rows.step())
        listed.append(listedOf(rows));
    return listed;
}

std::optional<Listed> movement(const Database& db, qint64 id) {
    NativeQuery::Statement row(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(listedColumns(), movements()));
    row.bindInteger(1, id);
    if (!row.step())
        return std::nullopt;
    return listedOf(row);
}

std::optional<CaseSummary> summaryOf(const Database& db, qint64 record) {
    NativeQuery::Statement row(
        db, QStringLiteral(
                "SELECT processo, coalesce(perguntado_em, ''), coalesce(respondido_em, ''), "
                "coalesce(resultados, 0), coalesce(classe, ''), coalesce(assuntos, ''), coalesce(orgao, ''), "
                "coalesce(instancias, ''), coalesce(atualizado_em, ''), coalesce(falha, ''), "
                "coalesce(postos_de_lado, '') FROM %1 "
                "WHERE %2 = ?")
                .arg(cases(), code()));
    row.bindInteger(1, record);
    if (!row.step())
        return std::nullopt;
    CaseSummary summary;
    summary.digits = row.text(0);
    summary.askedAt = timeOf(row.text(1));
    summary.answeredAt = timeOf(row.text(2));
    summary.hits = int(row.integer(3));
    summary.className = row.text(4);
    summary.subjects = row.text(5).split(u'\n', Qt::SkipEmptyParts);
    summary.division = row.text(6);
    summary.instances = row.text(7).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    summary.updatedAt = timeOf(row.text(8));
    summary.failure = row.text(9);
    QStringList setAside = row.text(10).split(u'\n', Qt::SkipEmptyParts);
    if (!setAside.isEmpty())
        summary.setAsideTotal = setAside.takeFirst().toInt();
    summary.setAside = setAside;
    return summary;
}

QList<Unseen> unseen(const Database& db, const LawyerNames::Choice& choice, int most, int* more) {
    NativeQuery::Statement rows(
        db, QStringLiteral(
                "SELECT %1, coalesce(c.%2, ''), coalesce(c.%3, ''), coalesce(c.%4, '') FROM %5 a JOIN "
                "clientes c ON c.%6 = a.%6 WHERE a.lido_em IS NULL ORDER BY a.data_hora DESC, a.id DESC")
                .arg(listedColumns(QStringLiteral("a.")), column("AGE_NOME"), column("AGE_PROC"),
                     column("AGE_ADV"), movements(), code()));
    QList<Unseen> listed;
    int left = 0;
    while (rows.step()) {
        const QString lawyers = rows.text(13);
        if (!choice.accepts(lawyers))
            continue;
        if (listed.size() >= most) {
            ++left;
            continue;
        }
        listed.append({listedOf(rows), rows.text(11), rows.text(12), lawyers});
    }
    if (more)
        *more = left;
    return listed;
}

int unseenCount(const Database& db) {
    return int(
        NativeQuery::integers(db,
                              QStringLiteral("SELECT count(*) FROM %1 a JOIN clientes c ON c.%2 = a.%2 WHERE "
                                             "a.lido_em IS NULL")
                                  .arg(movements(), code()),
                              {})
            .value(0));
}

int markSeen(const Database& db, const QList<qint64>& ids, const QDateTime& now) {
    if (ids.isEmpty())
        return 0;
    // One statement per block, so that a server's trigger writes one event per record of it, as
    // the program does on a base file.
    constexpr qsizetype kBlock = 500;
    QList<qint64> unique(ids.cbegin(), ids.cend());
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    return WriteTransaction::run(db, [&] {
        const QString user = History::userName(db);
        int marked = 0;
        for (qsizetype first = 0; first < unique.size(); first += kBlock) {
            const QList<qint64> block = unique.mid(first, kBlock);
            NativeQuery::Statement mark(
                db,
                QStringLiteral("UPDATE %1 SET lido_em = ?, lido_por = ? WHERE id IN (%2) AND lido_em IS NULL "
                               "RETURNING %3")
                    .arg(movements(), QStringList(block.size(), QStringLiteral("?")).join(u','),
                         listedColumns()));
            QVariantList values{timestamp(now), user};
            for (const qint64 id : block)
                values << id;
            mark.bindAll(values);
            QMap<qint64, QStringList> linesOf;
            while (mark.step()) {
                const Listed listed = listedOf(mark);
                linesOf[listed.record] << seenLine(listed);
                ++marked;
            }
            for (auto record = linesOf.begin(); record != linesOf.end(); ++record) {
                QStringList lines = record.value();
                lines.sort();
                History::partEvent(db, record.key(), MovementTables::kSeenEvent, {},
                                   {{QStringLiteral("andamentos"), QString::number(lines.size())},
                                    {QStringLiteral("lidos"), lines.join(u'\n')}},
                                   now);
            }
        }
        return marked;
    });
}

Completion recordFields(const Database& db, qint64 record) {
    NativeQuery::Statement row(
        db, QStringLiteral("SELECT coalesce(%1, ''), coalesce(%2, ''), coalesce(%3, '') FROM "
                           "clientes WHERE %4 = ?")
                .arg(column("AGE_NOME"), column("AGE_VARA"), column("AGE_ACAO"), code()));
    row.bindInteger(1, record);
    if (!row.step())
        return {};
    return {row.text(0), row.text(1), row.text(2), true};
}

bool completeRecord(const Database& db, qint64 record, const Completion& expected, const QString& division,
                    const QString& action) {
    QList<int> everyColumn(Columns::count());
    std::iota(everyColumn.begin(), everyColumn.end(), 0);
    RecordWriter writer(db);
    const StoredRows rows = readRecords(db, {&record, 1}, everyColumn);
    if (!rows.present(0))
        return false;
    const int divisionColumn = Columns::indexOf(QStringLiteral("AGE_VARA"));
    const int actionColumn = Columns::indexOf(QStringLiteral("AGE_ACAO"));
    // The record as the user was shown it: the write goes through only while the base still
    // holds those fields.
    Schema::Record original = rows.texts(0);
    original[divisionColumn] = expected.division;
    original[actionColumn] = expected.action;
    Schema::Record changed = original;
    changed[divisionColumn] = division;
    changed[actionColumn] = action;
    const RecordWriter::Outcome outcome = writer.update(original, changed);
    writer.commit();
    return outcome == RecordWriter::Outcome::Written || outcome == RecordWriter::Outcome::Unchanged;
}

void deadlineLaunched(const Database& db, qint64 id, qint64 deadlineId) {
    NativeQuery::Statement update(db,
                                  QStringLiteral("UPDATE %1 SET prazo = ? WHERE id = ?").arg(movements()));
    update.bindAll({deadlineId, id});
    update.step();
}

QDate lastDayChecked(const Database& db) {
    NativeQuery::Statement row(db,
                               QStringLiteral("SELECT coalesce(max(dia), '') FROM %1 WHERE fim IS NOT NULL")
                                   .arg(MovementTables::kDays));
    row.step();
    return QDate::fromString(row.text(0), Qt::ISODate);
}

void dayChecked(const Database& db, QDate day, const QDateTime& began, const QDateTime& ended) {
    NativeQuery::Statement upsert(
        db,
        QStringLiteral("INSERT INTO %1 (dia, estacao, inicio, fim) VALUES (?, ?, ?, ?) ON CONFLICT (dia) DO "
                       "UPDATE SET estacao = excluded.estacao, inicio = excluded.inicio, fim = excluded.fim")
            .arg(MovementTables::kDays));
    upsert.bindAll({day.toString(Qt::ISODate), History::stationName(), timestamp(began), timestamp(ended)});
    upsert.step();
}

} // namespace MovementStore
