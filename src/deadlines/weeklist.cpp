#include "weeklist.h"

#include "courts/courtlist.h"
#include "data/columns.h"
#include "deadlinetables.h"
#include "history/historyreader.h"
#include "storage/nativequery.h"

#include <QHash>
#include <QMap>

namespace {

// Days with service a week holds.
constexpr int kWeekServiceDays = 7;
// Deadlines read at once when a list is printed or a grid's block is read.
constexpr qsizetype kReadAtOnce = 256;

QDate afterServiceDays(const CourtCalendar& calendar, QDate today, int days) {
    QDate day = today;
    for (int found = 0; found < days;) {
        day = day.addDays(1);
        if (calendar.hasService(day))
            ++found;
    }
    return day;
}

QString shortDate(QDate date) {
    return date.toString(u"dd/MM/yyyy");
}

} // namespace

QString WeekList::periodText(Period period) {
    switch (period) {
    case Period::Today:
        return QStringLiteral("Hoje");
    case Period::Week:
        return QStringLiteral("Próximos 7 dias úteis");
    case Period::Month:
        return QStringLiteral("Este mês");
    case Period::Range:
        return QStringLiteral("Período");
    }
    return {};
}

QList<WeekList::Period> WeekList::periods() {
    return {Period::Today, Period::Week, Period::Month, Period::Range};
}

WeekList::Bounds WeekList::bounds(Period period, QDate today, const CourtCalendars& calendars, QDate from,
                                  QDate to) {
    switch (period) {
    case Period::Today:
        return {{}, today};
    case Period::Week: {
        QDate last = today;
        for (const CourtList::Court& court : CourtList::all()) {
            last =
                std::max(last, afterServiceDays(calendars.calendar(court.acronym), today, kWeekServiceDays));
            for (const QString& comarca : calendars.comarcas(court.acronym))
                last = std::max(last, afterServiceDays(calendars.calendar(court.acronym, comarca), today,
                                                       kWeekServiceDays));
        }
        return {{}, last};
    }
    case Period::Month:
        return {{}, QDate(today.year(), today.month(), today.daysInMonth())};
    case Period::Range:
        return {from, to};
    }
    return {{}, today};
}

QString WeekList::boundsText(const Bounds& bounds, QDate today) {
    if (!bounds.first.isValid())
        return bounds.last == today
                   ? QStringLiteral("vencidos e com vencimento hoje, %1").arg(shortDate(today))
                   : QStringLiteral("vencidos e com vencimento de %1 a %2")
                         .arg(shortDate(today), shortDate(bounds.last));
    return QStringLiteral("vencimento de %1 a %2").arg(shortDate(bounds.first), shortDate(bounds.last));
}

WeekList::State WeekList::stateOf(QDate due, QDate warning, QDate today) {
    if (due < today)
        return State::Overdue;
    if (due == today)
        return State::Today;
    if (warning.isValid() && warning <= today)
        return State::Near;
    return State::Later;
}

QString WeekList::stateText(State state) {
    switch (state) {
    case State::Overdue:
        return QStringLiteral("Vencido");
    case State::Today:
        return QStringLiteral("Vence hoje");
    case State::Near:
        return QStringLiteral("A vencer");
    case State::Later:
        break;
    }
    return {};
}

QStringList WeekList::cells(const Row& row, QDate today) {
    if (!row.present)
        return {QString(),
                QString(),
                QString(),
                QString(),
                QStringLiteral("(prazo nº %1 excluído em outra estação)").arg(row.id),
                QString()};
    QString name = row.name;
    if (!row.recordPresent)
        name = (name + QStringLiteral(" (registro %1 excluído)").arg(row.code)).trimmed();
    return {dateWithWeekday(row.due),
            stateText(stateOf(row.due, row.warning, today)),
            name,
            row.caseNumber,
            row.description,
            row.lawyer};
}

WeekList WeekList::select(const Database& db, const Bounds& bounds, const LawyerNames::Choice& lawyers) {
    WeekList list;
    list.m_db = db;
    if (!DeadlineTables::present(db) || !bounds.last.isValid())
        return list;
    QStringList conditions{QStringLiteral("p.concluido_em IS NULL"), QStringLiteral("p.vencimento <= ?")};
    QVariantList values{DeadlineTables::dateText(bounds.last)};
    if (bounds.first.isValid()) {
        conditions << QStringLiteral("p.vencimento >= ?");
        values << DeadlineTables::dateText(bounds.first);
    }
    const QString where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) +
                          QStringLiteral(" ORDER BY p.vencimento, p.id");
    if (lawyers.isEveryone()) {
        list.m_ids = NativeQuery::integers(db, QStringLiteral("SELECT p.id FROM prazos p") + where, values);
        return list;
    }
    // The period's deadlines with the lawyers their records name: a field is free text that
    // may name several lawyers, so it is read here rather than compared in the query.
    const QString code = Columns::quoted(Columns::kCodigo);
    NativeQuery::Statement read(
        db, QStringLiteral("SELECT p.id, c.\"AGE_ADV\" FROM prazos p LEFT JOIN clientes c ON c.%1 = p.%1")
                    .arg(code) +
                where);
    read.bindAll(values);
    QHash<QString, bool> accepted;
    while (read.step()) {
        const QString field = read.text(1);
        auto known = accepted.constFind(field);
        if (known == accepted.cend())
            known = accepted.insert(field, lawyers.accepts(field));
        if (*known)
            list.m_ids << read.integer(0);
    }
    return list;
}

