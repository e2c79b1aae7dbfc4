#include "calendarstore.h"

#include "common/apperror.h"
#include "courts/courtactfile.h"
#include "courts/courtlist.h"
#include "deadlinetables.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

namespace {

constexpr qsizetype kMaxComarcaLength = 100;

QString shortDate(QDate date) {
    return date.toString(u"dd/MM/yyyy");
}

// Where an office day comes from, as a count names it beside the day's reason.
QString officeSource(const Stamp& entered) {
    QString source = QStringLiteral("dia incluído pelo escritório");
    if (!entered.user.isEmpty())
        source += QStringLiteral(", ") + entered.user;
    if (entered.when.isValid())
        source += QStringLiteral(" em ") + shortDate(entered.when.toLocalTime().date());
    return source;
}

QDateTime timeOf(const QString& stored) {
    return QDateTime::fromString(stored, Qt::ISODate);
}

} // namespace

QString knownCourt(const QString& court) {
    const auto known = CourtList::find(court.trimmed());
    if (!known)
        throw AppError(QStringLiteral("Tribunal \"%1\" desconhecido.").arg(court.trimmed().left(40)));
    return known->acronym;
}

CourtCalendars::CourtCalendars() : m_acts(CourtActs::shipped()) {}

CourtCalendars CourtCalendars::read(const Database& db) {
    CourtCalendars calendars;
    if (!DeadlineTables::present(db))
        return calendars;
    NativeQuery::Statement days(
        db, QStringLiteral("SELECT id, tribunal, comarca, dia, tipo, motivo, lancado_por, "
                           "lancado_em, lancado_estacao FROM dias_forenses ORDER BY "
                           "tribunal, dia, comarca"));
    while (days.step()) {
        OfficeDay office;
        office.id = days.integer(0);
        office.court = days.text(1);
        office.entered = {days.text(6), timeOf(days.text(7)), days.text(8)};
        office.day.comarca = days.text(2);
        office.day.date = DeadlineTables::dateOf(days.text(3));
        office.day.kind = DeadlineTables::kindOf(days.text(4)).value_or(CourtDay::Kind::NoService);
        office.day.reason = days.text(5);
        office.day.source = officeSource(office.entered);
        office.day.origin = CourtDay::Origin::Office;
        if (office.day.date.isValid())
            calendars.m_officeDays.append(office);
    }
    NativeQuery::Statement acts(
        db, QStringLiteral("SELECT tribunal, ano, arquivo, texto, lancado_por, lancado_em, "
                           "lancado_estacao FROM atos_forenses ORDER BY tribunal, ano"));
    while (acts.step()) {
        const QString name =
            acts.text(2).isEmpty() ? QStringLiteral("%1 %2").arg(acts.text(0), acts.text(1)) : acts.text(2);
        CourtAct act;
        try {
            act = CourtActFile::parse(acts.text(3).toUtf8(), name);
        } catch (const AppError& error) {
            throw AppError(QStringLiteral("O ato importado do %1 de %2 guardado na base não pôde ser lido. "
                                          "Importe-o de novo no Calendário Forense.\n\n%3")
                               .arg(acts.text(0), acts.text(1), error.message()));
        }
        calendars.m_acts.add(act);
        calendars.m_imported.append(
            {act.court, act.year, acts.text(2), {acts.text(4), timeOf(acts.text(5)), acts.text(6)}});
    }
    return calendars;
}

QList<OfficeDay> CourtCalendars::officeDays(const QString& court) const {
    QList<OfficeDay> days;
    for (const OfficeDay& day : m_officeDays)
        if (day.court.compare(court.trimmed(), Qt::CaseInsensitive) == 0)
            days.append(day);
    return days;
}

std::optional<ImportedAct> CourtCalendars::importedAct(const QString& court, int year) const {
    for (const ImportedAct& act : m_imported)
        if (act.year == year && act.court.compare(court.trimmed(), Qt::CaseInsensitive) == 0)
            return act;
    return std::nullopt;
}

