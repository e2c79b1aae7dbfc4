#include "calculationstore.h"

#include "calculationtables.h"
#include "common/apperror.h"
#include "data/columns.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace CalculationStore {

using namespace DebtCalculation;

namespace {

constexpr qsizetype kMaxJson = 1024 * 1024;
constexpr int kMaxEntries = 2000;

QString dayText(QDate day) {
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QJsonArray entriesJson(const QList<Entry>& entries) {
    QJsonArray list;
    for (const Entry& entry : entries)
        list.append(QJsonObject{{QStringLiteral("centavos"), QString::number(entry.cents)},
                                {QStringLiteral("data"), dayText(entry.date)}});
    return list;
}

QList<Entry> entriesOf(const QJsonValue& value) {
    const QJsonArray list = value.toArray();
    if (list.size() > kMaxEntries)
        throw AppError(QStringLiteral("O cálculo guardado tem parcelas demais."));
    QList<Entry> entries;
    for (const QJsonValue& item : list) {
        const QJsonObject object = item.toObject();
        bool number = false;
        const qint64 cents = object.value(QLatin1String("centavos")).toString().toLongLong(&number);
        if (!number)
            throw AppError(QStringLiteral("O cálculo guardado tem um valor que não é um número."));
        entries.append(
            {cents, QDate::fromString(object.value(QLatin1String("data")).toString(), Qt::ISODate)});
    }
    return entries;
}

// An enum kept by its number, refused when out of its range.
template <typename E> E choice(const QJsonObject& object, const char* key, E last, E fallback) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return fallback;
    const int number = value.toInt(-1);
    if (number < 0 || number > int(last))
        throw AppError(
            QStringLiteral("O cálculo guardado tem uma escolha desconhecida (%1).").arg(QLatin1String(key)));
    return E(number);
}

Kept keptFrom(NativeQuery::Statement& row) {
    Kept kept;
    kept.id = row.integer(0);
    kept.record = row.integer(1);
    kept.title = row.text(2);
    kept.request = fromJson(row.text(3).toUtf8());
    kept.totalCents = row.integer(4);
    kept.keptAt = QDateTime::fromString(row.text(5), Qt::ISODate);
    kept.keptBy = row.text(6);
    return kept;
}

const QString kSelect =
    QStringLiteral("SELECT id, \"Código\", titulo, pedido, coalesce(total, 0), gravado_em, "
                   "coalesce(gravado_por, '') FROM calculos ");

} // namespace

