#include "entrysheet.h"

#include "courts/courtcalendar.h"
#include "data/columns.h"
#include "data/deadlinetables.h"
#include "storage/nativequery.h"

#include <algorithm>
#include <tuple>

namespace EntrySheet {

namespace {

QDateTime timeOf(const QString& stored) {
    return QDateTime::fromString(stored, Qt::ISODate);
}

// Whether a stored moment falls on the day: its own date, as the station that wrote it
// kept it.
bool onDay(const QString& stored, const QString& day) {
    return stored.startsWith(day);
}

} // namespace

QList<Entry> ofDay(const Database& db, QDate day) {
    if (!DeadlineTables::present(db) || !day.isValid())
        return {};
    // Moments are kept as ISO 8601 texts with the station's own offset: the day's texts run
    // from its date up to the next day's.
    const QString first = DeadlineTables::dateText(day);
    const QString end = DeadlineTables::dateText(day.addDays(1));
    const QString code = Columns::quoted(Columns::kCodigo);
    NativeQuery::Statement rows(
        db, QStringLiteral(
                "SELECT p.id, p.%1, p.descricao, p.tribunal, p.vencimento, p.concluido_em, "
                "p.lancado_por, p.lancado_em, p.lancado_estacao, p.alterado_por, p.alterado_em, "
                "p.alterado_estacao, c.%1, c.\"AGE_NOME\", c.\"AGE_PROC\" FROM prazos p LEFT JOIN clientes c "
                "ON c.%1 = p.%1 WHERE (p.lancado_em >= ? AND p.lancado_em < ?) OR (p.alterado_em >= ? "
                "AND p.alterado_em < ?)")
                .arg(code));
    rows.bindAll({first, end, first, end});
    QList<Entry> entries;
    while (rows.step()) {
        Entry entry;
        entry.id = rows.integer(0);
        entry.code = rows.integer(1);
        entry.description = rows.text(2);
        entry.court = rows.text(3);
        entry.due = DeadlineTables::dateOf(rows.text(4));
        entry.doneOn = DeadlineTables::dateOf(rows.text(5));
        entry.recordPresent = !rows.text(12).isEmpty();
        entry.name = rows.text(13);
        entry.caseNumber = rows.text(14);
        if (onDay(rows.text(7), first)) {
            entry.kind = Entry::Kind::Entered;
            entry.stamp = {rows.text(6), timeOf(rows.text(7)), rows.text(8)};
            entries << entry;
        }
        if (onDay(rows.text(10), first)) {
            entry.kind = Entry::Kind::Changed;
            entry.stamp = {rows.text(9), timeOf(rows.text(10)), rows.text(11)};
            entries << entry;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.stamp.when, a.id, a.kind) < std::tie(b.stamp.when, b.id, b.kind);
    });
    return entries;
}

QStringList titles(const QString& nameTitle, const QString& caseTitle) {
    return {QStringLiteral("Hora"),
            QStringLiteral("Ação"),
            QStringLiteral("Usuário"),
            QStringLiteral("Estação"),
            nameTitle,
            caseTitle,
            QStringLiteral("Prazo"),
            QStringLiteral("Vencimento"),
            QStringLiteral("Situação")};
}

QStringList cells(const Entry& entry) {
    const QString name =
        entry.recordPresent ? entry.name : QStringLiteral("(registro %1 excluído)").arg(entry.code);
    const QString state = entry.doneOn.isValid()
                              ? QStringLiteral("Concluído em %1").arg(entry.doneOn.toString(u"dd/MM/yyyy"))
                              : QStringLiteral("Em aberto");
    return {entry.stamp.when.isValid() ? entry.stamp.when.toString(QStringLiteral("HH:mm")) : QString(),
            entry.kind == Entry::Kind::Entered ? QStringLiteral("Lançado") : QStringLiteral("Alterado"),
            entry.stamp.user,
            entry.stamp.station,
            name,
            entry.caseNumber,
            QStringLiteral("%1 (%2)").arg(entry.description, entry.court),
            dateWithWeekday(entry.due),
            state};
}

} // namespace EntrySheet
