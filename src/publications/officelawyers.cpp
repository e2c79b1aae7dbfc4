#include "officelawyers.h"

#include "common/apperror.h"
#include "gazetteparser.h"
#include "publicationtables.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

namespace OfficeLawyers {

namespace {

constexpr qsizetype kMaxName = 200;

QString dateText(QDate date) {
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// The day before the first day a lawyer's default fetch asks for.
QDate effectiveThrough(const Stored& stored, QDate today) {
    return stored.fetchedThrough.isValid() ? stored.fetchedThrough : today.addDays(-kFirstFetchDays - 1);
}

} // namespace

QList<Stored> all(const Database& db) {
    NativeQuery::Statement rows(
        db, QStringLiteral("SELECT id, nome, oab_numero, oab_uf, coalesce(buscado_ate, '') "
                           "FROM %1 ORDER BY nome, oab_uf, oab_numero")
                .arg(PublicationTables::kLawyers));
    QList<Stored> lawyers;
    while (rows.step())
        lawyers.append({rows.integer(0),
                        {rows.text(1), {rows.text(2), rows.text(3)}},
                        QDate::fromString(rows.text(4), Qt::ISODate)});
    return lawyers;
}

QList<OfficeLawyer> lawyers(const Database& db) {
    QList<OfficeLawyer> list;
    for (const Stored& stored : all(db))
        list.append(stored.lawyer);
    return list;
}

qint64 add(const Database& db, const QString& name, const QString& oabNumber, const QString& oabState) {
    const QString cleanName = GazetteParser::cleanLine(name);
    if (cleanName.isEmpty())
        throw AppError(QStringLiteral("Informe o nome do advogado."));
    if (cleanName.size() > kMaxName)
        throw AppError(QStringLiteral("O nome do advogado tem mais de %1 letras.").arg(kMaxName));
    const OabRegistration oab = OabRegistration::from(oabNumber, oabState);
    if (oab.state.isEmpty())
        throw AppError(QStringLiteral("Escolha o estado (UF) da inscrição na OAB."));
    if (!oab.isValid())
        throw AppError(QStringLiteral("\"%1\" não é um número de inscrição na OAB: use só os números, e a "
                                      "letra final quando houver (123456 ou 12345A).")
                           .arg(GazetteParser::cleanLine(oabNumber).left(40)));
    // A transaction of its own, so that a lost answer to it is settled as every save is.
    WriteTransaction transaction(db);
    qint64 id = 0;
    {
        NativeQuery::Statement insert(
            db, QStringLiteral(
                    "INSERT INTO %1 (nome, oab_numero, oab_uf) VALUES (?, ?, ?) ON CONFLICT DO NOTHING "
                    "RETURNING id")
                    .arg(PublicationTables::kLawyers));
        insert.bindAll({cleanName, oab.number, oab.state});
        if (!insert.step())
            throw AppError(
                QStringLiteral("A inscrição OAB %1 já está cadastrada entre os advogados do escritório.")
                    .arg(oab.text()));
        id = insert.integer(0);
    }
    transaction.commit();
    return id;
}

bool remove(const Database& db, qint64 id) {
    WriteTransaction transaction(db);
    int removed = 0;
    {
        NativeQuery::Statement removal(
            db, QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(PublicationTables::kLawyers));
        removal.bindInteger(1, id);
        removal.step();
        removed = removal.changes();
    }
    transaction.commit();
    return removed > 0;
}

Period defaultPeriod(const QList<Stored>& lawyers, QDate today) {
    QDate from = today.addDays(-kFirstFetchDays);
    if (!lawyers.isEmpty()) {
        from = today;
        for (const Stored& stored : lawyers)
            from = std::min(from, effectiveThrough(stored, today).addDays(1));
    }
    return {std::min(from, today), today};
}

void fetched(const Database& db, const QList<OabRegistration>& registrations, QDate from, QDate to,
             QDate fetchedOn) {
    const QDate completeThrough = std::min(to, fetchedOn.addDays(-1));
    NativeQuery::Statement update(db, QStringLiteral("UPDATE %1 SET buscado_ate = ? WHERE id = ? AND "
                                                     "coalesce(buscado_ate, '') = ?")
                                          .arg(PublicationTables::kLawyers));
    for (const Stored& stored : all(db)) {
        if (!registrations.contains(stored.lawyer.oab))
            continue;
        const QDate through = effectiveThrough(stored, fetchedOn);
        // A fetch that leaves a gap after the days fetched before does not close it.
        if (from > through.addDays(1) || completeThrough <= through)
            continue;
        update.bindAll({dateText(completeThrough), stored.id, dateText(stored.fetchedThrough)});
        update.step();
        update.reset();
    }
}

} // namespace OfficeLawyers
