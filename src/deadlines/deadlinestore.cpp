#include "deadlinestore.h"

#include "data/historywriter.h"
#include "deadlinetables.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

namespace {

constexpr qsizetype kMaxDescriptionLength = 200;
constexpr qsizetype kMaxComarcaLength = 100;

const QString kColumns = QStringLiteral(
    "id, \"Código\", descricao, evento, data, aberta_em, dias, contagem, dobro, sem_suspensao, tribunal, "
    "comarca, vencimento, aviso, aviso_dias, resumo, concluido_em, lancado_por, lancado_em, lancado_estacao, "
    "alterado_por, alterado_em, alterado_estacao, versao");

QDateTime timeOf(const QString& stored) {
    return QDateTime::fromString(stored, Qt::ISODate);
}

Deadline fromRow(const NativeQuery::Statement& row) {
    Deadline deadline;
    deadline.id = row.integer(0);
    deadline.code = row.integer(1);
    deadline.description = row.text(2);
    deadline.request.event = DeadlineTables::eventOf(row.text(3)).value_or(Deadlines::Event::Notice);
    deadline.request.date = DeadlineTables::dateOf(row.text(4));
    deadline.request.openedOn = DeadlineTables::dateOf(row.text(5));
    deadline.request.days = static_cast<int>(row.integer(6));
    deadline.request.counting =
        DeadlineTables::countingOf(row.text(7)).value_or(Deadlines::Counting::BusinessDays);
    deadline.request.doubled = row.integer(8) != 0;
    deadline.request.suspensionLifted = row.integer(9) != 0;
    deadline.court = row.text(10);
    deadline.comarca = row.text(11);
    deadline.due = DeadlineTables::dateOf(row.text(12));
    deadline.warning = DeadlineTables::dateOf(row.text(13));
    if (!row.text(14).isEmpty())
        deadline.warningDays = static_cast<int>(row.integer(14));
    deadline.summary = row.text(15);
    deadline.doneOn = DeadlineTables::dateOf(row.text(16));
    deadline.entered = {row.text(17), timeOf(row.text(18)), row.text(19)};
    deadline.changed = {row.text(20), timeOf(row.text(21)), row.text(22)};
    deadline.version = row.integer(23);
    return deadline;
}

QVariant nullWhenEmpty(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The request's columns and what it was counted to, in the order of kRequestColumns.
const QString kRequestColumns = QStringLiteral(
    "descricao, evento, data, aberta_em, dias, contagem, dobro, sem_suspensao, tribunal, comarca, "
    "vencimento, aviso, aviso_dias, resumo");

QVariantList requestValues(const Deadline& deadline) {
    const Deadlines::Request& request = deadline.request;
    const bool opens = request.event == Deadlines::Event::ElectronicDomicile;
    return {deadline.description,
            DeadlineTables::eventCode(request.event),
            DeadlineTables::dateText(request.date),
            nullWhenEmpty(opens ? DeadlineTables::dateText(request.openedOn) : QString()),
            qint64(request.days),
            DeadlineTables::countingCode(request.counting),
            qint64(request.doubled ? 1 : 0),
            qint64(request.suspensionLifted ? 1 : 0),
            deadline.court,
            deadline.comarca,
            DeadlineTables::dateText(deadline.due),
            DeadlineTables::dateText(deadline.warning),
            deadline.warningDays ? QVariant(qint64(*deadline.warningDays)) : QVariant(),
            deadline.summary};
}

QVariantList stampValues(const Stamp& stamp) {
    return {stamp.user, DeadlineTables::timestamp(stamp.when), stamp.station};
}

// The fields of a change: those that differ, with the deadline's number and name in both.
std::pair<History::Fields, History::Fields> changedFields(const History::Fields& before,
                                                          const History::Fields& after) {
    History::Fields old;
    History::Fields now;
    for (auto field = after.begin(); field != after.end(); ++field) {
        if (before.value(field.key()) == field.value())
            continue;
        old.insert(field.key(), before.value(field.key()));
        now.insert(field.key(), field.value());
    }
    for (const QString& name : {QStringLiteral("prazo"), QStringLiteral("descricao")}) {
        old.insert(name, before.value(name));
        now.insert(name, after.value(name, before.value(name)));
    }
    return {old, now};
}

[[noreturn]] void changedElsewhere() {
    throw DeadlineChangedElsewhere(
        QStringLiteral("Este prazo foi alterado ou excluído em outra estação depois de aberto aqui. Nada foi "
                       "gravado: veja-o como está agora e faça de novo a alteração, se ainda for o caso."));
}

void checkText(const Deadline& deadline) {
    if (deadline.description.trimmed().isEmpty())
        throw AppError(QStringLiteral("Informe a descrição do prazo (Contestação, Apelação...)."));
    if (deadline.description.size() > kMaxDescriptionLength)
        throw AppError(QStringLiteral("A descrição pode ter até %1 caracteres.").arg(kMaxDescriptionLength));
    if (deadline.comarca.size() > kMaxComarcaLength)
        throw AppError(
            QStringLiteral("O nome da comarca pode ter até %1 caracteres.").arg(kMaxComarcaLength));
    if (deadline.warningDays && (*deadline.warningDays < 0 || *deadline.warningDays > 60))
        throw AppError(QStringLiteral("O aviso deve vir de 0 a 60 dias com expediente antes do vencimento."));
}

} // namespace

DeadlineStore::DeadlineStore(Database db, Clock clock) : m_db(std::move(db)), m_clock(clock) {}

QList<Deadline> DeadlineStore::select(const QString& condition, const QVariantList& values,
                                      const QString& order) const {
    if (!DeadlineTables::present(m_db))
        return {};
    NativeQuery::Statement rows(
        m_db, QStringLiteral("SELECT %1 FROM prazos WHERE %2 ORDER BY %3").arg(kColumns, condition, order));
    rows.bindAll(values);
    QList<Deadline> found;
    while (rows.step())
        found.append(fromRow(rows));
    return found;
}

QList<Deadline> DeadlineStore::ofRecord(qint64 code) const {
    return select(QStringLiteral("\"Código\" = ?"), {code},
                  QStringLiteral("concluido_em IS NOT NULL, vencimento, id"));
}

std::optional<Deadline> DeadlineStore::find(qint64 id) const {
    const QList<Deadline> found = select(QStringLiteral("id = ?"), {id});
    return found.isEmpty() ? std::nullopt : std::optional<Deadline>(found.front());
}

DeadlineStore::Counted DeadlineStore::count(const Deadline& deadline, const CourtCalendars& calendars) const {
    Counted counted{deadline, {}};
    Deadline& result = counted.deadline;
    result.description = deadline.description.simplified();
    result.comarca = deadline.comarca.simplified();
    if (result.court.trimmed().isEmpty())
        throw AppError(QStringLiteral("Escolha o tribunal do prazo."));
    result.court = knownCourt(deadline.court);
    if (result.request.event != Deadlines::Event::ElectronicDomicile)
        result.request.openedOn = {};
    const CourtCalendar calendar = calendars.calendar(result.court, result.comarca);
    counted.result = Deadlines::count(calendar, result.request);
    result.due = counted.result.due;
    result.warning = Deadlines::warningDate(calendar, result.due, result.warningDays.value_or(m_warningDays));
    result.summary = counted.result.summary;
    return counted;
}

Deadline DeadlineStore::add(const Deadline& draft, const CourtCalendars& calendars) {
    Deadline deadline = count(draft, calendars).deadline;
    checkText(deadline);
    WriteTransaction transaction(m_db);
    if (NativeQuery::integers(m_db, QStringLiteral("SELECT 1 FROM clientes WHERE \"Código\" = ?"),
                              {draft.code})
            .isEmpty())
        throw AppError(
            QStringLiteral("O registro %1 não está mais na base: o prazo não foi gravado.").arg(draft.code));
    deadline.entered = Stamp::now(m_db, m_clock);
    deadline.changed = {};
    deadline.doneOn = {};
    deadline.version = 1;
    NativeQuery::Statement insert(
        m_db, QStringLiteral("INSERT INTO prazos (\"Código\", %1, lancado_por, lancado_em, lancado_estacao, "
                             "versao) VALUES (?, %2, ?, ?, ?, 1) RETURNING id")
                  .arg(kRequestColumns, QStringList(14, QStringLiteral("?")).join(QStringLiteral(", "))));
    insert.bindAll(QVariantList{deadline.code} + requestValues(deadline) + stampValues(deadline.entered));
    if (insert.step())
        deadline.id = insert.integer(0);
    insert.reset();
    History::partEvent(m_db, deadline.code, DeadlineTables::kAddedEvent, {},
                       DeadlineTables::storedFields(m_db, deadline.id), deadline.entered.when);
    transaction.commit();
    return deadline;
}

Deadline DeadlineStore::change(const Deadline& original, const Deadline& changed,
                               const CourtCalendars& calendars) {
    Deadline deadline = count(changed, calendars).deadline;
    checkText(deadline);
    deadline.id = original.id;
    deadline.code = original.code;
    deadline.entered = original.entered;
    deadline.doneOn = original.doneOn;
    WriteTransaction transaction(m_db);
    const History::Fields before = DeadlineTables::storedFields(m_db, original.id);
    deadline.changed = Stamp::now(m_db, m_clock);
    NativeQuery::Statement update(
        m_db,
        QStringLiteral("UPDATE prazos SET (%1, alterado_por, alterado_em, alterado_estacao) = (%2, ?, ?, ?), "
                       "versao = versao + 1 WHERE id = ? AND versao = ?")
            .arg(kRequestColumns, QStringList(14, QStringLiteral("?")).join(QStringLiteral(", "))));
    update.bindAll(requestValues(deadline) + stampValues(deadline.changed) +
                   QVariantList{original.id, original.version});
    update.step();
    if (update.changes() == 0)
        changedElsewhere();
    const History::Fields after = DeadlineTables::storedFields(m_db, original.id);
    if (before == after)
        return original; // nothing differs: the transaction goes without a trace
    const auto [old, now] = changedFields(before, after);
    History::partEvent(m_db, deadline.code, DeadlineTables::kChangedEvent, old, now, deadline.changed.when);
    transaction.commit();
    deadline.version = original.version + 1;
    return deadline;
}

Deadline DeadlineStore::write(const Deadline& original, const Deadline& changed, const QString& action) {
    WriteTransaction transaction(m_db);
    const History::Fields before = DeadlineTables::storedFields(m_db, original.id);
    Deadline deadline = changed;
    deadline.changed = Stamp::now(m_db, m_clock);
    NativeQuery::Statement update(
        m_db, QStringLiteral("UPDATE prazos SET concluido_em = ?, alterado_por = ?, alterado_em = ?, "
                             "alterado_estacao = ?, versao = versao + 1 WHERE id = ? AND versao = ?"));
    update.bindAll(QVariantList{nullWhenEmpty(DeadlineTables::dateText(deadline.doneOn))} +
                   stampValues(deadline.changed) + QVariantList{original.id, original.version});
    update.step();
    if (update.changes() == 0)
        changedElsewhere();
    const auto [old, now] = changedFields(before, DeadlineTables::storedFields(m_db, original.id));
    History::partEvent(m_db, deadline.code, action, old, now, deadline.changed.when);
    transaction.commit();
    deadline.version = original.version + 1;
    return deadline;
}

Deadline DeadlineStore::markDone(const Deadline& deadline, QDate on) {
    if (!on.isValid())
        throw AppError(QStringLiteral("Informe o dia em que o prazo foi cumprido."));
    Deadline done = deadline;
    done.doneOn = on;
    return write(deadline, done, DeadlineTables::kDoneEvent);
}

Deadline DeadlineStore::reopen(const Deadline& deadline) {
    Deadline open = deadline;
    open.doneOn = {};
    return write(deadline, open, DeadlineTables::kChangedEvent);
}

void DeadlineStore::remove(const Deadline& deadline) {
    WriteTransaction transaction(m_db);
    const History::Fields before = DeadlineTables::storedFields(m_db, deadline.id);
    NativeQuery::Statement remove(m_db, QStringLiteral("DELETE FROM prazos WHERE id = ? AND versao = ?"));
    remove.bindAll({deadline.id, deadline.version});
    remove.step();
    if (remove.changes() == 0)
        changedElsewhere();
    History::partEvent(m_db, deadline.code, DeadlineTables::kDeletedEvent, before, {}, m_clock.now());
    transaction.commit();
}
