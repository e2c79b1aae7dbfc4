#include "deadlineevents.h"

#include "hearingevents.h"

#include "data/columns.h"
#include "deadlines/deadlinetables.h"
#include "storage/nativequery.h"

#include <libical/ical.h>
#include <memory>

namespace DeadlineEvents {

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// A reminder at the morning of `day`, told from the start of the event's day.
icalcomponent* reminderOn(QDate day, QDate eventDay, const QByteArray& text) {
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    const qint64 seconds = day.daysTo(eventDay) * -86400 + kMorningHour * 3600;
    trigger.duration = icaldurationtype_from_int(static_cast<int>(seconds));
    return icalcomponent_vanew(ICAL_VALARM_COMPONENT, icalproperty_new_action(ICAL_ACTION_DISPLAY),
                               icalproperty_new_description(text.constData()),
                               icalproperty_new_trigger(trigger), nullptr);
}

QString select(const QString& condition) {
    const QString code = Columns::quoted(Columns::kCodigo);
    return QStringLiteral("SELECT p.id, p.%1, p.descricao, p.resumo, p.vencimento, p.aviso, p.concluido_em, "
                          "c.\"AGE_NOME\", c.\"AGE_PROC\" FROM prazos p LEFT JOIN clientes c ON c.%1 = p.%1 "
                          "WHERE %2 ORDER BY p.vencimento, p.id")
        .arg(code, condition);
}

QList<Item> read(const Database& db, const QString& condition, const QVariantList& values) {
    QList<Item> items;
    if (!DeadlineTables::present(db))
        return items;
    NativeQuery::Statement rows(db, select(condition));
    rows.bindAll(values);
    while (rows.step()) {
        Item item;
        item.id = rows.integer(0);
        item.code = rows.integer(1);
        item.description = rows.text(2);
        item.summary = rows.text(3);
        item.due = DeadlineTables::dateOf(rows.text(4));
        item.warning = DeadlineTables::dateOf(rows.text(5));
        item.done = !rows.text(6).isEmpty();
        item.name = rows.text(7);
        item.caseNumber = rows.text(8);
        items << item;
    }
    return items;
}

} // namespace

QString uidPrefix(const QString& baseIdentity, qint64 code) {
    return HearingEvents::uid(baseIdentity, code) + QStringLiteral("-prazo-");
}

QString uid(const QString& baseIdentity, qint64 code, qint64 id) {
    return uidPrefix(baseIdentity, code) + QString::number(id);
}

HearingEvents::Event eventOf(const QString& baseIdentity, const Item& item, const QString& caseTitle) {
    HearingEvents::Event event;
    event.code = item.code;
    event.uid = uid(baseIdentity, item.code, item.id);
    event.description =
        QStringLiteral("%1 (nº %2): prazo «%3»").arg(item.name).arg(item.code).arg(item.description);
    if (!item.due.isValid()) {
        event.kind = HearingEvents::Event::Kind::NoDate;
        return event;
    }
    event.kind = HearingEvents::Event::Kind::Made;
    const QByteArray summary =
        QStringLiteral("Prazo: %1 — %2").arg(item.description.simplified(), item.name.simplified()).toUtf8();
    const Component vevent(icalcomponent_new_vevent());
    icalcomponent* component = vevent.get();
    icalcomponent_add_property(component, icalproperty_new_uid(event.uid.toUtf8().constData()));
    icalcomponent_add_property(component, icalproperty_new_dtstamp(icaltime_current_time_with_zone(
                                              icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(component, icalproperty_new_dtstart(HearingEvents::dateOf(item.due)));
    icalcomponent_add_property(component, icalproperty_new_dtend(HearingEvents::dateOf(item.due.addDays(1))));
    icalcomponent_add_property(component, icalproperty_new_summary(summary.constData()));
    QStringList lines;
    if (!item.caseNumber.trimmed().isEmpty()) {
        QString title = caseTitle.trimmed();
        while (title.endsWith(u':'))
            title.chop(1);
        lines << title.trimmed() + QStringLiteral(": ") + item.caseNumber.trimmed();
    }
    if (!item.summary.trimmed().isEmpty())
        lines << item.summary.trimmed();
    if (!lines.isEmpty())
        icalcomponent_add_property(component,
                                   icalproperty_new_description(lines.join(u'\n').toUtf8().constData()));
    const QDate warning = item.warning.isValid() && item.warning < item.due ? item.warning : item.due;
    if (warning < item.due)
        icalcomponent_add_component(component, reminderOn(warning, item.due, summary));
    icalcomponent_add_component(component, reminderOn(item.due, item.due, summary));
    char* text = icalcomponent_as_ical_string_r(component);
    event.text = QByteArray(text);
    icalmemory_free_buffer(text);
    return event;
}

QHash<qint64, QList<Item>> openByRecord(const Database& db) {
    QHash<qint64, QList<Item>> byRecord;
    for (const Item& item : read(db, QStringLiteral("p.concluido_em IS NULL"), {}))
        byRecord[item.code] << item;
    return byRecord;
}

QList<Item> ofRecord(const Database& db, qint64 code) {
    return read(db, QStringLiteral("p.%1 = ?").arg(Columns::quoted(Columns::kCodigo)), {code});
}

} // namespace DeadlineEvents