WeekList::Row WeekList::row(qsizetype index) const {
    const Row* found =
        m_cache.record(static_cast<int>(index), static_cast<int>(m_ids.size()), [this](int start, int end) {
            return readRows(m_db, std::span<const qint64>(m_ids).subspan(start, end - start));
        });
    return found ? *found : Row{};
}

QVector<WeekList::Row> WeekList::readRows(const Database& db, std::span<const qint64> ids) {
    QVector<Row> rows(static_cast<qsizetype>(ids.size()));
    QHash<qint64, qsizetype> places;
    for (size_t i = 0; i < ids.size(); ++i) {
        rows[static_cast<qsizetype>(i)].id = ids[i];
        places.insert(ids[i], static_cast<qsizetype>(i));
    }
    const QString code = Columns::quoted(Columns::kCodigo);
    for (size_t start = 0; start < ids.size(); start += kReadAtOnce) {
        const auto part = ids.subspan(start, std::min<size_t>(kReadAtOnce, ids.size() - start));
        NativeQuery::Statement read(
            db,
            QStringLiteral(
                "SELECT p.id, p.%1, p.descricao, p.vencimento, p.aviso, p.tribunal, c.%1, "
                "c.\"AGE_NOME\", c.\"AGE_PROC\", c.\"AGE_ADV\" FROM prazos p LEFT JOIN clientes c ON c.%1 "
                "= p.%1 WHERE p.id IN (%2)")
                .arg(code, QStringList(static_cast<qsizetype>(part.size()), QStringLiteral("?"))
                               .join(QStringLiteral(", "))));
        QVariantList values;
        for (const qint64 id : part)
            values << id;
        read.bindAll(values);
        while (read.step()) {
            const auto place = places.constFind(read.integer(0));
            if (place == places.cend())
                continue;
            Row& row = rows[*place];
            row.present = true;
            row.code = read.integer(1);
            row.description = read.text(2);
            row.due = DeadlineTables::dateOf(read.text(3));
            row.warning = DeadlineTables::dateOf(read.text(4));
            row.court = read.text(5);
            row.recordPresent = !read.text(6).isEmpty();
            row.name = read.text(7);
            row.caseNumber = read.text(8);
            row.lawyer = read.text(9).simplified();
        }
    }
    for (Row& row : rows)
        if (row.present && !row.recordPresent)
            nameDeletedRecord(db, row);
    return rows;
}

// A deadline kept when its record was deleted keeps the record's name, case number and lawyer
// as the record had them then.
void WeekList::nameDeletedRecord(const Database& db, Row& row) {
    const std::optional<History::Fields> fields = History::fieldsWhenDeleted(db, row.code);
    if (!fields)
        return;
    row.name = fields->value(QStringLiteral("AGE_NOME"));
    row.caseNumber = fields->value(QStringLiteral("AGE_PROC"));
    row.lawyer = fields->value(QStringLiteral("AGE_ADV")).simplified();
}

QStringList WeekList::lawyers(const Database& db, int most) {
    // One step of the index for each way a field is written, however many records share it.
    const QString key = Columns::quoted(Columns::searchKeyName(QStringLiteral("AGE_ADV")));
    NativeQuery::Statement next(db, QStringLiteral("SELECT min(%1) FROM clientes WHERE %1 > ?").arg(key));
    NativeQuery::Statement field(
        db, QStringLiteral("SELECT \"AGE_ADV\" FROM clientes WHERE %1 = ? LIMIT 1").arg(key));
    QMap<QString, QString> byKey;
    QString last;
    while (byKey.size() < most) {
        next.bind(1, last);
        const bool found = next.step() && !next.text(0).isEmpty();
        const QString current = found ? next.text(0) : QString();
        next.reset();
        if (!found)
            break;
        field.bind(1, current);
        if (field.step())
            for (const QString& name : LawyerNames::names(field.text(0)))
                if (!byKey.contains(LawyerNames::key(name)))
                    byKey.insert(LawyerNames::key(name), name);
        field.reset();
        last = current;
    }
    // By name, titles apart.
    return byKey.values().first(std::min<qsizetype>(byKey.size(), most));
}
