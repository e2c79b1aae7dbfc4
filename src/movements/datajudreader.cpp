#include "datajudreader.h"

#include "common/apperror.h"
#include "publications/gazetteparser.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace DatajudReader {

namespace {

constexpr qsizetype kMaxName = 2000;
constexpr qsizetype kMaxShort = 200;
constexpr qsizetype kMaxSortValues = 10;
constexpr qsizetype kMaxDigits = 40;
// The largest whole number a JSON number holds exactly.
constexpr double kMaxExact = 9007199254740992.0;

QString quoted(const QString& field) {
    return u'"' + field + u'"';
}

// Where in the answer a field is, for the messages: "resultado 2, movimento 14".
class Place {
  public:
    Place() = default;
    Place(qsizetype hit, qsizetype movement = -1) : m_hit(hit), m_movement(movement) {}

    [[noreturn]] void fail(const QString& field, const QString& problem) const {
        QString where;
        if (m_hit >= 0)
            where = QStringLiteral("resultado %1").arg(m_hit + 1);
        if (m_movement >= 0)
            where += QStringLiteral(", movimento %1").arg(m_movement + 1);
        const QString text = QStringLiteral("o campo %1 %2.").arg(quoted(field), problem);
        throw AppError(where.isEmpty() ? text : where + QStringLiteral(": ") + text);
    }

    // A text; absent or null is empty.
    QString text(const QJsonObject& in, const QString& field, qsizetype maxSize) const {
        const QJsonValue value = in.value(field);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isString())
            fail(field, QStringLiteral("não é um texto"));
        const QString text = value.toString();
        if (text.size() > maxSize)
            fail(field,
                 QStringLiteral("tem %1 caracteres, mais que os %2 admitidos").arg(text.size()).arg(maxSize));
        return text;
    }
    QString line(const QJsonObject& in, const QString& field, qsizetype maxSize) const {
        return GazetteParser::cleanLine(text(in, field, maxSize));
    }
    // A line cut to `maxSize` with a mark, where a longer one would be refused.
    QString clipped(const QJsonObject& in, const QString& field, qsizetype maxSize) const {
        const QJsonValue value = in.value(field);
        if (value.isString() && value.toString().size() > maxSize)
            return GazetteParser::cleanLine(value.toString().left(maxSize - 1)) + u'…';
        return line(in, field, maxSize);
    }

