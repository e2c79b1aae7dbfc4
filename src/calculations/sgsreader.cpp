#include "sgsreader.h"

#include "common/apperror.h"
#include "exact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace SgsReader {

QList<std::pair<QDate, qint64>> parse(const QByteArray& body, const IndexSeries::Definition& series,
                                      int* leftAside) {
    const QString name = QStringLiteral("%1 (SGS %2)").arg(series.name).arg(series.sgs);
    const auto refuse = [&](const QString& why) {
        return AppError(
            QStringLiteral("O SGS respondeu à série %1 com algo que não é a lista de valores esperada: %2.")
                .arg(name, why));
    };
    if (body.size() > kMaxBytes)
        throw refuse(QStringLiteral("a resposta é grande demais"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw refuse(QStringLiteral("não é uma lista"));
    const QJsonArray entries = document.array();
    if (entries.size() > kMaxEntries)
        throw refuse(QStringLiteral("valores demais"));
    QList<std::pair<QDate, qint64>> months;
    int aside = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue date = entry.value(QLatin1String("data"));
        const QJsonValue value = entry.value(QLatin1String("valor"));
        if (!entries.at(i).isObject() || !date.isString() || !value.isString())
            throw refuse(QStringLiteral("o valor %1 não tem data e valor").arg(i + 1));
        const QDate day = QDate::fromString(date.toString(), QStringLiteral("dd/MM/yyyy"));
        if (!day.isValid())
            throw refuse(QStringLiteral("a data \"%1\" não existe").arg(date.toString().left(20)));
        // The API sends each number as text ("0.42"), read exactly.
        const QString text = value.toString();
        qint64 micro = 0;
        if (!Exact::parsePercent(text, micro) || micro <= -100 * Exact::kPercentMicro)
            throw refuse(
                QStringLiteral("o valor de %1 não é um número (\"%2\")").arg(date.toString(), text.left(20)));
        if (series.daily && day.day() != 1) {
            ++aside;
            continue;
        }
        const QDate month(day.year(), day.month(), 1);
        if (!months.isEmpty() && month <= months.last().first)
            throw refuse(QStringLiteral("o mês %1 veio fora de ordem ou repetido")
                             .arg(month.toString(QStringLiteral("MM/yyyy"))));
        months.append({month, micro});
    }
    if (leftAside)
        *leftAside = aside;
    return months;
}

} // namespace SgsReader
