#include "courtcalendar.h"

#include "courtlist.h"
#include "courtorganisation.h"
#include "holidays.h"

#include "common/apperror.h"

#include <QHash>
#include <QMutex>
#include <algorithm>
#include <array>
#include <map>

namespace {

int originRank(CourtDay::Origin origin) {
    switch (origin) {
    case CourtDay::Origin::Office:
        return 0;
    case CourtDay::Origin::Act:
        return 1;
    case CourtDay::Origin::Practice:
    case CourtDay::Origin::Law:
        break;
    }
    return 2;
}

// Stronger first: no service before partial service, then the office, an act, the law.
bool stronger(const CourtDay& a, const CourtDay& b) {
    const int kindA = a.kind == CourtDay::Kind::NoService ? 0 : 1;
    const int kindB = b.kind == CourtDay::Kind::NoService ? 0 : 1;
    if (kindA != kindB)
        return kindA < kindB;
    return originRank(a.origin) < originRank(b.origin);
}

} // namespace

struct CourtCalendar::Year {
    // Indexed by the day of the year less one.
    std::array<std::optional<CourtDay::Kind>, 366> closure{};
    QHash<int, QList<CourtDay>> entries;
    QList<CourtDay> ordered;
};

struct CourtCalendar::Shared {
    QString court;
    bool ofTheUnion = false;
    bool labour = false;
    QString comarca;
    LocalHolidays::Place place;
    QHash<int, CourtAct> acts;
    QList<CourtDay> officeDays;

    QMutex mutex;
    std::map<int, std::unique_ptr<const Year>> years;

    std::unique_ptr<const Year> build(int year) const;
};

std::unique_ptr<const CourtCalendar::Year> CourtCalendar::Shared::build(int year) const {
    QList<CourtDay> all;
    for (const CourtDay& day : CourtHolidays::computedDays(year, ofTheUnion))
        if (day.date.isValid()) // QDate has no year 0
            all.append(day);
    const auto act = acts.constFind(year);
    const bool withAct = act != acts.cend();
    // The court's own days, and the days kept by practice, stand in for its act of the year.
    if (QDate(year, 1, 1).isValid())
        for (const CourtDay& day : LocalHolidays::placeDays(place, ofTheUnion, year))
            if (!withAct || day.origin != CourtDay::Origin::Practice)
                all.append(day);
    if (!withAct)
        all += CourtOrganisation::days(court, ofTheUnion, year);
    const QString comarcaName = LocalHolidays::comarcaName(comarca);
    const QList<CourtDay> given = (withAct ? act->days : QList<CourtDay>{}) + officeDays;
    for (const CourtDay& day : given)
        if (day.date.isValid() && day.date.year() == year && day.appliesTo(comarcaName))
            all.append(day);
    std::stable_sort(all.begin(), all.end(), [](const CourtDay& a, const CourtDay& b) {
        return a.date != b.date ? a.date < b.date : stronger(a, b);
    });
    auto table = std::make_unique<Year>();
    for (const CourtDay& day : all) {
        const int index = day.date.dayOfYear() - 1;
        if (!table->closure[index])
            table->closure[index] = day.kind;
        table->entries[index].append(day);
    }
    table->ordered = all;
    return table;
}

CourtCalendar::CourtCalendar(const QString& court, bool ofTheUnion, const QList<CourtAct>& acts,
                             const QList<CourtDay>& officeDays, const QString& comarca,
                             const LocalHolidays::Place& place, bool labour)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->court = court;
    m_shared->ofTheUnion = ofTheUnion;
    m_shared->labour = labour;
    m_shared->place = place;
    m_shared->comarca = comarca.trimmed();
    for (const CourtAct& act : acts)
        m_shared->acts.insert(act.year, act);
    m_shared->officeDays = officeDays;
}

CourtCalendar CourtCalendar::forCourt(const QString& court, const CourtActs& acts,
                                      const QList<CourtDay>& officeDays, const QString& comarca) {
    const auto known = CourtList::find(court);
    if (!known)
        throw AppError(QStringLiteral("Tribunal \"%1\" desconhecido.").arg(court.left(40)));
    return CourtCalendar(known->acronym, known->ofTheUnion(), acts.ofCourt(known->acronym), officeDays,
                         comarca, LocalHolidays::placeOf(*known, comarca), known->branch == 5);
}

const QString& CourtCalendar::court() const {
    return m_shared->court;
}

bool CourtCalendar::ofTheUnion() const {
    return m_shared->ofTheUnion;
}

const QString& CourtCalendar::comarca() const {
    return m_shared->comarca;
}

const LocalHolidays::Place& CourtCalendar::place() const {
    return m_shared->place;
}

bool CourtCalendar::labour() const {
    return m_shared->labour;
}

QList<int> CourtCalendar::yearsWithoutAct(int first, int last) const {
    QList<int> years;
    for (int year = first; year <= last; ++year)
        if (!act(year))
            years.append(year);
    return years;
}

const CourtAct* CourtCalendar::act(int year) const {
    const auto found = m_shared->acts.constFind(year);
    return found == m_shared->acts.cend() ? nullptr : &*found;
}

const CourtCalendar::Year& CourtCalendar::yearTable(int year) const {
    QMutexLocker lock(&m_shared->mutex);
    auto& table = m_shared->years[year];
    if (!table)
        table = m_shared->build(year);
    return *table;
}

QList<CourtDay> CourtCalendar::days(int year) const {
    return yearTable(year).ordered;
}

DayStatus CourtCalendar::status(QDate date) const {
    if (!date.isValid())
        return {};
    const Year& table = yearTable(date.year());
    const int index = date.dayOfYear() - 1;
    return {date, date.dayOfWeek() >= Qt::Saturday, table.closure[index], table.entries.value(index)};
}

bool CourtCalendar::hasService(QDate date) const {
    return date.isValid() && date.dayOfWeek() < Qt::Saturday &&
           yearTable(date.year()).closure[date.dayOfYear() - 1] != CourtDay::Kind::NoService;
}

bool CourtCalendar::hasFullService(QDate date) const {
    return date.isValid() && date.dayOfWeek() < Qt::Saturday &&
           !yearTable(date.year()).closure[date.dayOfYear() - 1];
}

QString DayStatus::why() const {
    if (weekend)
        return date.dayOfWeek() == Qt::Saturday ? QStringLiteral("Sábado") : QStringLiteral("Domingo");
    if (!closure || entries.isEmpty())
        return {};
    const CourtDay& first = entries.front();
    return QStringLiteral("%1: %2").arg(CourtDay::kindText(first.kind), first.described());
}

QString weekdayName(QDate date) {
    static const std::array<QString, 7> names = {
        QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
        QStringLiteral("quinta-feira"),  QStringLiteral("sexta-feira"), QStringLiteral("sábado"),
        QStringLiteral("domingo")};
    return date.isValid() ? names.at(date.dayOfWeek() - 1) : QString();
}

QString dateWithWeekday(QDate date) {
    return QStringLiteral("%1 (%2)").arg(date.toString(u"dd/MM/yyyy"), weekdayName(date));
}
