// The deadlines kept in a base: stored and read back by another station with who entered
// them, changed, done and deleted with each step in the record's history, refused when
// another station changed them meanwhile; an older base given the tables in place; the
// office's court days and imported acts shared by every station; the recount after a day is
// added, touching only the open deadlines of that court whose count crosses it; deleting a
// record with its open deadlines or without; a backup that carries them all.

#include "backup/databasebackup.h"
#include "common/apperror.h"
#include "courts/courtactfile.h"
#include "data/connection.h"
#include "data/historywriter.h"
#include "data/sharedtable.h"
#include "deadlines/calendarstore.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlinetables.h"
#include "deadlines/recount.h"
#include "history/historyreader.h"
#include "storage/nativequery.h"
#include "testenvironment.h"

#include <QTest>

namespace {

const Clock kToday = Clock::fixedAt(QDate(2026, 3, 5));

QDate day(const char* text) {
    return QDate::fromString(QString::fromLatin1(text), u"dd/MM/yyyy");
}

Deadline draft(qint64 code, const QString& description, const char* date, int days,
               Deadlines::Counting counting = Deadlines::Counting::BusinessDays,
               const QString& court = QStringLiteral("TJSP"), const QString& comarca = {}) {
    Deadline deadline;
    deadline.code = code;
    deadline.description = description;
    deadline.request.date = day(date);
    deadline.request.days = days;
    deadline.request.counting = counting;
    deadline.court = court;
    deadline.comarca = comarca;
    return deadline;
}

qint64 rowsOf(const Database& db, const QString& table) {
    return NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM %1").arg(table), {}).value(0);
}

QStringList actionsOf(const QVector<History::Event>& events) {
    QStringList actions;
    for (const auto& event : events)
        actions << event.actionName;
    return actions;
}

void addNamedRecords(TestEnvironment& env, int count) {
    QList<QMap<QString, QString>> records;
    for (int i = 1; i <= count; ++i)
        records.append({{"AGE_NOME", QStringLiteral("Cliente %1").arg(i)}});
    env.addRecords(records);
}

CourtDay closedDay(const char* date, const QString& reason, const QString& comarca = {}) {
    CourtDay closed;
    closed.date = day(date);
    closed.kind = CourtDay::Kind::NoService;
    closed.reason = reason;
    closed.comarca = comarca;
    return closed;
}

} // namespace

class TestDeadlineStore : public QObject {
    Q_OBJECT