    // A whole number, as a JSON number or a text of digits; absent or null is -1.
    qint64 number(const QJsonObject& in, const QString& field) const {
        const QJsonValue value = in.value(field);
        if (value.isUndefined() || value.isNull())
            return -1;
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number >= 0 && number <= kMaxExact && std::floor(number) == number)
                return static_cast<qint64>(number);
        } else if (value.isString()) {
            const QString digits = value.toString().trimmed();
            bool whole = !digits.isEmpty() && digits.size() <= 15;
            for (const QChar ch : digits)
                whole = whole && ch >= u'0' && ch <= u'9';
            if (whole)
                return digits.toLongLong();
        }
        fail(field, QStringLiteral("não é um número inteiro"));
    }

    // An object; absent or null is empty.
    QJsonObject object(const QJsonObject& in, const QString& field) const {
        const QJsonValue value = in.value(field);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isObject())
            fail(field, QStringLiteral("não é um objeto"));
        return value.toObject();
    }

    // A list no longer than `most`; absent or null is empty.
    QJsonArray list(const QJsonObject& in, const QString& field, qsizetype most) const {
        const QJsonValue value = in.value(field);
        if (value.isUndefined() || value.isNull())
            return {};
        if (!value.isArray())
            fail(field, QStringLiteral("não é uma lista"));
        const QJsonArray list = value.toArray();
        if (list.size() > most)
            fail(field,
                 QStringLiteral("tem %1 elementos, mais que os %2 admitidos").arg(list.size()).arg(most));
        return list;
    }

    // A date and time: ISO 8601 with or without a zone ("2018-10-30T14:06:24.000Z"), or
    // yyyyMMddHHmmss as some courts send it, as text or number. Without a zone the time is
    // the courts' own, Brasília's.
    QDateTime time(const QJsonObject& in, const QString& field, bool required) const {
        const QJsonValue value = in.value(field);
        if (value.isUndefined() || value.isNull()) {
            if (required)
                fail(field, QStringLiteral("falta"));
            return {};
        }
        QString text;
        if (value.isDouble()) {
            const double number = value.toDouble();
            if (number < 0 || number > kMaxExact || std::floor(number) != number)
                fail(field, QStringLiteral("não é uma data e hora"));
            text = QString::number(static_cast<qint64>(number));
        } else {
            text = this->text(in, field, kMaxShort).trimmed();
        }
        const QDateTime when = timeOf(text);
        if (!when.isValid() || when.date().year() < 1900 || when.date().year() > 2200)
            fail(field,
                 QStringLiteral("não é uma data e hora: %1").arg(GazetteParser::cleanLine(text.left(40))));
        return when.toUTC();
    }

  private:
    static QDateTime timeOf(const QString& text) {
        static const QTimeZone brasilia(QByteArrayLiteral("America/Sao_Paulo"));
        static const QRegularExpression compact(
            QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})$"));
        static const QRegularExpression iso(QStringLiteral(
            "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?"
            "(Z|[+-]\\d{2}:?\\d{2})?)?$"));
        QRegularExpressionMatch match = compact.match(text);
        if (!match.hasMatch())
            match = iso.match(text);
        if (!match.hasMatch())
            return {};
        const auto part = [&](int n) { return match.captured(n).toInt(); };
        const QDate date(part(1), part(2), part(3));
        const QString fraction = match.captured(7);
        const int milliseconds = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, u'0').toInt();
        const QTime time(part(4), part(5), part(6), milliseconds);
        if (!date.isValid() || !time.isValid())
            return {};
        const QString zone = match.lastCapturedIndex() >= 8 ? match.captured(8) : QString();
        if (zone.isEmpty())
            return QDateTime(date, time, brasilia);
        if (zone == u"Z")
            return QDateTime(date, time, QTimeZone::utc());
        const QString digits = QString(zone).remove(u':');
        const int offset = (digits.mid(1, 2).toInt() * 60 + digits.mid(3, 2).toInt()) * 60;
        if (offset > 14 * 3600)
            return {};
        return QDateTime(date, time, QTimeZone(zone.startsWith(u'-') ? -offset : offset));
    }

    qsizetype m_hit = -1;
    qsizetype m_movement = -1;
};

// The name of a part of a case: {"codigo", "nome"}; the code when it has no name.
QString nameOf(const Place& place, const QJsonObject& object,
               const QString& nameField = QStringLiteral("nome")) {
    const QString name = place.line(object, nameField, kMaxName);
    if (!name.isEmpty())
        return name;
    const qint64 code = place.number(object, QStringLiteral("codigo"));
    return code >= 0 ? QStringLiteral("código %1").arg(code) : QString();
}

// "tipo de documento: Certidão" from {"descricao": "tipo_de_documento", "nome": "Certidão"}.
QString complementOf(const Place& place, const QJsonValue& value) {
    if (!value.isObject())
        place.fail(QStringLiteral("complementosTabelados"),
                   QStringLiteral("tem um elemento que não é um objeto"));
    const QJsonObject complement = value.toObject();
    const QString name = place.clipped(complement, QStringLiteral("nome"), kMaxName);
    QString description = place.clipped(complement, QStringLiteral("descricao"), kMaxName);
    description.replace(u'_', u' ');
    const qint64 code = place.number(complement, QStringLiteral("valor"));
    const QString value_ = name.isEmpty() && code >= 0 ? QString::number(code) : name;
    if (description.isEmpty())
        return value_;
    if (value_.isEmpty())
        return description;
    return description + QStringLiteral(": ") + value_;
}

QString divisionOf(const Place& place, const QJsonObject& in) {
    const QJsonObject organ = place.object(in, QStringLiteral("orgaoJulgador"));
    QString name = place.line(organ, QStringLiteral("nome"), kMaxName);
    if (name.isEmpty())
        name = place.line(organ, QStringLiteral("nomeOrgao"), kMaxName);
    return name;
}

