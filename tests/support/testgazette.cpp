#include "testgazette.h"

#include <QDate>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>

namespace {

constexpr qsizetype kMaxRequest = 64 * 1024;

// The number's digits without leading zeros: how the gazette compares a query with its items.
QString digitsOf(const QString& number) {
    QString digits;
    for (const QChar ch : number)
        if (ch.isDigit() && !(digits.isEmpty() && ch == u'0'))
            digits += ch;
    return digits;
}

// The state's letters written in front of a number, when there are.
QString statePrefixOf(const QString& number) {
    const QString trimmed = number.trimmed().toUpper();
    return trimmed.size() > 2 && trimmed.at(0).isLetter() && trimmed.at(1).isLetter() ? trimmed.left(2)
                                                                                      : QString();
}

bool namesLawyer(const QJsonObject& item, const QString& number, const QString& state,
                 TestGazette::Filter filter) {
    if (filter == TestGazette::Filter::None)
        return true;
    for (const QJsonValue& entry : item.value(QLatin1String("destinatarioadvogados")).toArray()) {
        const QJsonObject lawyer = entry.toObject().value(QLatin1String("advogado")).toObject();
        const QJsonValue oab = lawyer.value(QLatin1String("numero_oab"));
        const QString itsNumber = oab.isDouble() ? QString::number(oab.toInteger()) : oab.toString();
        QString itsState = statePrefixOf(itsNumber);
        if (itsState.isEmpty())
            itsState = lawyer.value(QLatin1String("uf_oab")).toString().trimmed().toUpper();
        if (digitsOf(itsNumber) == digitsOf(number) &&
            (filter == TestGazette::Filter::NumberOnly || itsState == state))
            return true;
    }
    return false;
}

QByteArray reasonOf(int status) {
    switch (status) {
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

// What the gazette's content network answers a country it does not serve.
const QByteArray kRefusedCountry =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
    "\"http://www.w3.org/TR/html4/loose.dtd\">\n<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" "
    "CONTENT=\"text/html; charset=iso-8859-1\">\n<TITLE>ERROR: The request could not be satisfied</TITLE>\n"
    "</HEAD><BODY>\n<H1>403 ERROR</H1>\n<H2>The request could not be satisfied.</H2>\n<HR noshade "
    "size=\"1px\">\n"
    "The Amazon CloudFront distribution is configured to block access from your country.\n</BODY></HTML>";

} // namespace

TestGazette::TestGazette(Transport transport) {
    if (transport == Transport::Https) {
        QByteArray key;
        if (!makeCertificate(m_certificate, key))
            return;
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(QSslKey(key, QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A secure server gives its connections once their handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestGazette::acceptConnections);
    connect(m_server.get(), &QTcpServer::newConnection, this, &TestGazette::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost))
        m_failure = m_server->errorString();
}

TestGazette::~TestGazette() {
    if (m_server)
        m_server->close();
}

bool TestGazette::makeCertificate(QSslCertificate& certificate, QByteArray& key) {
    const QString keyPath = m_dir.filePath(QStringLiteral("chave.pem"));
    const QString certificatePath = m_dir.filePath(QStringLiteral("certificado.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        m_failure = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAllStandardError()) +
                    openssl.errorString();
        return false;
    }
    QFile keyFile(keyPath), certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("openssl não gravou o certificado.");
        return false;
    }
    key = keyFile.readAll();
    certificate = QSslCertificate(certificateFile.readAll());
    return !certificate.isNull();
}

void TestGazette::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

QUrl TestGazette::address() const {
    const bool secure = !m_certificate.isNull();
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server ? m_server->serverPort() : 0));
}

QJsonArray TestGazette::itemsIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("items")).toArray();
}

void TestGazette::readRequest(QTcpSocket* socket) {
    if (socket->property("answered").toBool())
        return;
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    if (head.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine.at(0) != "GET") {
        reply(socket, 405, "Method Not Allowed", {});
        return;
    }
    answer(socket, QUrl(QString::fromLatin1(requestLine.at(1))));
}

