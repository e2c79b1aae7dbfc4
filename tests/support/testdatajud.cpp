#include "testdatajud.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>
#include <algorithm>

namespace {

QByteArray indexError(const QString& alias) {
    const QString index = QStringLiteral("api_publica_") + alias;
    return QStringLiteral(
               R"({"error":{"root_cause":[{"type":"index_not_found_exception","reason":"no such index [%1]",)"
               R"("resource.type":"index_or_alias","resource.id":"%1","index_uuid":"_na_","index":"%1"}],)"
               R"("type":"index_not_found_exception","reason":"no such index [%1]","resource.type":)"
               R"("index_or_alias","resource.id":"%1","index_uuid":"_na_","index":"%1"},"status":404})")
        .arg(index)
        .toUtf8();
}

const QByteArray kKeyRefused =
    R"({"error":{"root_cause":[{"type":"security_exception","reason":"unable to authenticate with provided )"
    R"(credentials and anonymous access is not allowed for this request","additional_unsuccessful_credentials":)"
    R"("API key: invalid ApiKey value"}],"type":"security_exception","reason":"unable to authenticate with )"
    R"(provided credentials and anonymous access is not allowed for this request"},"status":401})";

qint64 timestampOf(const QJsonObject& hit) {
    const QString text =
        hit.value(QLatin1String("_source")).toObject().value(QLatin1String("@timestamp")).toString();
    return QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

} // namespace

TestDatajud::TestDatajud()
    : m_service([this](const TestWebService::Request& request) { return answer(request); }) {}

QList<TestDatajud::Request> TestDatajud::requests() const {
    QList<Request> requests;
    const QString prefix = QStringLiteral("/api_publica_");
    for (const TestWebService::Request& request : m_service.requests()) {
        const QString path = request.url.path();
        const QString alias = path.startsWith(prefix) && path.endsWith(QStringLiteral("/_search"))
                                  ? path.mid(prefix.size(), path.size() - prefix.size() - 8)
                                  : QString();
        requests.append({alias, QJsonDocument::fromJson(request.body).object(),
                         request.headers.value("authorization"), request.at});
    }
    return requests;
}

void TestDatajud::setHits(const QString& alias, const QJsonArray& hits) {
    m_hits.insert(alias, hits);
}

void TestDatajud::addHits(const QString& alias, const QJsonArray& hits) {
    QJsonArray& held = m_hits[alias];
    for (const QJsonValue& hit : hits)
        held.append(hit);
}

QByteArray TestDatajud::fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonArray TestDatajud::hitsIn(const QString& path) {
    QJsonArray hits;
    for (const QJsonValue& value : QJsonDocument::fromJson(fileBytes(path))
                                       .object()
                                       .value(QLatin1String("hits"))
                                       .toObject()
                                       .value(QLatin1String("hits"))
                                       .toArray()) {
        QJsonObject hit = value.toObject();
        hit.remove(QStringLiteral("sort")); // the stand-in gives its own
        hits.append(hit);
    }
    return hits;
}

QJsonObject TestDatajud::movement(qint64 code, const QString& name, const QString& when) {
    QJsonObject movement{{QStringLiteral("codigo"), code}, {QStringLiteral("dataHora"), when}};
    if (!name.isEmpty())
        movement.insert(QStringLiteral("nome"), name);
    return movement;
}

QJsonObject TestDatajud::hit(const QString& digits, const QString& court, const QString& instance,
                             const QList<QJsonObject>& movements, qint64 timestamp) {
    QJsonArray list;
    for (const QJsonObject& movement : movements)
        list.append(movement);
    const QString id = QStringLiteral("%1_%2_%3").arg(court, instance, digits);
    return {{QStringLiteral("_index"), QStringLiteral("api_publica_") + court.toLower()},
            {QStringLiteral("_id"), id},
            {QStringLiteral("_source"),
             QJsonObject{
                 {QStringLiteral("numeroProcesso"), digits},
                 {QStringLiteral("tribunal"), court},
                 {QStringLiteral("grau"), instance},
                 {QStringLiteral("classe"),
                  QJsonObject{{QStringLiteral("codigo"), 7},
                              {QStringLiteral("nome"), QStringLiteral("Procedimento Comum Cível")}}},
                 {QStringLiteral("orgaoJulgador"),
                  QJsonObject{{QStringLiteral("codigo"), 1},
                              {QStringLiteral("nome"), QStringLiteral("1ª Vara Cível")}}},
                 {QStringLiteral("assuntos"),
                  QJsonArray{
                      QJsonObject{{QStringLiteral("codigo"), 7780},
                                  {QStringLiteral("nome"), QStringLiteral("Indenização por Dano Moral")}}}},
                 {QStringLiteral("@timestamp"),
                  QDateTime::fromMSecsSinceEpoch(timestamp, QTimeZone::utc()).toString(Qt::ISODateWithMs)},
                 {QStringLiteral("dataHoraUltimaAtualizacao"), QStringLiteral("2024-05-02T12:03:20.257Z")},
                 {QStringLiteral("movimentos"), list}}}};
}