// The subjects: a list of {"codigo", "nome"}, or of such lists as some courts send it.
QStringList subjectsOf(const Place& place, const QJsonObject& source) {
    const QString field = QStringLiteral("assuntos");
    QStringList subjects;
    const auto add = [&](const QJsonValue& value) {
        if (!value.isObject())
            place.fail(field, QStringLiteral("tem um elemento que não é um objeto"));
        const QString name = nameOf(place, value.toObject());
        if (!name.isEmpty() && !subjects.contains(name))
            subjects << name;
    };
    qsizetype seen = 0;
    for (const QJsonValue& entry : place.list(source, field, kMaxSubjects)) {
        const QJsonArray group = entry.isArray() ? entry.toArray() : QJsonArray{entry};
        seen += group.size();
        if (seen > kMaxSubjects)
            place.fail(field, QStringLiteral("tem mais que os %1 assuntos admitidos").arg(kMaxSubjects));
        for (const QJsonValue& subject : group)
            add(subject);
    }
    return subjects;
}

Movement movementOf(const QJsonValue& value, const CaseHit& hit, qsizetype hitIndex, qsizetype index) {
    const Place place(hitIndex, index);
    if (!value.isObject())
        place.fail(QStringLiteral("movimentos"), QStringLiteral("tem aqui um elemento que não é um objeto"));
    const QJsonObject object = value.toObject();
    Movement movement;
    movement.code = std::max<qint64>(0, place.number(object, QStringLiteral("codigo")));
    movement.name = place.clipped(object, QStringLiteral("nome"), kMaxName);
    movement.when = place.time(object, QStringLiteral("dataHora"), true);
    for (const QJsonValue& complement :
         place.list(object, QStringLiteral("complementosTabelados"), kMaxComplements)) {
        const QString text = complementOf(place, complement);
        if (!text.isEmpty())
            movement.complements << text;
    }
    movement.division = divisionOf(place, object);
    if (movement.division.isEmpty())
        movement.division = hit.division;
    movement.instance = hit.instance;
    movement.court = hit.court;
    return movement;
}

QString digitsOf(const Place& place, const QJsonObject& source) {
    const QString field = QStringLiteral("numeroProcesso");
    const QJsonValue value = source.value(field);
    QString text;
    if (value.isDouble()) {
        const qint64 number = place.number(source, field);
        text = QString::number(number).rightJustified(20, u'0');
    } else {
        text = place.text(source, field, kMaxDigits);
    }
    QString digits;
    for (const QChar ch : text)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    if (digits.isEmpty())
        place.fail(field, QStringLiteral("falta ou não tem dígitos"));
    return digits;
}

// Identical movements in one hit are told apart by their order among them.
void countOccurrences(QList<Movement>& movements) {
    QHash<QString, int> seen;
    for (Movement& movement : movements)
        movement.occurrence = seen[movement.key()]++;
}

CaseHit hitOf(const QJsonValue& value, qsizetype index, QStringList& setAside) {
    const Place place(index);
    if (!value.isObject())
        throw AppError(QStringLiteral("o resultado %1 da resposta não é um objeto.").arg(index + 1));
    const QJsonObject object = value.toObject();
    const QJsonValue sourceValue = object.value(QLatin1String("_source"));
    if (!sourceValue.isObject())
        place.fail(QStringLiteral("_source"),
                   sourceValue.isUndefined() ? QStringLiteral("falta") : QStringLiteral("não é um objeto"));
    const QJsonObject source = sourceValue.toObject();
    CaseHit hit;
    hit.id = place.line(object, QStringLiteral("_id"), kMaxShort);
    hit.digits = digitsOf(place, source);
    hit.court = place.line(source, QStringLiteral("tribunal"), kMaxShort);
    hit.instance = place.line(source, QStringLiteral("grau"), kMaxShort);
    hit.className = nameOf(place, place.object(source, QStringLiteral("classe")));
    hit.subjects = subjectsOf(place, source);
    hit.division = divisionOf(place, source);
    hit.system = nameOf(place, place.object(source, QStringLiteral("sistema")));
    hit.updatedAt = place.time(source, QStringLiteral("dataHoraUltimaAtualizacao"), false);
    const QJsonArray movements = place.list(source, QStringLiteral("movimentos"), kMaxMovements);
    hit.movements.reserve(movements.size());
    for (qsizetype i = 0; i < movements.size(); ++i) {
        try {
            hit.movements.append(movementOf(movements.at(i), hit, index, i));
        } catch (const AppError& error) {
            setAside << error.message();
        }
    }
    // Those numbered before this one are counted alike whatever the order the court sent.
    countOccurrences(hit.movements);
    return hit;
}

