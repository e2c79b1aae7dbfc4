#include "deadlines.h"

#include "courtlist.h"

#include "common/apperror.h"

namespace Deadlines {

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2199;
// No count walks further than this from the date typed: a calendar without service for
// years on end is refused instead of walked for ever.
constexpr qint64 kMaxWalk = 366 * 20;

const QString kSuspended =
    QStringLiteral("Prazos suspensos de 20/12 a 20/01 (CPC, art. 220; CPP, art. 798-A)");
const QString kLabourSuspended = QStringLiteral("Prazos suspensos de 20/12 a 20/01 (CLT, art. 775-A)");
const QString kSuspensionLifted = QStringLiteral("suspensão de fim de ano afastada para este prazo");
// The CLT has no rule of its own for a day of partial service: the CPC's applies (CLT, art. 769).
const QString kPartialDayRule = QStringLiteral("CPC, art. 224, § 1º");
const QString kLabourPartialDayRule = QStringLiteral("CPC, art. 224, § 1º, c/c CLT, art. 769");

QString joined(const QStringList& parts) {
    QStringList given;
    for (const QString& part : parts)
        if (!part.isEmpty())
            given.append(part);
    return given.join(QStringLiteral(" — "));
}

QString shortDate(QDate date) {
    return date.toString(u"dd/MM/yyyy");
}

void check(const Request& request) {
    if (!request.date.isValid())
        throw AppError(QStringLiteral("Informe a data do evento (dd/mm/aaaa)."));
    if (request.date.year() < kFirstYear || request.date.year() > kLastYear)
        throw AppError(QStringLiteral("A data %1 está fora do intervalo aceito (%2 a %3).")
                           .arg(shortDate(request.date))
                           .arg(kFirstYear)
                           .arg(kLastYear));
    if (request.days < 1 || request.days > kMaxDays)
        throw AppError(QStringLiteral("O prazo deve ter de 1 a %1 dias.").arg(kMaxDays));
    if (request.event == Event::ElectronicDomicile && request.openedOn.isValid() &&
        request.openedOn < request.date)
        throw AppError(QStringLiteral("A data de abertura (%1) é anterior à do envio (%2).")
                           .arg(shortDate(request.openedOn), shortDate(request.date)));
}

// One count: walks the calendar from the date typed to the due date, writing the memory.
class Counter {
  public:
    Counter(const CourtCalendar& calendar, const Request& request)
        : m_calendar(calendar), m_request(request),
          m_total(request.doubled ? request.days * 2 : request.days) {}

    Result run();

  private:
    void add(QDate date, MemoryRow::Step step, int number, const QString& note) {
        m_result.memory.append({date, step, number, note});
    }
    QDate next(QDate date) const;
    bool suspended(QDate date) const { return !m_request.suspensionLifted && inYearEndSuspension(date); }
    QString why(QDate date) const { return m_calendar.status(date).why(); }
    QString suspendedNote() const { return m_calendar.labour() ? kLabourSuspended : kSuspended; }
    QString partialDayRule() const { return m_calendar.labour() ? kLabourPartialDayRule : kPartialDayRule; }

    QDate takeNotice();
    QDate electronicNotice();
    QDate noticeOn(QDate date, const QString& note);
    QDate nextServiceDay(QDate after, const QString& noticeNote);
    void countFrom(QDate notice);
    QString countedNote(const DayStatus& status, int number) const;
    QDate dueFrom(QDate last, const DayStatus& status);
    QString summary() const;

