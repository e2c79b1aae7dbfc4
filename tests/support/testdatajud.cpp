#include "testdatajud.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>

namespace {

constexpr qsizetype kMaxRequest = 1024 * 1024;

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

QByteArray reasonOf(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Error";
    }
}

qint64 timestampOf(const QJsonObject& hit) {
    const QString text =
        hit.value(QLatin1String("_source")).toObject().value(QLatin1String("@timestamp")).toString();
    return QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch();
}

} // namespace

TestDatajud::TestDatajud() : m_server(std::make_unique<QTcpServer>()) {
    connect(m_server.get(), &QTcpServer::newConnection, this, &TestDatajud::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost))
        m_failure = m_server->errorString();
    m_clock.start();
}

TestDatajud::~TestDatajud() {
    m_server->close();
}

QString TestDatajud::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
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

void TestDatajud::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void TestDatajud::readRequest(QTcpSocket* socket) {
    if (socket->property("answered").toBool())
        return;
    const QByteArray data = socket->property("data").toByteArray() + socket->readAll();
    if (data.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    socket->setProperty("data", data);
    const qsizetype headEnd = data.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    qsizetype length = 0;
    QByteArray authorization;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "authorization")
            authorization = value;
    }
    const QByteArray body = data.mid(headEnd + 4);
    if (body.size() < length)
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine.at(0) != "POST") {
        reply(socket, 405, "Method Not Allowed", {});
        return;
    }
    answer(socket, requestLine.at(1), authorization, body.left(length));
}

void TestDatajud::answer(QTcpSocket* socket, const QByteArray& path, const QByteArray& authorization,
                         const QByteArray& body) {
    const QString text = QString::fromUtf8(path);
    const QString prefix = QStringLiteral("/api_publica_");
    const QString alias = text.startsWith(prefix) && text.endsWith(QStringLiteral("/_search"))
                              ? text.mid(prefix.size(), text.size() - prefix.size() - 8)
                              : QString();
    const QJsonObject query = QJsonDocument::fromJson(body).object();
    m_requests.append({alias, query, authorization, m_clock.elapsed()});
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
        reply(socket, 429, "Too Many Requests", "Too Many Requests",
              fault.text.isEmpty() ? QByteArray() : "Retry-After: " + fault.text + "\r\n");
        return;
    case Fault::Kind::Status: {
        const int status = fault.text.toInt();
        reply(socket, status, reasonOf(status),
              status == 401
                  ? kKeyRefused
                  : QByteArray(R"({"error":{"type":"exception","reason":"falha de teste"},"status":)") +
                        fault.text + '}');
        return;
    }
    case Fault::Kind::Cut:
        socket->abort();
        return;
    case Fault::Kind::Truncated: {
        const QByteArray whole = page(alias, query, false);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(whole.size()) + "\r\nConnection: close\r\n\r\n" +
                      whole.left(whole.size() / 2));
        socket->flush();
        // Closed once the client has the answer's head: a connection cut mid-answer, which the
        // client's network layer never sends again by itself.
        QTimer::singleShot(200, socket, [socket] { socket->disconnectFromHost(); });
        return;
    }
    case Fault::Kind::Answer:
        reply(socket, 200, "OK", fault.text);
        return;
    }
    if (authorization != "APIKey " + key().toLatin1()) {
        reply(socket, 401, "Unauthorized", kKeyRefused);
        return;
    }
    if (!m_hits.contains(alias)) {
        reply(socket, 404, "Not Found", indexError(alias));
        return;
    }
    reply(socket, 200, "OK", page(alias, query, fault.kind == Fault::Kind::Partial));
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

void TestDatajud::reply(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body,
                        const QByteArray& extraHeaders) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" +
                  body);
    socket->disconnectFromHost();
}
