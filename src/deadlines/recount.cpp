#include "recount.h"

#include "common/progress.h"
#include "data/columns.h"
#include "data/historywriter.h"
#include "data/recordreader.h"
#include "data/serverhistory.h"
#include "deadlinetables.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace DeadlineRecount {

namespace {

bool crosses(const Deadlines::Span& span, const QList<QDate>& days) {
    return std::any_of(days.begin(), days.end(), [&span](QDate day) { return span.contains(day); });
}

QString named(const Deadline& deadline) {
    return QStringLiteral("%1 (registro %2)").arg(deadline.description).arg(deadline.code);
}

void fillNames(const Database& db, QList<Item>& items) {
    QVector<qint64> codes;
    for (const Item& item : items)
        codes << item.deadline.code;
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    const StoredRows rows = readRecords(db, codes, {Columns::indexOf(QStringLiteral("AGE_NOME"))});
    QHash<qint64, QString> names;
    for (qsizetype i = 0; i < codes.size(); ++i)
        names.insert(codes[i], rows.present(i) ? QString::fromUtf8(rows.value(i, 0)) : QString());
    for (Item& item : items)
        item.recordName = names.value(item.deadline.code);
}

} // namespace

Recount plan(const DeadlineStore& store, const CourtCalendars& calendars, const QString& court,
             const QString& comarca, const QList<QDate>& days, const QString& reason) {
    Recount recount;
    recount.court = knownCourt(court);
    recount.reason = reason;
    QList<QDate> changed;
    for (QDate day : days)
        if (day.isValid())
            changed << day;
    if (changed.isEmpty())
        return recount;
    const auto [first, last] = std::minmax_element(changed.begin(), changed.end());
    const QList<Deadline> open = store.select(
        QStringLiteral("tribunal = ? AND concluido_em IS NULL AND vencimento >= ? AND data <= ?"),
        {recount.court, DeadlineTables::dateText(*first), DeadlineTables::dateText(*last)});
    const QString ofComarca = foldedForComparison(comarca);
    for (const Deadline& deadline : open) {
        if (!ofComarca.isEmpty() && foldedForComparison(deadline.comarca) != ofComarca)
            continue;
        if (!crosses(deadline.span(), changed))
            continue;
        ++recount.checked;
        try {
            const Deadline counted = store.count(deadline, calendars).deadline;
            const Item item{deadline, {}, counted.due, counted.warning, counted.summary};
            if (counted.due != deadline.due)
                recount.moved.append(item);
            else if (counted.warning != deadline.warning)
                recount.warningMoved.append(item);
        } catch (const AppError& error) {
            recount.failures << QStringLiteral("%1: %2").arg(named(deadline), error.message());
        }
    }
    fillNames(store.database(), recount.moved);
    fillNames(store.database(), recount.warningMoved);
    return recount;
}

QList<QDate> changedDays(const CourtAct* before, const CourtAct* after) {
    const auto entries = [](const CourtAct* act) {
        QSet<QString> set;
        if (act)
            for (const CourtDay& day : act->days)
                set.insert(QStringLiteral("%1|%2|%3")
                               .arg(DeadlineTables::dateText(day.date), DeadlineTables::kindCode(day.kind),
                                    foldedForComparison(day.comarca)));
        return set;
    };
    const QSet<QString> old = entries(before);
    const QSet<QString> now = entries(after);
    QSet<QDate> dates;
    for (const QSet<QString>& difference : {old - now, now - old})
        for (const QString& entry : difference)
            dates.insert(DeadlineTables::dateOf(entry.section(u'|', 0, 0)));
    QList<QDate> sorted(dates.begin(), dates.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

Applied apply(DeadlineStore& store, const QList<Item>& items, const QString& reason) {
    Applied applied;
    if (items.isEmpty())
        return applied;
    const Database& db = store.database();
    const Progress::Scope progress(static_cast<int>(items.size()));
    WriteTransaction transaction(db);
    if (db.isServer())
        ServerHistory::declareReason(db, QStringLiteral("Recontado: ") + reason);
    const Stamp changed = Stamp::now(db, store.clock());
    NativeQuery::Statement update(
        db, QStringLiteral(
                "UPDATE prazos SET vencimento = ?, aviso = ?, resumo = ?, alterado_por = ?, alterado_em = "
                "?, alterado_estacao = ?, versao = versao + 1 WHERE id = ? AND versao = ? AND "
                "concluido_em IS NULL"));
    for (const Item& item : items) {
        const Deadline& deadline = item.deadline;
        update.bindAll({DeadlineTables::dateText(item.newDue), DeadlineTables::dateText(item.newWarning),
                        item.newSummary, changed.user, DeadlineTables::timestamp(changed.when),
                        changed.station, deadline.id, deadline.version});
        update.step();
        const bool written = update.changes() > 0;
        update.reset();
        if (!written) {
            applied.changedElsewhere << named(deadline);
            continue;
        }
        History::Fields before{{QStringLiteral("prazo"), QString::number(deadline.id)},
                               {QStringLiteral("descricao"), deadline.description}};
        History::Fields after = before;
        const auto record = [&](const char* column, QDate old, QDate now) {
            if (old == now)
                return;
            before.insert(QString::fromLatin1(column), DeadlineTables::dateText(old));
            after.insert(QString::fromLatin1(column), DeadlineTables::dateText(now));
        };
        record("vencimento", deadline.due, item.newDue);
        record("aviso", deadline.warning, item.newWarning);
        after.insert(QStringLiteral("motivo"), QStringLiteral("Recontado: ") + reason);
        History::partEvent(db, deadline.code, DeadlineTables::kChangedEvent, before, after, changed.when);
        if (++applied.kept % 256 == 0)
            Progress::step(applied.kept);
    }
    transaction.commit();
    return applied;
}

} // namespace DeadlineRecount