    const CourtCalendar& m_calendar;
    const Request& m_request;
    const int m_total;
    Result m_result;
    bool m_tacit = false;
};

QDate Counter::next(QDate date) const {
    const QDate following = date.addDays(1);
    if (m_request.date.daysTo(following) > kMaxWalk)
        throw AppError(QStringLiteral("O prazo não pôde ser contado: o calendário do %1 não tem dias com "
                                      "expediente bastantes depois de %2.")
                           .arg(m_calendar.court(), shortDate(m_request.date)));
    return following;
}

// The days from `after` to the next day with service, that day taken as the notice.
QDate Counter::nextServiceDay(QDate after, const QString& noticeNote) {
    QDate date = next(after);
    while (!m_calendar.hasService(date)) {
        add(date, MemoryRow::Step::Waiting, 0, why(date));
        date = next(date);
    }
    add(date, MemoryRow::Step::Notice, 0, noticeNote);
    return date;
}

// A notice on `date`: that day when it has service, else the next day with service.
QDate Counter::noticeOn(QDate date, const QString& note) {
    if (m_calendar.hasService(date)) {
        add(date, MemoryRow::Step::Notice, 0, note);
        return date;
    }
    add(date, MemoryRow::Step::Event, 0, joined({note, why(date)}));
    return nextServiceDay(date, QStringLiteral("Intimação considerada feita no primeiro dia com expediente"));
}

QDate Counter::electronicNotice() {
    const QDate sent = m_request.date;
    const QDate tenthDay = sent.addDays(10);
    const QDate opened = m_request.openedOn;
    m_tacit = !opened.isValid() || opened > tenthDay;
    const QDate notice = m_tacit ? tenthDay : opened;
    QString note =
        m_tacit ? QStringLiteral("10º dia sem consulta: intimação tácita (Lei 11.419/2006, art. 5º, § 3º)")
                : QStringLiteral("Consulta: intimação (Lei 11.419/2006, art. 5º, § 1º)");
    if (opened.isValid() && opened > tenthDay)
        note += QStringLiteral("; a consulta em %1 veio depois do 10º dia").arg(shortDate(opened));
    if (notice == sent)
        return noticeOn(sent,
                        QStringLiteral("Envio pelo Domicílio Judicial Eletrônico e consulta no mesmo dia: "
                                       "intimação (Lei 11.419/2006, art. 5º, § 1º)"));
    add(sent, MemoryRow::Step::Event, 0, QStringLiteral("Envio pelo Domicílio Judicial Eletrônico"));
    for (QDate date = sent.addDays(1); date < notice; date = date.addDays(1))
        add(date, MemoryRow::Step::Waiting, 0,
            QStringLiteral("%1º dia para a consulta").arg(sent.daysTo(date)));
    return noticeOn(notice, note);
}

QDate Counter::takeNotice() {
    switch (m_request.event) {
    case Event::Notice:
        break;
    case Event::GazetteAvailability: {
        const QDate available = m_request.date;
        const QString closed = m_calendar.hasService(available) ? QString() : why(available);
        add(available, MemoryRow::Step::Event, 0,
            joined({QStringLiteral("Disponibilização no DJEN"), closed}));
        return nextServiceDay(available,
                              QStringLiteral("Publicação: primeiro dia útil após a disponibilização "
                                             "(Lei 11.419/2006, art. 4º, § 3º)"));
    }
    case Event::ElectronicDomicile:
        return electronicNotice();
    }
    return noticeOn(m_request.date, QStringLiteral("Intimação"));
}

QString Counter::countedNote(const DayStatus& status, int number) const {
    QStringList parts;
    if (number == 1)
        parts.append(QStringLiteral("Primeiro dia do prazo"));
    if (status.hasService() && !status.hasFullService())
        parts.append(status.why() + QStringLiteral(": conta no curso do prazo"));
    else if (!status.hasService())
        parts.append(status.why()); // a calendar-day count goes through days without service
    if (inYearEndSuspension(status.date))
        parts.append(kSuspensionLifted);
    return joined(parts);
}

// The last day counted is `last`; the due date is that day, or the next day of full
// service (outside the suspension) when the court does not serve in full on it.
QDate Counter::dueFrom(QDate last, const DayStatus& status) {
    if (status.hasFullService()) {
        const QString note =
            m_total == 1 ? QStringLiteral("Primeiro e último dia: vencimento") : QStringLiteral("Vencimento");
        add(last, MemoryRow::Step::Due, m_total, joined({note, countedNote(status, 0)}));
        return last;
    }
    const QString article = status.hasService() || m_request.counting == Counting::BusinessDays
                                ? partialDayRule()
                                : QStringLiteral("CPP, art. 798, § 3º");
    // Never the first day as well: a count begins on a day of full service.
    add(last, MemoryRow::Step::Counted, m_total,
        joined({status.why(),
                QStringLiteral("não pode ser o último dia: o vencimento passa ao próximo dia de expediente "
                               "integral (%1)")
                    .arg(article)}));
    QDate date = next(last);
    while (suspended(date) || !m_calendar.hasFullService(date)) {
        add(date, MemoryRow::Step::Skipped, 0, suspended(date) ? suspendedNote() : why(date));
        date = next(date);
    }
    add(date, MemoryRow::Step::Due, 0, QStringLiteral("Vencimento prorrogado"));
    return date;
}

void Counter::countFrom(QDate notice) {
    const bool business = m_request.counting == Counting::BusinessDays;
    int counted = 0;
    for (QDate date = next(notice);; date = next(date)) {
        const DayStatus status = m_calendar.status(date);
        QString skipped;
        if (suspended(date))
            skipped = suspendedNote();
        else if (counted == 0 && status.hasService() && !status.hasFullService())
            skipped = joined(
                {status.why(), QStringLiteral("não pode ser o primeiro dia (%1)").arg(partialDayRule())});
        else if (!status.hasService() && (counted == 0 || business))
            skipped = status.why();
        if (!skipped.isEmpty()) {
            add(date, MemoryRow::Step::Skipped, 0, skipped);
            continue;
        }
        if (++counted == 1)
            m_result.firstDay = date;
        if (counted == m_total) {
            m_result.due = dueFrom(date, status);
            return;
        }
        add(date, MemoryRow::Step::Counted, counted, countedNote(status, counted));
    }
}

QString Counter::summary() const {
    const bool business = m_request.counting == Counting::BusinessDays;
    QString days =
        QStringLiteral("%1 %2")
            .arg(m_request.days)
            .arg(business ? (m_request.days == 1 ? QStringLiteral("dia útil") : QStringLiteral("dias úteis"))
                          : (m_request.days == 1 ? QStringLiteral("dia corrido")
                                                 : QStringLiteral("dias corridos")));
    if (m_calendar.labour() && business)
        days += QStringLiteral(" (CLT, art. 775)");
    if (m_request.doubled)
        days += QStringLiteral(", em dobro: %1").arg(m_total);
    if (m_request.suspensionLifted)
        days += QStringLiteral(", sem a suspensão de fim de ano");
    const QDate typed = m_request.date;
    const QDate notice = m_result.notice;
    QString event;
    switch (m_request.event) {
    case Event::Notice:
        event = QStringLiteral("Intimação em %1").arg(shortDate(typed));
        if (notice != typed)
            event += QStringLiteral(", considerada feita em %1").arg(shortDate(notice));
        break;
    case Event::GazetteAvailability:
        event = QStringLiteral("Disponibilização no DJEN em %1, publicação em %2")
                    .arg(shortDate(typed), shortDate(notice));
        break;
    case Event::ElectronicDomicile:
        event =
            QStringLiteral("Envio pelo Domicílio Judicial Eletrônico em %1, intimação %2 em %3")
                .arg(shortDate(typed), m_tacit ? QStringLiteral("tácita") : QStringLiteral("pela consulta"),
                     shortDate(notice));
        break;
    }
    return QStringLiteral("%1. %2; primeiro dia em %3; vencimento em %4.")
        .arg(days, event, dateWithWeekday(m_result.firstDay), dateWithWeekday(m_result.due));
}

Result Counter::run() {
    m_result.days = m_total;
    m_result.notice = takeNotice();
    countFrom(m_result.notice);
    m_result.summary = summary();
    return m_result;
}

} // namespace

