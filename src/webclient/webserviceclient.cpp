#include "webserviceclient.h"

#include "common/folders.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace {

bool cannotReach(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

// Qt gives an HTTP error status as a content or server error: the status tells those.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

WebServiceClient::WebServiceClient(Service service, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_retry(m_service.limits) {
    qRegisterMetaType<WebAnswer>();
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &WebServiceClient::paced);
    m_wait = [](int seconds) { return seconds * 1000; };
}

WebServiceClient::~WebServiceClient() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void WebServiceClient::beginRun() {
    m_givenUp = 0;
}

bool WebServiceClient::ask(const WebRequest& request) {
    if (m_running)
        return false;
    m_running = true;
    m_request = request;
    m_attempts = 0;
    // After a request that failed after every wait, the next has one try.
    m_retry = RetryPolicy(m_givenUp > 0
                              ? RetryPolicy::Limits{0, m_service.limits.firstWait,
                                                    m_service.limits.longestWait, m_service.limits.unsaidWait}
                              : m_service.limits);
    // Always after ask() returns, as every other answer.
    QTimer::singleShot(0, this, &WebServiceClient::paced);
    return true;
}

void WebServiceClient::cancel() {
    if (!m_running)
        return;
    if (m_reply) {
        m_cancelling = true;
        m_reply->abort();
        return;
    }
    finish(WebAnswer::Outcome::Cancelled);
}

// Never two requests within the interval; the waits of a retry count as time passed.
void WebServiceClient::paced() {
    if (!m_running || m_reply)
        return;
    const qint64 left = m_askedBefore ? m_service.interval - m_sinceLast.elapsed() : 0;
    if (left > 0) {
        m_timer.start(int(left));
        return;
    }
    send();
}

void WebServiceClient::send() {
    QNetworkRequest request(m_request.url);
    request.setTransferTimeout(m_service.timeout);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Velmora/%1").arg(Folders::GetVersion()));
    if (!m_request.body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    for (const auto& [name, value] : m_request.headers)
        request.setRawHeader(name, value);
    m_body.clear();
    m_status = 0;
    m_httpText.clear();
    m_tooLarge = false;
    m_cancelling = false;
    ++m_attempts;
    m_sinceLast.start();
    m_askedBefore = true;
    m_reply = m_network.sendCustomRequest(request, m_request.method, m_request.body);
    connect(m_reply, &QNetworkReply::readyRead, this, [this, reply = m_reply.data()] {
        if (reply == m_reply)
            readFrom(reply);
    });
    connect(m_reply, &QNetworkReply::finished, this, &WebServiceClient::replyFinished);
}

// The answer is read as it arrives, so one too large is refused before it fills memory.
void WebServiceClient::readFrom(QNetworkReply* reply) {
    if (m_tooLarge)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 room = m_service.maxBytes - m_body.size();
    if ((length.isValid() && length.toLongLong() > m_service.maxBytes) || reply->bytesAvailable() > room) {
        m_tooLarge = true;
        reply->abort();
        return;
    }
    m_body += reply->readAll();
}

void WebServiceClient::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_running)
        return;
    if (m_cancelling) {
        finish(WebAnswer::Outcome::Cancelled);
        return;
    }
    readFrom(reply);
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_httpText = QStringLiteral("HTTP %1 %2")
                     .arg(m_status)
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                     .trimmed();
    if (m_tooLarge) {
        finish(WebAnswer::Outcome::Failed,
               QStringLiteral("A resposta do %1 é grande demais para ser lida.").arg(m_service.name),
               QStringLiteral("mais de %1 MB.").arg(m_service.maxBytes / (1024 * 1024)));
        return;
    }
    RetryPolicy::Failure failure = RetryPolicy::classify(reply->error(), m_status);
    // A connection closed before the body it announced was whole is not always said to have
    // failed: it was cut all the same.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (failure == RetryPolicy::Failure::None && announced.isValid() &&
        m_body.size() < announced.toLongLong())
        failure = RetryPolicy::Failure::Cut;
    switch (failure) {
    case RetryPolicy::Failure::None:
        m_givenUp = 0;
        finish(WebAnswer::Outcome::Answered);
        return;
    case RetryPolicy::Failure::Final:
        if (isTransportError(reply->error())) {
            transportFailure(reply);
        } else {
            m_givenUp = 0; // the service answered
            finish(WebAnswer::Outcome::Refused);
        }
        return;
    case RetryPolicy::Failure::TimedOut:
        retryOrGiveUp(failure, QStringLiteral("nada recebido em %1 s").arg(m_service.timeout / 1000.0), {});
        return;
    case RetryPolicy::Failure::Cut:
        retryOrGiveUp(failure, reply->errorString(), {});
        return;
    case RetryPolicy::Failure::TooManyRequests:
    case RetryPolicy::Failure::ServerBusy:
        retryOrGiveUp(failure, m_httpText, reply->rawHeader("Retry-After"));
        return;
    }
}

bool WebServiceClient::askAgain(const QString& why) {
    if (m_running || !m_request.url.isValid())
        return false;
    m_running = true;
    QTimer::singleShot(0, this, [this, why] {
        if (m_running)
            retryOrGiveUp(RetryPolicy::Failure::ServerBusy, why, {});
    });
    return true;
}