QStringList CourtCalendars::comarcas(const QString& court) const {
    QStringList names;
    QStringList folded;
    const auto add = [&](const QString& comarca) {
        if (!comarca.isEmpty() && !folded.contains(foldedForComparison(comarca))) {
            names << comarca;
            folded << foldedForComparison(comarca);
        }
    };
    for (const CourtAct& act : m_acts.ofCourt(court))
        for (const CourtDay& day : act.days)
            add(day.comarca);
    for (const OfficeDay& day : officeDays(court))
        add(day.day.comarca);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

CourtCalendar CourtCalendars::calendar(const QString& court, const QString& comarca) const {
    const QString acronym = knownCourt(court);
    const QString key = acronym + u'\n' + foldedForComparison(comarca);
    const auto cached = m_calendars.constFind(key);
    if (cached != m_calendars.cend())
        return *cached;
    QList<CourtDay> days;
    for (const OfficeDay& day : officeDays(acronym))
        days.append(day.day);
    const CourtCalendar made = CourtCalendar::forCourt(acronym, m_acts, days, comarca);
    m_calendars.insert(key, made);
    return made;
}

OfficeDay CourtCalendars::addOfficeDay(const Database& db, const Clock& clock, const QString& court,
                                       const CourtDay& day) {
    OfficeDay office;
    office.court = knownCourt(court);
    office.day = day;
    office.day.reason = day.reason.simplified();
    office.day.comarca = day.comarca.simplified();
    office.day.origin = CourtDay::Origin::Office;
    if (!day.date.isValid())
        throw AppError(QStringLiteral("Informe o dia (dd/mm/aaaa)."));
    if (day.date.year() < CourtActFile::kFirstYear || day.date.year() > CourtActFile::kLastYear)
        throw AppError(QStringLiteral("O dia deve ser de %1 a %2.")
                           .arg(CourtActFile::kFirstYear)
                           .arg(CourtActFile::kLastYear));
    if (day.date.dayOfWeek() >= Qt::Saturday)
        throw AppError(QStringLiteral("%1 cai num fim de semana, que já não tem expediente.")
                           .arg(dateWithWeekday(day.date)));
    if (office.day.reason.isEmpty())
        throw AppError(QStringLiteral("Informe o motivo do dia (o ato do tribunal, o feriado, a falha do "
                                      "sistema...)."));
    if (office.day.reason.size() > CourtActFile::kMaxFieldLength)
        throw AppError(
            QStringLiteral("O motivo pode ter até %1 caracteres.").arg(CourtActFile::kMaxFieldLength));
    if (office.day.comarca.size() > kMaxComarcaLength)
        throw AppError(
            QStringLiteral("O nome da comarca pode ter até %1 caracteres.").arg(kMaxComarcaLength));

    WriteTransaction transaction(db);
    NativeQuery::Statement same(
        db, QStringLiteral("SELECT comarca FROM dias_forenses WHERE tribunal = ? AND dia = ?"));
    same.bindAll({office.court, DeadlineTables::dateText(day.date)});
    while (same.step()) {
        if (foldedForComparison(same.text(0)) != foldedForComparison(office.day.comarca))
            continue;
        throw AppError(QStringLiteral("O dia %1 já está no calendário do %2%3.")
                           .arg(shortDate(day.date), office.court,
                                office.day.comarca.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" para a comarca de ") + office.day.comarca));
    }
    office.entered = Stamp::now(db, clock);
    NativeQuery::Statement insert(
        db, QStringLiteral("INSERT INTO dias_forenses (tribunal, comarca, dia, tipo, motivo, lancado_por, "
                           "lancado_em, lancado_estacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    insert.bindAll({office.court, office.day.comarca, DeadlineTables::dateText(day.date),
                    DeadlineTables::kindCode(day.kind), office.day.reason, office.entered.user,
                    DeadlineTables::timestamp(office.entered.when), office.entered.station});
    if (insert.step())
        office.id = insert.integer(0);
    insert.reset();
    transaction.commit();
    office.day.source = officeSource(office.entered);
    return office;
}

bool CourtCalendars::removeOfficeDay(const Database& db, qint64 id) {
    WriteTransaction transaction(db);
    NativeQuery::Statement remove(db, QStringLiteral("DELETE FROM dias_forenses WHERE id = ?"));
    remove.bindInteger(1, id);
    remove.step();
    const bool removed = remove.changes() > 0;
    transaction.commit();
    return removed;
}

void CourtCalendars::importAct(const Database& db, const Clock& clock, const CourtAct& act) {
    const QString court = knownCourt(act.court);
    QByteArray text = CourtActFile::encode(act);
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    WriteTransaction transaction(db);
    const Stamp entered = Stamp::now(db, clock);
    NativeQuery::Statement remove(db,
                                  QStringLiteral("DELETE FROM atos_forenses WHERE tribunal = ? AND ano = ?"));
    remove.bindAll({court, act.year});
    remove.step();
    NativeQuery::Statement insert(
        db,
        QStringLiteral("INSERT INTO atos_forenses (tribunal, ano, arquivo, texto, lancado_por, lancado_em, "
                       "lancado_estacao) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    insert.bindAll({court, act.year, act.name, QString::fromUtf8(text), entered.user,
                    DeadlineTables::timestamp(entered.when), entered.station});
    insert.step();
    transaction.commit();
}

bool CourtCalendars::removeImportedAct(const Database& db, const QString& court, int year) {
    WriteTransaction transaction(db);
    NativeQuery::Statement remove(db,
                                  QStringLiteral("DELETE FROM atos_forenses WHERE tribunal = ? AND ano = ?"));
    remove.bindAll({knownCourt(court), year});
    remove.step();
    const bool removed = remove.changes() > 0;
    transaction.commit();
    return removed;
}