  private slots:
    // A deadline stored at one station is read back whole at another, with who entered it,
    // when and where.
    void storedAndReadBackElsewhere() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 2);
        DeadlineStore here(env.openBase(), kToday);
        Deadline contestacao = draft(1, QStringLiteral("Contestação"), "05/03/2026", 15);
        contestacao.request.doubled = false;
        contestacao.warningDays = 3;
        Deadline apelacao = draft(1, QStringLiteral("Apelação criminal"), "02/03/2026", 5,
                                  Deadlines::Counting::CalendarDays, QStringLiteral("tjsp"));
        apelacao.request.event = Deadlines::Event::ElectronicDomicile;
        apelacao.request.openedOn = day("04/03/2026");
        apelacao.request.suspensionLifted = true;
        apelacao.comarca = QStringLiteral("  Campinas ");
        const Deadline first = here.add(contestacao, CourtCalendars());
        const Deadline second = here.add(apelacao, CourtCalendars());
        // Thursday's notice: day 1 on Friday 6 March, day 15 on Thursday 26 March.
        QCOMPARE(first.due, day("26/03/2026"));
        QCOMPARE(first.warning, day("23/03/2026"));
        // Opened on Wednesday 4 March: day 1 on the 5th, day 5 on Monday the 9th.
        QCOMPARE(second.due, day("09/03/2026"));
        QCOMPARE(second.court, QStringLiteral("TJSP"));
        QCOMPARE(second.comarca, QStringLiteral("Campinas"));

        DeadlineStore there(env.openBase());
        const QList<Deadline> read = there.ofRecord(1);
        QCOMPARE(read.size(), 2);
        const Deadline& back = read[1]; // by due date
        QCOMPARE(read[0].id, second.id);
        QCOMPARE(back.id, first.id);
        QCOMPARE(back.code, 1);
        QCOMPARE(back.description, QStringLiteral("Contestação"));
        QCOMPARE(back.request.event, Deadlines::Event::Notice);
        QCOMPARE(back.request.date, day("05/03/2026"));
        QVERIFY(!back.request.openedOn.isValid());
        QCOMPARE(back.request.days, 15);
        QCOMPARE(back.request.counting, Deadlines::Counting::BusinessDays);
        QCOMPARE(back.warningDays, std::optional<int>(3));
        QCOMPARE(back.warning, day("23/03/2026"));
        QCOMPARE(back.summary, first.summary);
        QVERIFY(back.summary.contains(QStringLiteral("26/03/2026 (quinta-feira)")));
        QVERIFY(!back.done());
        QCOMPARE(back.version, 1);
        QCOMPARE(back.entered.user, History::userName(there.database()));
        QCOMPARE(back.entered.station, History::stationName());
        QCOMPARE(back.entered.when.date(), kToday.today());
        QVERIFY(back.changed.isEmpty());
        if (TestEnvironment::onServer())
            QCOMPARE(back.entered.user, TestEnvironment::staffLogin());
        const Deadline& other = read[0];
        QCOMPARE(other.request.event, Deadlines::Event::ElectronicDomicile);
        QCOMPARE(other.request.openedOn, day("04/03/2026"));
        QVERIFY(other.request.suspensionLifted);
        QCOMPARE(other.request.counting, Deadlines::Counting::CalendarDays);
        QVERIFY(!other.warningDays);
        QVERIFY(there.ofRecord(2).isEmpty());
    }

    // Each step of a deadline is an event of its record's history, with the station and
    // the user; the record's own fields are still worked out right around them.
    void everyStepIsInTheHistory() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 1);
        DeadlineStore store(env.openBase(), kToday);
        const CourtCalendars calendars;
        const Deadline added = store.add(draft(1, QStringLiteral("Réplica"), "05/03/2026", 15), calendars);
        Deadline shorter = added;
        shorter.request.days = 5;
        const Deadline changed = store.change(added, shorter, calendars);
        QCOMPARE(changed.due, day("12/03/2026"));
        QCOMPARE(changed.version, 2);
        QCOMPARE(store.change(changed, changed, calendars).version, 2); // nothing differs: nothing written
        const Deadline done = store.markDone(changed, day("11/03/2026"));
        QCOMPARE(store.find(added.id)->doneOn, day("11/03/2026"));
        QCOMPARE(store.find(added.id)->changed.user, History::userName(store.database()));
        const Deadline reopened = store.reopen(done);
        QVERIFY(!store.find(added.id)->done());
        store.remove(reopened);
        QVERIFY(!store.find(added.id));

        const QVector<History::Event> events = History::ofRecord(store.database(), 1);
        QCOMPARE(actionsOf(events),
                 (QStringList{History::actionName(History::Action::Added), DeadlineTables::kAddedEvent,
                              DeadlineTables::kChangedEvent, DeadlineTables::kDoneEvent,
                              DeadlineTables::kChangedEvent, DeadlineTables::kDeletedEvent}));
        QCOMPARE(events[0].after, (History::Fields{{"AGE_NOME", "Cliente 1"}}));
        QCOMPARE(events[1].after.value("descricao"), QStringLiteral("Réplica"));
        QCOMPARE(events[1].after.value("vencimento"), QStringLiteral("2026-03-26"));
        QCOMPARE(events[2].before, (History::Fields{{"prazo", QString::number(added.id)},
                                                    {"descricao", "Réplica"},
                                                    {"dias", "15"},
                                                    {"vencimento", "2026-03-26"},
                                                    {"aviso", "2026-03-24"}}));
        QCOMPARE(events[2].after.value("dias"), QStringLiteral("5"));
        QCOMPARE(events[2].after.value("vencimento"), QStringLiteral("2026-03-12"));
        QCOMPARE(events[3].after.value("concluido_em"), QStringLiteral("2026-03-11"));
        QCOMPARE(events[4].after.value("concluido_em"), QString());
        QCOMPARE(events[5].before.value("dias"), QStringLiteral("5"));
        for (const auto& event : events) {
            QCOMPARE(event.station, History::stationName());
            QCOMPARE(event.user, History::userName(store.database()));
        }
        // A server writes its history with its own time; a base file with the program's today.
        QCOMPARE(events[1].when.date(), TestEnvironment::onServer() ? QDate::currentDate() : kToday.today());
        QVERIFY(DeadlineTables::summaryOf(events[1].after)
                    .startsWith(QStringLiteral("Réplica — Intimação em 05/03/2026, 15 dias úteis, TJSP — "
                                               "vencimento em 26/03/2026 (quinta-feira)")));
    }

    // A station that read a deadline before another changed it writes nothing over it.
    void aStaleCopyIsNeverWritten() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 1);
        DeadlineStore first(env.openBase(), kToday);
        DeadlineStore second(env.openBase(), kToday);
        const CourtCalendars calendars;
        const Deadline read = first.add(draft(1, QStringLiteral("Contestação"), "05/03/2026", 15), calendars);
        Deadline longer = read;
        longer.request.days = 20;
        second.change(read, longer, calendars);
        Deadline shorter = read;
        shorter.request.days = 5;
        QVERIFY_THROWS_EXCEPTION(DeadlineChangedElsewhere, first.change(read, shorter, calendars));
        QVERIFY_THROWS_EXCEPTION(DeadlineChangedElsewhere, first.markDone(read, kToday.today()));
        QVERIFY_THROWS_EXCEPTION(DeadlineChangedElsewhere, first.remove(read));
        const Deadline now = *first.find(read.id);
        QCOMPARE(now.request.days, 20);
        QVERIFY(!now.done());
        QCOMPARE(History::ofRecord(first.database(), 1).size(), 3);
    }

    void aBadRequestStoresNothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no description") << "description"
                                        << "Informe a descrição";
        QTest::newRow("no court") << "court"
                                  << "Escolha o tribunal";
        QTest::newRow("unknown court") << "unknown"
                                       << "Tribunal \"TJXX\" desconhecido";
        QTest::newRow("no days") << "days"
                                 << "O prazo deve ter de 1 a 730 dias";
        QTest::newRow("no date") << "date"
                                 << "Informe a data do evento";
        QTest::newRow("record gone") << "record"
                                     << "O registro 9 não está mais na base";
        QTest::newRow("opened before sent") << "opened"
                                            << "anterior à do envio";
    }
    void aBadRequestStoresNothing() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 1);
        Deadline deadline = draft(1, QStringLiteral("Contestação"), "05/03/2026", 15);
        if (fault == u"description")
            deadline.description = QStringLiteral("   ");
        else if (fault == u"court")
            deadline.court.clear();
        else if (fault == u"unknown")
            deadline.court = QStringLiteral("TJXX");
        else if (fault == u"days")
            deadline.request.days = 0;
        else if (fault == u"date")
            deadline.request.date = {};
        else if (fault == u"record")
            deadline.code = 9;
        else if (fault == u"opened") {
            deadline.request.event = Deadlines::Event::ElectronicDomicile;
            deadline.request.openedOn = day("01/03/2026");
        }
        DeadlineStore store(env.openBase(), kToday);
        try {
            store.add(deadline, CourtCalendars());
            QFAIL("stored");
        } catch (const AppError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(rowsOf(store.database(), DeadlineTables::kDeadlines), 0);
    }

    // A base of the fifth version gets the tables when it is opened (on a server, when its
    // owner runs the installer), and its staff can write them.
    void anOlderBaseIsUpgradedInPlace() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 3);
        const QString drop =
            QStringLiteral("DROP TABLE prazos; DROP TABLE dias_forenses; DROP TABLE atos_forenses;");
        if (TestEnvironment::onServer()) {
            env.serverSql(drop + QStringLiteral("UPDATE velmora_versao SET versao = 5;"));
            QVERIFY(!DeadlineTables::present(env.openBase()));
            Schema::prepareServer(Database::openServer(env.serverOwnerText()));
        } else {
            const Database db = env.openBase();
            for (const QString& statement : drop.split(u';', Qt::SkipEmptyParts))
                NativeQuery::exec(db, statement);
            NativeQuery::exec(db, QStringLiteral("PRAGMA user_version = 5"));
            QVERIFY(!DeadlineTables::present(db));
        }
        Connection connection;
        connection.setConnectionString(env.connectionText());
        connection.open();
        QVERIFY(DeadlineTables::present(connection.database()));
        QCOMPARE(env.recordCount(), 3);
        DeadlineStore store(connection.database(), kToday);
        store.add(draft(3, QStringLiteral("Contestação"), "05/03/2026", 15), CourtCalendars());
        CourtCalendars::addOfficeDay(connection.database(), kToday, QStringLiteral("TJSP"),
                                     closedDay("25/03/2026", QStringLiteral("Falha do sistema")));
        QCOMPARE(store.ofRecord(3).size(), 1);
        QCOMPARE(CourtCalendars::read(connection.database()).officeDays(QStringLiteral("TJSP")).size(), 1);
    }

    // The office's days and imported acts are read by every station, of the whole court or
    // of one comarca, and an imported act takes the shipped one's place until it is removed.
    void officeDaysAndActsAreShared() {
        TestEnvironment env;
        env.createBase();
        const Database here = env.openBase();
        CourtCalendars::addOfficeDay(here, kToday, QStringLiteral("tjsp"),
                                     closedDay("25/03/2026", QStringLiteral("Falha do sistema")));
        const OfficeDay campinas = CourtCalendars::addOfficeDay(
            here, kToday, QStringLiteral("TJSP"),
            closedDay("24/03/2026", QStringLiteral("Aniversário da cidade"), QStringLiteral("Campinas")));
        const auto refused = [&](const CourtDay& closed, const QString& message) {
            try {
                CourtCalendars::addOfficeDay(here, kToday, QStringLiteral("TJSP"), closed);
                QFAIL("added");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        };
        refused(closedDay("24/03/2026", QStringLiteral("De novo"), QStringLiteral("CAMPINAS")),
                QStringLiteral("já está no calendário do TJSP para a comarca de CAMPINAS"));
        refused(closedDay("28/03/2026", QStringLiteral("Sábado")), QStringLiteral("fim de semana"));
        refused(closedDay("26/03/2026", QStringLiteral(" ")), QStringLiteral("Informe o motivo"));
        CourtAct act;
        act.court = QStringLiteral("TJSP");
        act.year = 2026;
        act.name = QStringLiteral("TJSP-2026-corrigido.txt");
        act.days = {closedDay("23/03/2026", QStringLiteral("Ato corrigido"))};
        act.days[0].source = QStringLiteral("Provimento CSM nº 9.999/2026");
        CourtCalendars::importAct(here, kToday, act);

        const CourtCalendars there = CourtCalendars::read(env.openBase());
        const CourtCalendar court = there.calendar(QStringLiteral("TJSP"));
        const CourtCalendar ofCampinas = there.calendar(QStringLiteral("TJSP"), QStringLiteral("campinas"));
        QVERIFY(!court.hasService(day("25/03/2026")));
        QVERIFY(court.hasService(day("24/03/2026")));
        QVERIFY(!ofCampinas.hasService(day("24/03/2026")));
        QVERIFY(court.status(day("25/03/2026")).why().contains(QStringLiteral("Falha do sistema")));
        // The imported act took the shipped one's place: its day counts, the shipped act's
        // 20 April no longer does.
        QVERIFY(!court.hasService(day("23/03/2026")));
        QVERIFY(court.hasService(day("20/04/2026")));
        QCOMPARE(court.act(2026)->acts.value(0), QStringLiteral("Provimento CSM nº 9.999/2026"));
        QVERIFY(there.importedAct(QStringLiteral("TJSP"), 2026));
        QCOMPARE(there.comarcas(QStringLiteral("TJSP")), QStringList{QStringLiteral("Campinas")});
        QCOMPARE(there.officeDays(QStringLiteral("TJSP")).size(), 2);

        QVERIFY(CourtCalendars::removeOfficeDay(here, campinas.id));
        QVERIFY(!CourtCalendars::removeOfficeDay(here, campinas.id));
        QVERIFY(CourtCalendars::removeImportedAct(here, QStringLiteral("TJSP"), 2026));
        const CourtCalendars after = CourtCalendars::read(env.openBase());
        QVERIFY(
            after.calendar(QStringLiteral("TJSP"), QStringLiteral("Campinas")).hasService(day("24/03/2026")));
        QVERIFY(after.calendar(QStringLiteral("TJSP")).hasService(day("23/03/2026")));
        QCOMPARE(after.calendar(QStringLiteral("TJSP")).act(2026)->acts.value(0),
                 QStringLiteral("Provimento CSM nº 2.813/2025"));
    }

    // A day added to a court's calendar recounts only the open deadlines of that court (of
    // that comarca, for a comarca's day) whose count crosses it; confirmed, their new dates
    // are kept with the change in the history; one changed meanwhile is left alone.
    void recountAfterADayIsAdded() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 3);
        DeadlineStore store(env.openBase(), kToday);
        const CourtCalendars before = CourtCalendars::read(store.database());
        const auto add = [&](Deadline deadline) { return store.add(deadline, before); };
        using Counting = Deadlines::Counting;
        const Deadline crossing = add(draft(1, QStringLiteral("Contestação"), "05/03/2026", 15)); // 26/03
        const Deadline lastDay = add(draft(2, QStringLiteral("Embargos"), "20/03/2026", 3));      // 25/03
        const Deadline santos =
            add(draft(3, QStringLiteral("Réplica"), "05/03/2026", 15, Counting::BusinessDays,
                      QStringLiteral("TJSP"), QStringLiteral("Santos"))); // 26/03
        const Deadline calendarDays = add(
            draft(1, QStringLiteral("Apelação criminal"), "16/03/2026", 10, Counting::CalendarDays)); // 26/03
        const Deadline before25 = add(draft(1, QStringLiteral("Manifestação"), "02/03/2026", 5));     // 09/03
        const Deadline federal = add(draft(2, QStringLiteral("Contestação"), "05/03/2026", 15,
                                           Counting::BusinessDays, QStringLiteral("TRF3")));
        const Deadline done =
            store.markDone(add(draft(3, QStringLiteral("Apelação"), "05/03/2026", 15)), day("10/03/2026"));
        QCOMPARE(crossing.due, day("26/03/2026"));
        QCOMPARE(lastDay.due, day("25/03/2026"));
        QCOMPARE(calendarDays.due, day("26/03/2026"));
        QCOMPARE(calendarDays.warning, day("24/03/2026"));

        // A day of another comarca touches none of them.
        CourtCalendars::addOfficeDay(
            store.database(), kToday, QStringLiteral("TJSP"),
            closedDay("25/03/2026", QStringLiteral("Feriado municipal"), QStringLiteral("Campinas")));
        DeadlineRecount::Recount recount = DeadlineRecount::plan(
            store, CourtCalendars::read(store.database()), QStringLiteral("TJSP"), QStringLiteral("Campinas"),
            {day("25/03/2026")}, QStringLiteral("dia incluído"));
        QCOMPARE(recount.checked, 0);
        QVERIFY(recount.isEmpty());

        CourtCalendars::addOfficeDay(store.database(), kToday, QStringLiteral("TJSP"),
                                     closedDay("25/03/2026", QStringLiteral("Falha do sistema")));
        recount = DeadlineRecount::plan(store, CourtCalendars::read(store.database()), QStringLiteral("TJSP"),
                                        {}, {day("25/03/2026")}, QStringLiteral("dia 25/03/2026 incluído"));
        QCOMPARE(recount.checked, 4);
        QCOMPARE(recount.moved.size(), 3);
        QCOMPARE(recount.moved[0].deadline.id, lastDay.id);
        QCOMPARE(recount.moved[0].newDue, day("26/03/2026"));
        QCOMPARE(recount.moved[0].recordName, QStringLiteral("Cliente 2"));
        QCOMPARE(recount.moved[1].deadline.id, crossing.id);
        QCOMPARE(recount.moved[1].newDue, day("27/03/2026"));
        QCOMPARE(recount.moved[2].deadline.id, santos.id);
        // A calendar-day count goes through the day; only its warning moves.
        QCOMPARE(recount.warningMoved.size(), 1);
        QCOMPARE(recount.warningMoved[0].deadline.id, calendarDays.id);
        QCOMPARE(recount.warningMoved[0].newWarning, day("23/03/2026"));
        // Nothing is written until the recount is confirmed.
        QCOMPARE(store.find(crossing.id)->due, day("26/03/2026"));

        // Another station changes one of them meanwhile: it is left as that station left it.
        Deadline other = *store.find(santos.id);
        other.description = QStringLiteral("Réplica à contestação");
        DeadlineStore(env.openBase(), kToday).change(other, other, before);
        const DeadlineRecount::Applied applied = DeadlineRecount::apply(store, recount.moved, recount.reason);
        QCOMPARE(applied.kept, 2);
        QCOMPARE(applied.changedElsewhere, QStringList{QStringLiteral("Réplica (registro 3)")});
        QCOMPARE(store.find(crossing.id)->due, day("27/03/2026"));
        QCOMPARE(store.find(crossing.id)->warning, day("24/03/2026"));
        QVERIFY(store.find(crossing.id)->summary.contains(QStringLiteral("27/03/2026")));
        QCOMPARE(store.find(lastDay.id)->due, day("26/03/2026"));
        QCOMPARE(store.find(santos.id)->due, day("26/03/2026"));
        for (const Deadline& untouched : {before25, federal, done, calendarDays})
            QCOMPARE(store.find(untouched.id)->version, untouched.version);
        const History::Event last = History::ofRecord(store.database(), 1).last();
        QCOMPARE(last.actionName, DeadlineTables::kChangedEvent);
        QCOMPARE(last.before.value("vencimento"), QStringLiteral("2026-03-26"));
        QCOMPARE(last.after.value("vencimento"), QStringLiteral("2026-03-27"));
        QCOMPARE(last.after.value("motivo"), QStringLiteral("Recontado: dia 25/03/2026 incluído"));
    }

    void changedDaysOfTwoActs() {
        CourtAct old;
        old.days = {closedDay("02/04/2026", QStringLiteral("Quinta Santa")),
                    closedDay("24/03/2026", QStringLiteral("Feriado"), QStringLiteral("Campinas"))};
        CourtAct now = old;
        now.days[1].comarca = QStringLiteral("Santos");
        now.days << closedDay("10/07/2026", QStringLiteral("Revolução"));
        QCOMPARE(DeadlineRecount::changedDays(&old, &now), (QList{day("24/03/2026"), day("10/07/2026")}));
        QCOMPARE(DeadlineRecount::changedDays(nullptr, &old), (QList{day("24/03/2026"), day("02/04/2026")}));
        QVERIFY(DeadlineRecount::changedDays(&old, &old).isEmpty());
    }

    // Deleting a record: its open deadlines go too when the user says so, each in the
    // history; otherwise they stay, and come back with the record when it is restored.
    void deletingARecordWithItsDeadlines() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 2);
        DeadlineStore store(env.openBase(), kToday);
        const CourtCalendars calendars;
        for (qint64 code : {1, 2}) {
            store.add(draft(code, QStringLiteral("Contestação"), "05/03/2026", 15), calendars);
            store.add(draft(code, QStringLiteral("Réplica"), "02/03/2026", 5), calendars);
            store.markDone(store.add(draft(code, QStringLiteral("Apelação"), "02/03/2026", 15), calendars),
                           day("04/03/2026"));
        }
        QCOMPARE(DeadlineTables::openOfRecord(store.database(), 1).size(), 2);
        QVERIFY(
            DeadlineTables::openOfRecord(store.database(), 1)[0].startsWith(QStringLiteral("Réplica — ")));

        Connection connection;
        connection.setConnectionString(env.connectionText());
        connection.open();
        SharedTable table(&connection);
        table.open();
        table.first();
        table.remove(true);
        QCOMPARE(store.ofRecord(1).size(), 1); // the done one stays with the record's number
        QVERIFY(store.ofRecord(1)[0].done());
        const QVector<History::Event> events = History::ofRecord(store.database(), 1);
        QCOMPARE(actionsOf(events).mid(events.size() - 3),
                 (QStringList{History::actionName(History::Action::Deleted), DeadlineTables::kDeletedEvent,
                              DeadlineTables::kDeletedEvent}));

        table.remove(false);
        QCOMPARE(store.ofRecord(2).size(), 3);
        History::restore(store.database(), 2);
        QCOMPARE(DeadlineTables::openOfRecord(store.database(), 2).size(), 2);
    }

    // A backup is a base file holding the deadlines, the office's days and imported acts
    // as they were, whether the base is a file or on a server.
    void aBackupCarriesThem() {
        TestEnvironment env;
        env.createBase();
        addNamedRecords(env, 2);
        DeadlineStore store(env.openBase(), kToday);
        store.add(draft(2, QStringLiteral("Réplica"), "05/03/2026", 15), CourtCalendars());
        const Deadline removed =
            store.add(draft(1, QStringLiteral("Contestação"), "05/03/2026", 15), CourtCalendars());
        store.remove(removed); // the highest number given, gone
        CourtCalendars::addOfficeDay(store.database(), kToday, QStringLiteral("TRF3"),
                                     closedDay("25/03/2026", QStringLiteral("Falha do PJe")));
        CourtAct act = CourtActs::shipped().ofCourt(QStringLiteral("TJSP")).value(0);
        act.days.removeLast();
        CourtCalendars::importAct(store.database(), kToday, act);

        const QString target = env.root() + QStringLiteral("copia.mdb");
        DatabaseBackup::copy(store.database(), target);
        const Database copy = Database::openFile(target);
        DeadlineTables::compare(store.database(), copy);
        QCOMPARE(NativeQuery::integers(
                     copy,
                     QStringLiteral("SELECT (SELECT count(*) FROM prazos) + (SELECT count(*) "
                                    "FROM dias_forenses) + (SELECT count(*) FROM atos_forenses)"),
                     {})
                     .value(0),
                 3);
        QCOMPARE(DeadlineStore(copy).ofRecord(2).value(0).summary, store.ofRecord(2).value(0).summary);
        const CourtCalendars copied = CourtCalendars::read(copy);
        QCOMPARE(copied.officeDays(QStringLiteral("TRF3")).size(), 1);
        QCOMPARE(copied.acts().find(QStringLiteral("TJSP"), 2026)->days.size(), act.days.size());
        // The copy goes on numbering after the highest number the base gave.
        DeadlineStore inCopy(copy, kToday);
        QCOMPARE(inCopy.add(draft(1, QStringLiteral("Nova"), "05/03/2026", 5), CourtCalendars()).id,
                 removed.id + 1);
    }
};

QTEST_GUILESS_MAIN(TestDeadlineStore)
#include "tst_deadlinestore.moc"