QByteArray toJson(const Request& request) {
    const QJsonObject object{
        {QStringLiteral("parcelas"), entriesJson(request.installments)},
        {QStringLiteral("pagamentos"), entriesJson(request.payments)},
        {QStringLiteral("data_final"), dayText(request.end)},
        {QStringLiteral("ajuizamento"), dayText(request.filing)},
        {QStringLiteral("regra"), int(request.rule)},
        {QStringLiteral("antes_de_30_08_2024"), int(request.civilBefore)},
        {QStringLiteral("indice"), int(request.index)},
        {QStringLiteral("juros"), int(request.interest)},
        {QStringLiteral("meses"), int(request.months)},
        {QStringLiteral("deflacao"), int(request.deflation)},
        {QStringLiteral("parte_do_mes"), int(request.partOfMonth)},
        {QStringLiteral("selic"), int(request.selicSum)},
        {QStringLiteral("multa_523"), request.fine523},
        {QStringLiteral("honorarios_523"), request.fees523},
        {QStringLiteral("honorarios_milionesimos"), QString::number(request.feesMicro)},
        {QStringLiteral("honorarios_base"), int(request.feesBase)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

Request fromJson(const QByteArray& json) {
    if (json.size() > kMaxJson)
        throw AppError(QStringLiteral("O cálculo guardado é grande demais para ser lido."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw AppError(QStringLiteral("O cálculo guardado não pôde ser lido."));
    const QJsonObject object = document.object();
    Request request;
    request.installments = entriesOf(object.value(QLatin1String("parcelas")));
    request.payments = entriesOf(object.value(QLatin1String("pagamentos")));
    request.end = QDate::fromString(object.value(QLatin1String("data_final")).toString(), Qt::ISODate);
    request.filing = QDate::fromString(object.value(QLatin1String("ajuizamento")).toString(), Qt::ISODate);
    request.rule = choice(object, "regra", Rule::Chosen, Rule::Civil);
    request.civilBefore =
        choice(object, "antes_de_30_08_2024", CivilBefore::SelicAlone, CivilBefore::CourtTableAndOnePercent);
    request.index = choice(object, "indice", Index::TjspTable, Index::Ipca);
    request.interest = choice(object, "juros", Interest::Savings, Interest::OnePercent);
    request.months = choice(object, "meses", Months::CentralBank, Months::Courts);
    request.deflation = choice(object, "deflacao", Deflation::Full, Deflation::KeepNominal);
    request.partOfMonth = choice(object, "parte_do_mes", PartOfMonth::MonthDays, PartOfMonth::ThirtyDays);
    request.selicSum = choice(object, "selic", SelicSum::Compounded, SelicSum::Summed);
    request.fine523 = object.value(QLatin1String("multa_523")).toBool();
    request.fees523 = object.value(QLatin1String("honorarios_523")).toBool();
    request.feesMicro = object.value(QLatin1String("honorarios_milionesimos")).toString().toLongLong();
    request.feesBase = choice(object, "honorarios_base", FeesBase::AfterFine, FeesBase::BeforeFine);
    return request;
}

qint64 keep(const Database& db, const Kept& kept) {
    return WriteTransaction::run(db, [&] {
        const QVariantList values{kept.record,
                                  kept.title.left(200),
                                  QString::fromUtf8(toJson(kept.request)),
                                  dayText(kept.request.end),
                                  kept.totalCents,
                                  kept.keptAt.toUTC().toString(Qt::ISODate),
                                  kept.keptBy.left(200)};
        if (kept.id > 0) {
            NativeQuery::Statement update(
                db,
                QStringLiteral("UPDATE calculos SET \"Código\" = ?, titulo = ?, pedido = ?, data_final = ?, "
                               "total = ?, gravado_em = ?, gravado_por = ? WHERE id = ?"));
            update.bindAll(values + QVariantList{kept.id});
            update.step();
            if (update.changes() == 0)
                throw AppError(
                    QStringLiteral("O cálculo não está mais na base: foi apagado em outra estação."));
            return kept.id;
        }
        NativeQuery::Statement insert(
            db,
            QStringLiteral("INSERT INTO calculos (\"Código\", titulo, pedido, data_final, total, gravado_em, "
                           "gravado_por) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"));
        insert.bindAll(values);
        insert.step();
        return insert.integer(0);
    });
}

QList<Kept> ofRecord(const Database& db, qint64 record) {
    NativeQuery::Statement rows(db, kSelect + QStringLiteral("WHERE \"Código\" = ? ORDER BY id DESC"));
    rows.bindInteger(1, record);
    QList<Kept> kept;
    while (rows.step())
        kept.append(keptFrom(rows));
    return kept;
}

Kept load(const Database& db, qint64 id) {
    NativeQuery::Statement row(db, kSelect + QStringLiteral("WHERE id = ?"));
    row.bindInteger(1, id);
    if (!row.step())
        throw AppError(QStringLiteral("O cálculo nº %1 não está na base.").arg(id));
    return keptFrom(row);
}

void remove(const Database& db, qint64 id) {
    WriteTransaction::run(db, [&] {
        NativeQuery::Statement erase(db, QStringLiteral("DELETE FROM calculos WHERE id = ?"));
        erase.bindInteger(1, id);
        erase.step();
        return 0;
    });
}

RecordNames namesOf(const Database& db, qint64 record) {
    NativeQuery::Statement row(
        db, QStringLiteral("SELECT coalesce(%1, ''), coalesce(%2, '') FROM clientes WHERE %3 = ?")
                .arg(Columns::quoted(QStringLiteral("AGE_NOME")), Columns::quoted(QStringLiteral("AGE_PROC")),
                     Columns::quoted(Columns::kCodigo)));
    row.bindInteger(1, record);
    if (!row.step())
        return {};
    return {true, row.text(0), row.text(1)};
}

} // namespace CalculationStore