TestWebService::Response TestDatajud::answer(const TestWebService::Request& request) {
    using Response = TestWebService::Response;
    if (request.method != "POST")
        return TestWebService::answer(405, {});
    const QString path = request.url.path();
    const QString prefix = QStringLiteral("/api_publica_");
    const QString alias = path.startsWith(prefix) && path.endsWith(QStringLiteral("/_search"))
                              ? path.mid(prefix.size(), path.size() - prefix.size() - 8)
                              : QString();
    const QJsonObject query = QJsonDocument::fromJson(request.body).object();
    const QString asked = query.value(QLatin1String("query"))
                              .toObject()
                              .value(QLatin1String("match"))
                              .toObject()
                              .value(QLatin1String("numeroProcesso"))
                              .toString();
    const Fault fault = !m_truncated.isEmpty() && asked == m_truncated ? Fault{Fault::Kind::Truncated}
                        : m_faults.isEmpty()                           ? Fault{Fault::Kind::Normal}
                                                                       : m_faults.takeFirst();
    switch (fault.kind) {
    case Fault::Kind::Normal:
    case Fault::Kind::Partial:
        break;
    case Fault::Kind::TooManyRequests:
        return TestWebService::answer(429, "Too Many Requests",
                                      fault.text.isEmpty() ? QByteArray()
                                                           : "Retry-After: " + fault.text + "\r\n");
    case Fault::Kind::Status: {
        const int status = fault.text.toInt();
        return TestWebService::answer(
            status, status == 401
                        ? kKeyRefused
                        : QByteArray(R"({"error":{"type":"exception","reason":"falha de teste"},"status":)") +
                              fault.text + '}');
    }
    case Fault::Kind::Cut:
        return {Response::Kind::Cut};
    case Fault::Kind::Truncated:
        return {Response::Kind::Truncated, 200, page(alias, query, false)};
    case Fault::Kind::Answer:
        return TestWebService::answer(200, fault.text);
    }
    if (request.headers.value("authorization") != "APIKey " + key().toLatin1())
        return TestWebService::answer(401, kKeyRefused);
    if (!m_hits.contains(alias))
        return TestWebService::answer(404, indexError(alias));
    return TestWebService::answer(200, page(alias, query, fault.kind == Fault::Kind::Partial));
}

QByteArray TestDatajud::page(const QString& alias, const QJsonObject& query, bool partial) const {
    const QString digits = query.value(QLatin1String("query"))
                               .toObject()
                               .value(QLatin1String("match"))
                               .toObject()
                               .value(QLatin1String("numeroProcesso"))
                               .toString();
    QList<QJsonObject> found;
    for (const QJsonValue& value : m_hits.value(alias)) {
        const QJsonObject hit = value.toObject();
        if (hit.value(QLatin1String("_source"))
                .toObject()
                .value(QLatin1String("numeroProcesso"))
                .toString() == digits)
            found.append(hit);
    }
    std::stable_sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return timestampOf(a) < timestampOf(b);
    });
    const QJsonArray after = query.value(QLatin1String("search_after")).toArray();
    const qsizetype size = std::max(1, query.value(QLatin1String("size")).toInt(10));
    QJsonArray hits;
    for (const QJsonObject& hit : found) {
        const qint64 timestamp = timestampOf(hit);
        if (!after.isEmpty() && timestamp <= after.at(0).toInteger())
            continue;
        if (hits.size() >= size)
            break;
        QJsonObject sorted = hit;
        sorted.insert(QStringLiteral("sort"), QJsonArray{timestamp});
        hits.append(sorted);
    }
    const QJsonObject answer{
        {QStringLiteral("took"), 12},
        {QStringLiteral("timed_out"), partial},
        {QStringLiteral("_shards"), QJsonObject{{QStringLiteral("total"), 7},
                                                {QStringLiteral("successful"), partial ? 6 : 7},
                                                {QStringLiteral("skipped"), 0},
                                                {QStringLiteral("failed"), partial ? 1 : 0}}},
        {QStringLiteral("hits"),
         QJsonObject{
             {QStringLiteral("total"), QJsonObject{{QStringLiteral("value"), found.size()},
                                                   {QStringLiteral("relation"), QStringLiteral("eq")}}},
             {QStringLiteral("max_score"), 13.9},
             {QStringLiteral("hits"), hits}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}
