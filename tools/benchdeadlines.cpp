#include "benchdeadlines.h"

#include "courts/usualdeadlines.h"
#include "deadlines/calendarstore.h"
#include "deadlines/deadlineprinting.h"
#include "deadlines/deadlinestore.h"
#include "deadlines/deadlinetables.h"
#include "deadlines/recount.h"
#include "deadlines/weeklist.h"
#include "deadlines/weekwindow.h"
#include "storage/nativequery.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QRandomGenerator>

namespace Bench {

namespace {

// The benchmark office's today.
const QDate kToday(2026, 3, 5);
const QDate kFirstNotice(2012, 1, 2);
const QDate kLastNotice(2026, 3, 20);
// Deadlines noticed since this day are counted on the calendars; older ones are long done.
const QDate kCountedSince = kToday.addDays(-120);
// The day added to TJSP's calendar: open deadlines noticed in the weeks before cross it.
const QDate kDayAdded(2026, 3, 25);

const QStringList kDropped = {QStringLiteral("ix_prazos_registro"), QStringLiteral("ix_prazos_tribunal"),
                              QStringLiteral("ix_prazos_abertos"), QStringLiteral("ix_prazos_lancado"),
                              QStringLiteral("ix_prazos_alterado")};

QString court(QRandomGenerator& random) {
    const int pick = random.bounded(100);
    return pick < 70 ? QStringLiteral("TJSP") : pick < 90 ? QStringLiteral("TRF3") : QStringLiteral("TRT2");
}

Deadlines::Event event(QRandomGenerator& random) {
    const int pick = random.bounded(10);
    return pick < 6   ? Deadlines::Event::Notice
           : pick < 9 ? Deadlines::Event::GazetteAvailability
                      : Deadlines::Event::ElectronicDomicile;
}

QString stamp(QDate day) {
    return DeadlineTables::timestamp(QDateTime(day, QTime(10, 15)));
}

} // namespace

qint64 deadlineCount(const Database& db) {
    if (!DeadlineTables::present(db))
        return 0;
    return NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM prazos"), {}).value(0);
}

void generateDeadlines(const Database& db, int records) {
    QRandomGenerator random(20261213);
    const QList<UsualDeadlines::Entry>& usual = UsualDeadlines::defaults();
    const CourtCalendars calendars;
    const DeadlineStore counter(db);
    const qint64 span = kFirstNotice.daysTo(kLastNotice);
    for (const QString& index : kDropped)
        NativeQuery::exec(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(index));
    db.beginWrite();
    NativeQuery::Statement insert(
        db, QStringLiteral(
                "INSERT INTO prazos (\"Código\", descricao, evento, data, aberta_em, dias, contagem, dobro, "
                "sem_suspensao, tribunal, comarca, vencimento, aviso, resumo, concluido_em, lancado_por, "
                "lancado_em, lancado_estacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '', ?, ?, ?, ?, "
                "'bench', ?, 'bench')"));
    for (int code = 1; code <= records; ++code) {
        for (int n = 0; n < kDeadlinesPerRecord; ++n) {
            const UsualDeadlines::Entry& kind = usual[random.bounded(static_cast<int>(usual.size()))];
            Deadline deadline;
            deadline.code = code;
            deadline.description = kind.description;
            deadline.court = court(random);
            deadline.request.event = event(random);
            deadline.request.date = kFirstNotice.addDays(random.bounded(span + 1));
            deadline.request.days = kind.days;
            deadline.request.counting = kind.counting;
            deadline.request.doubled = random.bounded(20) == 0;
            if (deadline.request.event == Deadlines::Event::ElectronicDomicile && random.bounded(2) == 0)
                deadline.request.openedOn = deadline.request.date.addDays(random.bounded(1, 10));
            QDate done;
            if (deadline.request.date >= kCountedSince) {
                deadline = counter.count(deadline, calendars).deadline;
                if (deadline.due < kToday.addDays(-3) && random.bounded(10) != 0)
                    done = deadline.due.addDays(-random.bounded(4));
            } else {
                // Long done: its dates are near enough; no window counts it again.
                const int days = deadline.request.days * (deadline.request.doubled ? 2 : 1);
                deadline.due = deadline.request.date.addDays(days * 7 / 5 + 1);
                deadline.warning = deadline.due.addDays(-2);
                done = deadline.due.addDays(-random.bounded(4));
            }
            insert.bindAll(
                {qint64(code), deadline.description, DeadlineTables::eventCode(deadline.request.event),
                 DeadlineTables::dateText(deadline.request.date),
                 deadline.request.openedOn.isValid()
                     ? QVariant(DeadlineTables::dateText(deadline.request.openedOn))
                     : QVariant(),
                 qint64(deadline.request.days), DeadlineTables::countingCode(deadline.request.counting),
                 qint64(deadline.request.doubled ? 1 : 0), deadline.court,
                 DeadlineTables::dateText(deadline.due), DeadlineTables::dateText(deadline.warning),
                 deadline.summary, done.isValid() ? QVariant(DeadlineTables::dateText(done)) : QVariant(),
                 stamp(deadline.request.date.addDays(1))});
            insert.step();
            insert.reset();
        }
    }
    DeadlineTables::create(db); // the indexes, made once over every row
    db.commit();
}

QList<Step> deadlineSteps(const Database& db, int records) {
    QList<Step> steps;
    QRandomGenerator random(20261214);
    constexpr int kRuns = 21;
    const Clock clock = Clock::fixedAt(kToday);
    DeadlineStore store(db, clock);

    // "Prazos" opened on a record: its deadlines and the calendars they are counted on.
    QList<qint64> codes;
    for (int run = 0; run < kRuns; ++run)
        codes << 1 + random.bounded(records);
    int shown = 0;
    int run = 0;
    steps.append(
        {QStringLiteral("open a record's deadlines"),
         medianOfRuns(kRuns,
                      [&] {
                          const CourtCalendars calendars = CourtCalendars::read(db);
                          shown += static_cast<int>(store.ofRecord(codes[run++]).size());
                      }),
         QStringLiteral("SELECT * FROM prazos WHERE \"Código\" = %1 ORDER BY concluido_em IS NOT NULL, "
                        "vencimento, id;")
             .arg(codes.first()),
         QStringLiteral("%1 deadlines a record, median of %2").arg(shown / kRuns).arg(kRuns), kRuns});

    // A new deadline counted as it is typed, then kept with its history.
    const CourtCalendars calendars = CourtCalendars::read(db);
    const QList<UsualDeadlines::Entry>& usual = UsualDeadlines::defaults();
    QList<Deadline> typed;
    for (int i = 0; i < kRuns; ++i) {
        Deadline deadline;
        deadline.code = codes[i];
        deadline.description = usual[i % usual.size()].description;
        deadline.request.days = usual[i % usual.size()].days;
        deadline.request.counting = usual[i % usual.size()].counting;
        deadline.request.date = kToday.addDays(-random.bounded(10));
        deadline.request.event = event(random);
        deadline.court = court(random);
        typed << deadline;
    }
    run = 0;
    steps.append({QStringLiteral("count a new deadline"),
                  medianOfRuns(kRuns, [&] { store.count(typed[run++], calendars); }),
                  {},
                  QStringLiteral("due date and memory, median of %1").arg(kRuns),
                  kRuns});
    run = 0;
    QList<qint64> added;
    steps.append({QStringLiteral("store a new deadline"),
                  medianOfRuns(kRuns, [&] { added << store.add(typed[run++], calendars).id; }),
                  {},
                  QStringLiteral("counted, with its history, one transaction, median of %1").arg(kRuns),
                  kRuns});
    for (const qint64 id : added)
        store.remove(*store.find(id));

    // A day added to TJSP's calendar: the open deadlines crossing it counted again and the
    // list of those that move, as "Calendário Forense" makes it; then the new dates kept.
    CourtDay closed;
    closed.date = kDayAdded;
    closed.reason = QStringLiteral("Indisponibilidade do sistema");
    DeadlineRecount::Recount recount;
    const double recountMs = timed([&] {
        CourtCalendars::addOfficeDay(db, clock, QStringLiteral("TJSP"), closed);
        recount = DeadlineRecount::plan(store, CourtCalendars::read(db), QStringLiteral("TJSP"), {},
                                        {kDayAdded}, QStringLiteral("dia incluído"));
        DeadlineRecount::apply(store, recount.warningMoved, recount.reason);
    });
    const QString crossing =
        QStringLiteral("SELECT p.*, c.AGE_NOME FROM prazos p JOIN clientes c ON c.\"Código\" = "
                       "p.\"Código\" WHERE tribunal = 'TJSP' AND concluido_em IS NULL AND "
                       "vencimento >= '%1' AND data <= '%1';")
            .arg(DeadlineTables::dateText(kDayAdded));
    steps.append({QStringLiteral("recount after a day is added"), recountMs, crossing,
                  QStringLiteral("%L1 open deadlines cross it, %L2 move")
                      .arg(recount.checked)
                      .arg(recount.moved.size())});
    DeadlineRecount::Applied applied;
    steps.append({QStringLiteral("keep the recounted dates"),
                  timed([&] { applied = DeadlineRecount::apply(store, recount.moved, recount.reason); }),
                  {},
                  QStringLiteral("%L1 deadlines written with their history").arg(applied.kept)});

    // The day removed and the deadlines counted back, so the next run finds the base as it was.
    for (const OfficeDay& day : CourtCalendars::read(db).officeDays(QStringLiteral("TJSP")))
        CourtCalendars::removeOfficeDay(db, day.id);
    const DeadlineRecount::Recount back =
        DeadlineRecount::plan(store, CourtCalendars::read(db), QStringLiteral("TJSP"), {}, {kDayAdded},
                              QStringLiteral("dia excluído"));
    DeadlineRecount::apply(store, back.moved, back.reason);
    DeadlineRecount::apply(store, back.warningMoved, back.reason);
    return steps;
}

QList<Step> weekSteps(const Database& db) {
    constexpr int kRuns = 21;
    constexpr int kScreenRows = 40;
    QList<Step> steps;
    const QStringList lawyers = WeekList::lawyers(db);
    const CourtCalendars calendars = CourtCalendars::read(db);
    const WeekList week = WeekList::select(db, WeekList::bounds(WeekList::Period::Week, kToday, calendars));
    // The lawyer of the week's first deadline.
    const QString someLawyer = week.isEmpty() ? QString() : week.row(0).lawyer;
    for (const QString& lawyer : {QString(), someLawyer}) {
        qsizetype listed = 0;
        const double ms = medianOfRuns(kRuns, [&] {
            const CourtCalendars calendars = CourtCalendars::read(db);
            (void)WeekList::lawyers(db);
            const WeekList list = WeekList::select(
                db, WeekList::bounds(WeekList::Period::Week, kToday, calendars),
                lawyer.isEmpty() ? LawyerNames::Choice::everyone() : LawyerNames::Choice::lawyer(lawyer));
            for (qsizetype row = 0; row < std::min<qsizetype>(kScreenRows, list.size()); ++row)
                (void)list.row(row);
            listed = list.size();
        });
        const QString shell =
            QStringLiteral("SELECT p.*, c.AGE_NOME, c.AGE_PROC, c.AGE_ADV FROM prazos p JOIN clientes c ON "
                           "c.\"Código\" = p.\"Código\" WHERE concluido_em IS NULL AND vencimento <= '%1'%2 "
                           "ORDER BY vencimento, id LIMIT %3;")
                .arg(DeadlineTables::dateText(kToday.addDays(11)),
                     lawyer.isEmpty() ? QString() : QStringLiteral(" AND c.AGE_ADV = '%1'").arg(lawyer))
                .arg(kScreenRows);
        steps.append({lawyer.isEmpty() ? QStringLiteral("Prazos da Semana")
                                       : QStringLiteral("Prazos da Semana, one lawyer"),
                      ms, shell,
                      QStringLiteral("%L1 open deadlines listed, %L2 lawyers offered; median of %3")
                          .arg(listed)
                          .arg(lawyers.size())
                          .arg(kRuns),
                      kRuns});
    }
    return steps;
}

int deadlinesPdf(const Database& db, const QString& pdfPath, int rows) {
    const QVector<qint64> ids = NativeQuery::integers(
        db, QStringLiteral("SELECT id FROM prazos ORDER BY vencimento, id LIMIT %1").arg(rows), {});
    bool whole = false;
    const double ms = timed([&] {
        DeadlinePrinting::Document document;
        document.heading.office = QStringLiteral("Escritório");
        document.heading.title = QStringLiteral("Prazos da Semana");
        document.heading.printed = kToday.startOfDay();
        document.titles =
            QStringList{QStringLiteral("Vencimento"), QStringLiteral("Situação"), QStringLiteral("Nome"),
                        QStringLiteral("Processo"),   QStringLiteral("Prazo"),    QStringLiteral("Advogado")};
        WeekWindow::addRows(document, db, ids, kToday);
        QPdfWriter writer(pdfPath);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        whole = DeadlinePrinting::paint(writer, document);
    });
    out() << ms << ' ' << peakMemoryMB() << ' ' << (whole ? ids.size() : 0) << Qt::endl;
    return whole ? 0 : 1;
}

} // namespace Bench