QString eventText(Event event) {
    switch (event) {
    case Event::Notice:
        return QStringLiteral("Intimação");
    case Event::GazetteAvailability:
        return QStringLiteral("Disponibilização no DJEN");
    case Event::ElectronicDomicile:
        return QStringLiteral("Intimação pelo Domicílio Judicial Eletrônico");
    }
    return {};
}

QString countingText(Counting counting) {
    return counting == Counting::BusinessDays ? QStringLiteral("Dias úteis")
                                              : QStringLiteral("Dias corridos");
}

QList<Event> events() {
    return {Event::Notice, Event::GazetteAvailability, Event::ElectronicDomicile};
}

Result count(const CourtCalendar& calendar, const Request& request) {
    check(request);
    return Counter(calendar, request).run();
}

QList<qsizetype> crossing(const QList<Span>& spans, QDate changedDay) {
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < spans.size(); ++i)
        if (spans.at(i).contains(changedDay))
            indexes.append(i);
    return indexes;
}

QDate warningDate(const CourtCalendar& calendar, QDate due, int serviceDays) {
    if (!due.isValid())
        return {};
    QDate date = due;
    for (int found = 0; found < serviceDays && date.daysTo(due) < kMaxWalk;) {
        date = date.addDays(-1);
        if (calendar.hasService(date))
            ++found;
    }
    return date;
}

QString withoutActText(int year) {
    return QStringLiteral("Sem o ato do tribunal para %1: dias por lei; confira o calendário do tribunal")
        .arg(year);
}

QString missingActNote(const CourtCalendar& calendar, const Result& result) {
    if (!result.due.isValid())
        return {};
    const int first = result.memory.isEmpty() ? result.due.year() : result.memory.front().date.year();
    QStringList notes;
    for (int year : calendar.yearsWithoutAct(first, result.due.year()))
        notes << withoutActText(year);
    return notes.join(QStringLiteral(". "));
}

QString unknownPlaceNote(const CourtCalendar& calendar) {
    const auto court = CourtList::find(calendar.court());
    if (!court || !calendar.place().state.isEmpty() || LocalHolidays::statesOf(*court).isEmpty())
        return {};
    return QStringLiteral(
        "Cidade do processo desconhecida: nenhum feriado estadual ou municipal foi contado; "
        "escolha a comarca");
}

bool inYearEndSuspension(QDate date) {
    return (date.month() == 12 && date.day() >= 20) || (date.month() == 1 && date.day() <= 20);
}

} // namespace Deadlines