void TestGazette::answer(QTcpSocket* socket, const QUrl& url) {
    const QUrlQuery query(url);
    m_requests.append(query);
    if (url.path() != u"/api/v1/comunicacao") {
        reply(socket, 404, "Not Found", R"({"status":"error","message":"Not Found"})");
        return;
    }
    const Fault fault = m_faults.isEmpty() ? Fault{Fault::Kind::Normal} : m_faults.takeFirst();
    switch (fault.kind) {
    case Fault::Kind::Normal:
        reply(socket, 200, "OK", page(query));
        return;
    case Fault::Kind::TooManyRequests:
        reply(socket, 429, "Too Many Requests", R"({"status":"error","message":"Too Many Requests"})",
              fault.text.isEmpty() ? QByteArray() : "Retry-After: " + fault.text + "\r\n");
        return;
    case Fault::Kind::ServerError:
        reply(socket, 500, "Internal Server Error",
              R"({"status":"error","message":"O sistema está muito ocupado. Tente novamente mais tarde."})");
        return;
    case Fault::Kind::Status: {
        const int status = fault.text.toInt();
        reply(socket, status, reasonOf(status),
              status == 403 ? kRefusedCountry : R"({"status":"error","message":"Erro"})");
        return;
    }
    case Fault::Kind::Unprocessable:
        reply(socket, 422, "Unprocessable Entity",
              R"({"status":"error","message":"O campo numeroOab deve ser numérico."})");
        return;
    case Fault::Kind::Truncated: {
        const QByteArray body = page(query);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body.left(body.size() / 2));
        socket->disconnectFromHost();
        return;
    }
    case Fault::Kind::Cut:
        socket->abort();
        return;
    case Fault::Kind::Silent:
        return;
    case Fault::Kind::Answer:
        reply(socket, 200, "OK", fault.text);
        return;
    case Fault::Kind::Huge:
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1073741824\r\n\r\n"
            "{\"count\":1,\"items\":[");
        return;
    case Fault::Kind::Raw:
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        socket->write(fault.text);
        socket->disconnectFromHost();
        return;
    }
}

QByteArray TestGazette::page(const QUrlQuery& query) const {
    const QString number = query.queryItemValue(QStringLiteral("numeroOab"));
    const QString state = query.queryItemValue(QStringLiteral("ufOab"));
    const QDate from =
        QDate::fromString(query.queryItemValue(QStringLiteral("dataDisponibilizacaoInicio")), Qt::ISODate);
    const QDate to =
        QDate::fromString(query.queryItemValue(QStringLiteral("dataDisponibilizacaoFim")), Qt::ISODate);
    QJsonArray found;
    for (const QJsonValue& value : m_items) {
        const QJsonObject item = value.toObject();
        const QDate day = QDate::fromString(
            item.value(QLatin1String("data_disponibilizacao")).toString().left(10), Qt::ISODate);
        if ((!day.isValid() || (day >= from && day <= to)) && namesLawyer(item, number, state, m_filter))
            found.append(item);
    }
    const qsizetype asked = std::max(1, query.queryItemValue(QStringLiteral("itensPorPagina")).toInt());
    const qsizetype size = m_pageSize > 0 ? m_pageSize : asked;
    const qsizetype step = m_repeat && size > 1 ? size - 1 : size;
    const qsizetype pageNumber = std::max(1, query.queryItemValue(QStringLiteral("pagina")).toInt());
    QJsonArray items;
    for (qsizetype at = (pageNumber - 1) * step; at < found.size() && items.size() < size; ++at)
        items.append(found.at(at));
    QJsonObject answer{{QStringLiteral("status"), QStringLiteral("success")},
                       {QStringLiteral("message"), QStringLiteral("Consulta realizada com sucesso")},
                       {QStringLiteral("count"), m_announcedCount >= 0 ? m_announcedCount : found.size()},
                       {QStringLiteral("items"), items}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

void TestGazette::reply(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body,
                        const QByteArray& extraHeaders) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n" + extraHeaders + "Connection: close\r\n\r\n" +
                  body);
    socket->disconnectFromHost();
}
