#pragma once

#include "retrypolicy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <utility>

class QNetworkReply;

// One request to a public web service.
struct WebRequest {
    QByteArray method = "GET";
    QUrl url;
    QByteArray body; // sent with a POST, as JSON
    QList<std::pair<QByteArray, QByteArray>> headers;
    // What the request asks, for the detail line of a message ("OAB 123456/SP, página 2").
    QString where;
};

// What came of a request. The sentences name the service, and the detail line says where and
// what came ("OAB 123456/SP, página 2: HTTP 504 Gateway Timeout, 6 vezes seguidas").
struct WebAnswer {
    enum class Outcome {
        Answered, // a 2xx answer, its body whole
        Refused,  // an HTTP status no wait mends (400, 401, 403, 404, 422...): the caller words it
        Failed,   // this request failed; the service may answer the next
        Down,     // the service cannot be reached, or keeps failing: the run ends
        Cancelled,
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    QString httpText; // "HTTP 504 Gateway Timeout"
    QByteArray body;
    // When failed or down: one sentence ("O DJEN está com falhas e não atendeu à busca; tente
    // de novo mais tarde."), and the detail line.
    QString sentence;
    QString detail;
    // How many times the request was asked, the first included.
    int attempts = 0;

    bool answered() const { return outcome == Outcome::Answered; }
};

Q_DECLARE_METATYPE(WebAnswer)

// The client every public web service of the program goes through (the gazette, DataJud, the
// Banco Central's series): one request at a time, never two within the service's interval; an
// answer read as it arrives and refused once it passes its size, and one shorter than the
// Content-Length it announced taken as cut; the failures that pass with time (429 with its
// Retry-After, 5xx, timeouts, cut connections) asked again as RetryPolicy says; a Portuguese
// sentence for each kind of failure; cancelling. It verifies TLS and follows no redirect to a
// less safe address.
//
// A service that keeps failing ends the run: once a request has failed after every wait, the
// next gets one try, and when that fails too the service is taken as down. A service that
// cannot be reached (refused connection, unknown host) or whose certificate is refused is down
// at once. A request that fails alone (its 404, its malformed answer) does not end the run.
//
// Runs on the caller's event loop: waiting() before each wait, answered() once for every
// request asked.
class WebServiceClient : public QObject {
    Q_OBJECT
  public:
    struct Service {
        QString name;        // as sentences name it: "DJEN", "DataJud"
        QString request;     // what a request is to the user: "busca", "consulta"
        QString consequence; // what a failed request means: "tente de novo mais tarde."
        QString stopped;     // what a service down means: "a busca foi interrompida; ..."
        qint64 maxBytes = 32 * 1024 * 1024;
        int timeout = 60000; // milliseconds a request may go without receiving anything
        int interval = 0;    // least milliseconds between the starts of two requests
        RetryPolicy::Limits limits;
    };

    explicit WebServiceClient(Service service, QObject* parent = nullptr);
    ~WebServiceClient() override;

    const Service& service() const { return m_service; }
    void setTimeout(int milliseconds) { m_service.timeout = milliseconds; }
    void setInterval(int milliseconds) { m_service.interval = milliseconds; }
    // How many milliseconds are actually waited when a wait of `seconds` is due; tests make the
    // wait short.
    using Wait = std::function<int(int seconds)>;
    void setWait(Wait wait) { m_wait = std::move(wait); }

    // A new run begins: the failures of the last are forgotten.
    void beginRun();
    // Asks; false (and nothing asked) while another request is running.
    bool ask(const WebRequest& request);
    // The answer that came is not whole after all (a page the service says is partial): asked
    // again as a busy service's answer would be, `why` its detail, or given up as one.
    bool askAgain(const QString& why);
    // Ends the request running, which is answered as cancelled.
    void cancel();
    bool busy() const { return m_running; }

  signals:
    // A wait of `seconds` before asking again, and why, in a sentence.
    void waiting(int seconds, const QString& why);
    void answered(const WebAnswer& answer);

  private:
    void paced();
    void send();
    void readFrom(QNetworkReply* reply);
    void replyFinished();
    void retryOrGiveUp(RetryPolicy::Failure failure, const QString& what, const QByteArray& retryAfter);
    void transportFailure(QNetworkReply* reply);
    QString waitSentence(RetryPolicy::Failure failure, const QString& what, int seconds) const;
    QString giveUpSentence(RetryPolicy::Failure failure) const;
    void finish(WebAnswer::Outcome outcome, const QString& sentence = {}, const QString& detail = {});

    QNetworkAccessManager m_network;
    Service m_service;
    Wait m_wait;
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    bool m_askedBefore = false;

    bool m_running = false;
    WebRequest m_request;
    RetryPolicy m_retry;
    int m_attempts = 0;
    // Requests of this run in a row that failed after every wait.
    int m_givenUp = 0;

    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_status = 0;
    QString m_httpText;
    bool m_cancelling = false;
    bool m_tooLarge = false;
};