// A failure of the connection itself: the service is down when it cannot be reached or its
// certificate is refused.
void WebServiceClient::transportFailure(QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    if (cannotReach(error)) {
        finish(WebAnswer::Outcome::Down,
               QStringLiteral("O %1 não pôde ser alcançado em %2; verifique a conexão com a internet.")
                   .arg(m_service.name,
                        m_request.url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toDisplayString()),
               reply->errorString());
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        finish(WebAnswer::Outcome::Down,
               QStringLiteral("A conexão segura com o %1 falhou: o certificado do servidor não foi aceito.")
                   .arg(m_service.name),
               reply->errorString());
    } else {
        finish(WebAnswer::Outcome::Failed,
               QStringLiteral("A conexão com o %1 falhou; %2").arg(m_service.name, m_service.consequence),
               reply->errorString());
    }
}

void WebServiceClient::retryOrGiveUp(RetryPolicy::Failure failure, const QString& what,
                                     const QByteArray& retryAfter) {
    using Verdict = RetryPolicy::Verdict;
    const int asked = failure == RetryPolicy::Failure::TooManyRequests
                          ? RetryPolicy::retryAfterSeconds(retryAfter, QDateTime::currentDateTimeUtc())
                          : -1;
    const RetryPolicy::Decision decision = m_retry.after(failure, asked);
    switch (decision.verdict) {
    case Verdict::Done:
    case Verdict::Final:
        finish(WebAnswer::Outcome::Refused);
        return;
    case Verdict::WaitTooLong:
        finish(WebAnswer::Outcome::Failed,
               QStringLiteral("O %1 pede que se espere %2 minutos antes da próxima %3; %4")
                   .arg(m_service.name)
                   .arg((decision.seconds + 59) / 60)
                   .arg(m_service.request, m_service.consequence),
               QStringLiteral("HTTP 429, Retry-After %1").arg(decision.seconds));
        return;
    case Verdict::TooManyTimes: {
        const QString detail =
            what + (decision.attempts == 1 ? QStringLiteral(", uma vez")
                                           : QStringLiteral(", %1 vezes seguidas").arg(decision.attempts));
        if (++m_givenUp > 1)
            finish(WebAnswer::Outcome::Down,
                   QStringLiteral("O %1 não atendeu a %2 %3s seguidas; %4")
                       .arg(m_service.name)
                       .arg(m_givenUp)
                       .arg(m_service.request, m_service.stopped),
                   detail);
        else
            finish(WebAnswer::Outcome::Failed, giveUpSentence(failure), detail);
        return;
    }
    case Verdict::Retry:
        break;
    }
    emit waiting(decision.seconds, waitSentence(failure, what, decision.seconds));
    m_timer.start(std::max(0, m_wait(decision.seconds)));
}

QString WebServiceClient::waitSentence(RetryPolicy::Failure failure, const QString& what, int seconds) const {
    switch (failure) {
    case RetryPolicy::Failure::TooManyRequests:
        return QStringLiteral("O %1 pediu uma pausa de %2 s entre as consultas; a %3 continua em seguida.")
            .arg(m_service.name)
            .arg(seconds)
            .arg(m_service.request);
    case RetryPolicy::Failure::ServerBusy:
        return QStringLiteral("O %1 respondeu com falha (%2); nova tentativa em %3 s.")
            .arg(m_service.name, what)
            .arg(seconds);
    case RetryPolicy::Failure::TimedOut:
        return QStringLiteral("O %1 não respondeu a tempo; nova tentativa em %2 s.")
            .arg(m_service.name)
            .arg(seconds);
    default:
        return QStringLiteral("A conexão com o %1 caiu; nova tentativa em %2 s.")
            .arg(m_service.name)
            .arg(seconds);
    }
}

// A failure that passes, still there after the last wait.
QString WebServiceClient::giveUpSentence(RetryPolicy::Failure failure) const {
    switch (failure) {
    case RetryPolicy::Failure::TooManyRequests:
        return QStringLiteral("O %1 recusou a %2 por excesso de consultas; %3")
            .arg(m_service.name, m_service.request, m_service.consequence);
    case RetryPolicy::Failure::ServerBusy:
        return QStringLiteral("O %1 está com falhas e não atendeu à %2; %3")
            .arg(m_service.name, m_service.request, m_service.consequence);
    case RetryPolicy::Failure::TimedOut:
        return QStringLiteral("O %1 não respondeu a tempo; %2").arg(m_service.name, m_service.consequence);
    default:
        return QStringLiteral("A conexão com o %1 caiu antes do fim da resposta; %2")
            .arg(m_service.name, m_service.consequence);
    }
}

void WebServiceClient::finish(WebAnswer::Outcome outcome, const QString& sentence, const QString& detail) {
    m_timer.stop();
    WebAnswer answer;
    answer.outcome = outcome;
    answer.status = m_status;
    answer.httpText = m_httpText;
    answer.body = std::exchange(m_body, {});
    answer.sentence = sentence;
    answer.detail = detail.isEmpty() ? QString() : m_request.where + QStringLiteral(": ") + detail;
    answer.attempts = m_attempts;
    m_running = false;
    emit answered(answer);
}
