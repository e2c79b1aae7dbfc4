#include "testwebservice.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qsizetype kMaxRequest = 1024 * 1024;

} // namespace

TestWebService::TestWebService(Handler handler, Transport transport) : m_handler(std::move(handler)) {
    m_clock.start();
    if (transport == Transport::Https) {
        QByteArray key;
        if (!makeCertificate(key))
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
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &TestWebService::acceptConnections);
    connect(m_server.get(), &QTcpServer::newConnection, this, &TestWebService::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost))
        m_failure = m_server->errorString();
}

TestWebService::~TestWebService() {
    if (m_server)
        m_server->close();
}

QByteArray TestWebService::reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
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

bool TestWebService::makeCertificate(QByteArray& key) {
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
    m_certificate = QSslCertificate(certificateFile.readAll());
    return !m_certificate.isNull();
}

QUrl TestWebService::address() const {
    const bool secure = !m_certificate.isNull();
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(secure ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server ? m_server->serverPort() : 0));
}

void TestWebService::acceptConnections() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void TestWebService::readRequest(QTcpSocket* socket) {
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
    Request request;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    if (data.size() - headEnd - 4 < length)
        return;
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3) {
        reply(socket, answer(400, {}));
        return;
    }
    request.method = requestLine.at(0);
    request.url = QUrl(QString::fromLatin1(requestLine.at(1)));
    request.body = data.mid(headEnd + 4, length);
    request.at = m_clock.elapsed();
    m_requests.append(request);
    reply(socket, m_handler(request));
}

void TestWebService::reply(QTcpSocket* socket, const Response& response) {
    const QByteArray json = "Content-Type: application/json; charset=utf-8\r\n";
    switch (response.kind) {
    case Response::Kind::Whole:
        socket->write("HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonOf(response.status) +
                      "\r\n" + json + "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n" +
                      response.extraHeaders + "Connection: close\r\n\r\n" + response.body);
        socket->disconnectFromHost();
        return;
    case Response::Kind::Truncated:
        socket->write("HTTP/1.1 200 OK\r\n" + json +
                      "Content-Length: " + QByteArray::number(response.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + response.body.left(response.body.size() / 2));
        socket->flush();
        // Closed once the client has the answer's head: a connection cut mid-answer, which the
        // client's network layer does not always call a failure.
        QTimer::singleShot(200, socket, [socket] { socket->disconnectFromHost(); });
        return;
    case Response::Kind::Cut:
        socket->abort();
        return;
    case Response::Kind::Silent:
        return;
    case Response::Kind::Unannounced:
        socket->write("HTTP/1.1 200 OK\r\n" + json + "Connection: close\r\n\r\n");
        socket->write(response.body);
        socket->disconnectFromHost();
        return;
    case Response::Kind::Huge:
        socket->write("HTTP/1.1 200 OK\r\n" + json + "Content-Length: 1073741824\r\n\r\n" + response.body);
        return;
    }
}
