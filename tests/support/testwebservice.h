#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>

class QTcpSocket;

// A public web service played by a test: an HTTP server of the test's own on a free port of
// 127.0.0.1 that reads each request whole (its head, and the body its Content-Length announces)
// and answers it with what the test's handler gives: an answer, or one of the ways a real
// service's connection misbehaves. Every answer closes its connection. Stopped with the object.
//
// Secure, it answers HTTPS with a certificate of its own for 127.0.0.1, made by openssl and
// trusted by no one unless the test says so.
class TestWebService : public QObject {
    Q_OBJECT
  public:
    enum class Transport { Http, Https };

    struct Request {
        QByteArray method;
        QUrl url;                              // its path and query
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        qint64 at = 0; // milliseconds since the stand-in began
    };

    struct Response {
        enum class Kind {
            Whole,       // the status, its headers and the body
            Truncated,   // the body's full length announced, its first half sent, then closed
            Cut,         // the connection closed without an answer
            Silent,      // no answer, the connection kept open
            Unannounced, // 200 with the body, no length announced, then closed
            Huge,        // 200 announcing a body of a gigabyte, the body's first bytes sent
        };
        Kind kind = Kind::Whole;
        int status = 200;
        QByteArray body = {};
        QByteArray extraHeaders = {}; // "Retry-After: 7\r\n"
    };
    static Response answer(int status, const QByteArray& body, const QByteArray& extraHeaders = {}) {
        return {Response::Kind::Whole, status, body, extraHeaders};
    }
    static QByteArray reasonOf(int status);

    using Handler = std::function<Response(const Request&)>;

    explicit TestWebService(Handler handler, Transport transport = Transport::Http);
    ~TestWebService() override;

    // Empty when it listens.
    QString failure() const { return m_failure; }
    // http://127.0.0.1:<port> (https when secure).
    QUrl address() const;
    QSslCertificate certificate() const { return m_certificate; }

    // Every request received, in order.
    QList<Request> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

  private:
    void acceptConnections();
    void readRequest(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const Response& response);
    bool makeCertificate(QByteArray& key);

    Handler m_handler;
    QTemporaryDir m_dir;
    std::unique_ptr<QTcpServer> m_server;
    QSslCertificate m_certificate;
    QString m_failure;
    QList<Request> m_requests;
    QElapsedTimer m_clock;
};