QJsonArray sortOf(const QJsonObject& hit, qsizetype index) {
    const Place place(index);
    const QJsonArray sort = place.list(hit, QStringLiteral("sort"), kMaxSortValues);
    for (const QJsonValue& value : sort) {
        if (value.isString() && value.toString().size() > kMaxShort)
            place.fail(QStringLiteral("sort"), QStringLiteral("tem um valor longo demais"));
        if (!value.isString() && !value.isDouble())
            place.fail(QStringLiteral("sort"), QStringLiteral("tem um valor que não é texto nem número"));
    }
    return sort;
}

QJsonObject answerObject(const QByteArray& body) {
    if (body.size() > kMaxBytes)
        throw AppError(QStringLiteral("a resposta tem %1 bytes, mais que os %2 admitidos.")
                           .arg(body.size())
                           .arg(kMaxBytes));
    if (body.trimmed().isEmpty())
        throw AppError(QStringLiteral("a resposta veio vazia."));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw AppError(QStringLiteral("a resposta não é JSON válido (%1, no byte %2).")
                           .arg(error.errorString())
                           .arg(error.offset));
    if (!document.isObject())
        throw AppError(QStringLiteral("a resposta não é um objeto JSON."));
    return document.object();
}

} // namespace

Answer parse(const QByteArray& body) {
    const QJsonObject answer = answerObject(body);
    if (answer.contains(QLatin1String("error"))) {
        const QString reason = errorOf(body);
        throw AppError(reason.isEmpty() ? QStringLiteral("o DataJud informou um erro sem dizer qual.")
                                        : QStringLiteral("o DataJud informou: %1").arg(reason));
    }
    const Place place;
    Answer result;
    const QJsonValue timedOut = answer.value(QLatin1String("timed_out"));
    if (!timedOut.isUndefined() && !timedOut.isNull() && !timedOut.isBool())
        place.fail(QStringLiteral("timed_out"), QStringLiteral("não é verdadeiro nem falso"));
    const qint64 failedShards =
        place.number(place.object(answer, QStringLiteral("_shards")), QStringLiteral("failed"));
    result.partial = timedOut.toBool() || failedShards > 0;

    const QJsonValue hitsValue = answer.value(QLatin1String("hits"));
    if (!hitsValue.isObject())
        throw AppError(hitsValue.isUndefined()
                           ? QStringLiteral("a resposta não traz o objeto \"hits\".")
                           : QStringLiteral("o campo \"hits\" da resposta não é um objeto."));
    const QJsonObject hits = hitsValue.toObject();
    const QJsonValue total = hits.value(QLatin1String("total"));
    if (total.isObject())
        result.total = place.number(total.toObject(), QStringLiteral("value"));
    else
        result.total = place.number(hits, QStringLiteral("total"));

    const QJsonValue listValue = hits.value(QLatin1String("hits"));
    if (!listValue.isArray())
        throw AppError(listValue.isUndefined()
                           ? QStringLiteral("a resposta não traz a lista \"hits.hits\".")
                           : QStringLiteral("o campo \"hits.hits\" da resposta não é uma lista."));
    const QJsonArray list = listValue.toArray();
    if (list.size() > kMaxHits)
        throw AppError(QStringLiteral("a resposta traz %1 resultados, mais que os %2 admitidos.")
                           .arg(list.size())
                           .arg(kMaxHits));
    result.hits.reserve(list.size());
    for (qsizetype index = 0; index < list.size(); ++index) {
        try {
            result.hits.append(hitOf(list.at(index), index, result.setAside));
        } catch (const AppError& error) {
            result.setAside << error.message();
        }
        if (index == list.size() - 1)
            result.lastSort = sortOf(list.at(index).toObject(), index);
    }
    return result;
}

QString errorOf(const QByteArray& body) {
    if (body.size() > 1024 * 1024)
        return {};
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QLatin1String("error"));
    QString text;
    if (error.isString()) {
        text = error.toString();
    } else if (error.isObject()) {
        const QJsonObject object = error.toObject();
        const QString type = object.value(QLatin1String("type")).toString();
        const QString reason = object.value(QLatin1String("reason")).toString();
        text = type.isEmpty() ? reason : reason.isEmpty() ? type : type + QStringLiteral(": ") + reason;
    }
    text = GazetteParser::cleanLine(text.left(2000));
    return text.size() > 300 ? text.left(299) + u'…' : text;
}

} // namespace DatajudReader
