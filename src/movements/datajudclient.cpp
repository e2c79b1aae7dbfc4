#include "datajudclient.h"

#include "common/apperror.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "datajudreader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

namespace {

constexpr int kMaxRetries = 4;
constexpr int kFirstWait = 2;
constexpr int kLongestWait = 300;
constexpr int kUnsaidWait = 60;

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

bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

QString shownNumber(const QString& digits) {
    if (digits.size() != 20)
        return digits;
    return QStringLiteral("%1-%2.%3.%4.%5.%6")
        .arg(digits.left(7), digits.mid(7, 2), digits.mid(9, 4), digits.mid(13, 1), digits.mid(14, 2),
             digits.mid(16, 4));
}

} // namespace

DatajudClient::DatajudClient(QObject* parent)
    : QObject(parent), m_retry({kMaxRetries, kFirstWait, kLongestWait, kUnsaidWait}) {
    qRegisterMetaType<CaseAnswer>();
    qRegisterMetaType<DatajudRun>();
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &DatajudClient::paced);
    m_wait = [](int seconds) { return seconds * 1000; };
}

DatajudClient::~DatajudClient() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool DatajudClient::check(const QList<CaseQuery>& cases) {
    if (m_running)
        return false;
    m_running = true;
    m_cases = cases;
    m_case = 0;
    m_run = {};
    m_run.cases = int(cases.size());
    // Always after check() returns, as every other end.
    QTimer::singleShot(0, this, [this, generation = ++m_generation] {
        if (!m_running || generation != m_generation)
            return;
        if (!m_settings.address.isValid() || m_settings.address.host().isEmpty())
            fail(QStringLiteral("O endereço do DataJud não é válido."));
        else
            startCase();
    });
    return true;
}

void DatajudClient::cancel() {
    if (!m_running)
        return;
    if (m_reply) {
        m_cancelling = true;
        m_reply->abort();
        return;
    }
    finish(DatajudRun::Outcome::Cancelled);
}

void DatajudClient::startCase() {
    if (!m_running)
        return;
    emit progress(int(m_case), int(m_cases.size()));
    if (m_case >= m_cases.size()) {
        finish(DatajudRun::Outcome::Completed);
        return;
    }
    const CaseQuery& query = m_cases.at(m_case);
    if (query.aliases.isEmpty()) {
        caseFailed(QStringLiteral("O tribunal do processo não publica seus processos no DataJud.\n%1")
                       .arg(shownNumber(query.digits)));
        return;
    }
    m_alias = 0;
    m_page = 1;
    m_after = {};
    m_answer = {query.digits, query.aliases.first(), {}, 0};
    m_hitIds.clear();
    m_retry.reset();
    paced();
}

// Never two requests within the interval, the waits of a retry apart.
void DatajudClient::paced() {
    if (!m_running)
        return;
    const qint64 left = m_askedBefore ? m_settings.intervalMs - m_sinceLast.elapsed() : 0;
    if (left > 0) {
        m_timer.start(int(left));
        return;
    }
    request();
}

QByteArray DatajudClient::queryBody() const {
    QJsonObject body{
        {QStringLiteral("size"), kPageSize},
        {QStringLiteral("query"),
         QJsonObject{{QStringLiteral("match"),
                      QJsonObject{{QStringLiteral("numeroProcesso"), m_cases.at(m_case).digits}}}}},
        // Paging past the first page needs an order; the wiki's example orders by @timestamp.
        {QStringLiteral("sort"),
         QJsonArray{QJsonObject{
             {QStringLiteral("@timestamp"), QJsonObject{{QStringLiteral("order"), QStringLiteral("asc")}}}}}},
    };
    if (!m_after.isEmpty())
        body.insert(QStringLiteral("search_after"), m_after);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

void DatajudClient::request() {
    if (!m_running)
        return;
    QUrl url = m_settings.address;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/api_publica_%1/_search").arg(m_answer.alias));
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "APIKey " + m_settings.key.toLatin1());
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Velmora/%1").arg(Folders::GetVersion()));
    m_body.clear();
    m_partial = false;
    m_tooLarge = false;
    m_cancelling = false;
    ++m_run.requests;
    m_sinceLast.start();
    m_askedBefore = true;
    m_reply = m_network.post(request, queryBody());
    connect(m_reply, &QNetworkReply::readyRead, this, [this, reply = m_reply.data()] {
        if (reply == m_reply)
            readFrom(reply);
    });
    connect(m_reply, &QNetworkReply::finished, this, &DatajudClient::replyFinished);
}

// The answer is read as it arrives, so one too large is refused before it fills memory.
void DatajudClient::readFrom(QNetworkReply* reply) {
    if (m_tooLarge)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 room = DatajudReader::kMaxBytes - m_body.size();
    if ((length.isValid() && length.toLongLong() > DatajudReader::kMaxBytes) ||
        reply->bytesAvailable() > room) {
        m_tooLarge = true;
        reply->abort();
        return;
    }
    m_body += reply->readAll();
}

void DatajudClient::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_running)
        return;
    if (m_cancelling) {
        finish(DatajudRun::Outcome::Cancelled);
        return;
    }
    readFrom(reply);
    if (m_tooLarge) {
        caseFailed(QStringLiteral("A resposta do DataJud é grande demais para ser lida.\n%1: mais de %2 MB.")
                       .arg(where())
                       .arg(DatajudReader::kMaxBytes / (1024 * 1024)));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    RetryPolicy::Failure failure = RetryPolicy::classify(reply->error(), status);
    // A connection closed before the body it announced was whole is not always said to have
    // failed: it was cut all the same.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (failure == RetryPolicy::Failure::None && announced.isValid() &&
        m_body.size() < announced.toLongLong())
        failure = RetryPolicy::Failure::Cut;
    if (failure != RetryPolicy::Failure::None) {
        retryOrGiveUp(reply, failure);
        return;
    }
    try {
        m_partial = !pageArrived(m_body);
    } catch (const AppError& error) {
        caseFailed(error.message());
        return;
    }
    // Some of the index's parts did not answer: the page may be short, and is asked again.
    if (m_partial)
        retryOrGiveUp(reply, RetryPolicy::Failure::ServerBusy);
}

void DatajudClient::retryOrGiveUp(QNetworkReply* reply, RetryPolicy::Failure failure) {
    using Verdict = RetryPolicy::Verdict;
    const int asked =
        failure == RetryPolicy::Failure::TooManyRequests
            ? RetryPolicy::retryAfterSeconds(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc())
            : -1;
    const RetryPolicy::Decision decision = m_retry.after(failure, asked);
    const QString detail = where() + QStringLiteral(": ");
    switch (decision.verdict) {
    case Verdict::Done:
    case Verdict::Final:
        finalFailure(reply);
        return;
    case Verdict::WaitTooLong:
        caseFailed(
            QStringLiteral("O DataJud pede que se espere %1 minutos antes da próxima consulta; o processo "
                           "fica para a próxima verificação.\n%2HTTP 429, Retry-After %3")
                .arg((decision.seconds + 59) / 60)
                .arg(detail)
                .arg(decision.seconds));
        return;
    case Verdict::TooManyTimes: {
        const QString times = QStringLiteral(", %1 vezes seguidas").arg(decision.attempts);
        QString why;
        switch (failure) {
        case RetryPolicy::Failure::TooManyRequests:
            why = QStringLiteral("O DataJud recusou a consulta por excesso de consultas");
            break;
        case RetryPolicy::Failure::ServerBusy:
            why = QStringLiteral("O DataJud está com falhas e não atendeu à consulta");
            break;
        case RetryPolicy::Failure::TimedOut:
            why = QStringLiteral("O DataJud não respondeu a tempo");
            break;
        default:
            why = QStringLiteral("A conexão com o DataJud caiu antes do fim da resposta");
            break;
        }
        const QString what = failure == RetryPolicy::Failure::Cut || failure == RetryPolicy::Failure::TimedOut
                                 ? reply->errorString()
                                 : httpText(reply);
        caseFailed(QStringLiteral("%1; o processo fica para a próxima verificação.\n%2")
                       .arg(why, detail + what + times));
        return;
    }
    case Verdict::Retry:
        break;
    }
    const int seconds = decision.seconds;
    QString why;
    switch (failure) {
    case RetryPolicy::Failure::TooManyRequests:
        why =
            QStringLiteral("O DataJud pediu uma pausa de %1 s entre as consultas; a verificação continua em "
                           "seguida.")
                .arg(seconds);
        break;
    case RetryPolicy::Failure::ServerBusy:
        why = QStringLiteral("O DataJud respondeu com falha (%1); nova tentativa em %2 s.")
                  .arg(httpText(reply))
                  .arg(seconds);
        break;
    case RetryPolicy::Failure::TimedOut:
        why = QStringLiteral("O DataJud não respondeu a tempo; nova tentativa em %1 s.").arg(seconds);
        break;
    default:
        why = QStringLiteral("A conexão com o DataJud caiu; nova tentativa em %1 s.").arg(seconds);
        break;
    }
    emit waiting(seconds, why);
    m_timer.start(std::max(0, m_wait(seconds)));
}

QString DatajudClient::where() const {
    QString text = QStringLiteral("processo %1, api_publica_%2")
                       .arg(shownNumber(m_cases.at(m_case).digits), m_answer.alias);
    if (m_page > 1)
        text += QStringLiteral(", página %1").arg(m_page);
    return text;
}

QString DatajudClient::httpText(QNetworkReply* reply) const {
    if (m_partial)
        return QStringLiteral("resposta incompleta (timed_out ou shards com falha)");
    return QStringLiteral("HTTP %1 %2")
        .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
        .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
        .trimmed();
}

// A failure no wait mends: of the whole check when it is the key, this computer or the address
// DataJud refuses, of this case otherwise.
void DatajudClient::finalFailure(QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString detail = where() + QStringLiteral(": ");
    const QString reason = DatajudReader::errorOf(m_body);
    const QString said = reason.isEmpty() ? QString() : QStringLiteral(": ") + reason;
    if (isTransportError(error)) {
        if (cannotReach(error))
            fail(QStringLiteral(
                     "O DataJud não pôde ser alcançado em %1; verifique a conexão com a internet.\n%2")
                     .arg(m_settings.address.toDisplayString(), detail + reply->errorString()));
        else if (error == QNetworkReply::SslHandshakeFailedError)
            fail(QStringLiteral(
                     "A conexão segura com o DataJud falhou: o certificado do servidor não foi aceito.\n%1")
                     .arg(detail + reply->errorString()));
        else
            caseFailed(QStringLiteral("A conexão com o DataJud falhou; o processo fica para a próxima "
                                      "verificação.\n%1")
                           .arg(detail + reply->errorString()));
        return;
    }
    switch (status) {
    case 401:
        fail(QStringLiteral(
                 "O DataJud recusou a chave de acesso. O CNJ pode ter trocado a chave pública: copie "
                 "a chave nova da página https://datajud-wiki.cnj.jus.br/api-publica/acesso e cole-a "
                 "na segunda linha do arquivo %1, na pasta de configurações (%2).\n%3")
                 .arg(SettingsFiles::kDatajud, m_settings.path, detail + httpText(reply) + said));
        return;
    case 403:
        fail(QStringLiteral("O DataJud recusou o acesso deste computador.\n%1")
                 .arg(detail + httpText(reply) + said));
        return;
    case 404:
        if (++m_alias < m_cases.at(m_case).aliases.size()) {
            m_answer.alias = m_cases.at(m_case).aliases.at(m_alias);
            m_retry.reset();
            paced();
            return;
        }
        caseFailed(
            QStringLiteral("O DataJud não tem o índice do tribunal deste processo (api_publica_%1).\n%2")
                .arg(m_answer.alias, detail + httpText(reply) + said));
        return;
    case 400:
        caseFailed(QStringLiteral("O DataJud recusou a consulta deste processo.\n%1")
                       .arg(detail + httpText(reply) + said));
        return;
    default:
        break;
    }
    caseFailed(QStringLiteral("O DataJud respondeu à consulta com um erro inesperado.\n%1")
                   .arg(detail + httpText(reply) + said));
}

bool DatajudClient::pageArrived(const QByteArray& body) {
    DatajudReader::Answer answer;
    try {
        answer = DatajudReader::parse(body);
    } catch (const AppError& error) {
        throw AppError(
            QStringLiteral("O DataJud respondeu com algo que não é a lista de processos esperada.\n%1: %2")
                .arg(where(), error.message()));
    }
    if (answer.partial)
        return false;
    m_retry.after(RetryPolicy::Failure::None);
    int fresh = 0;
    for (CaseHit& hit : answer.hits) {
        const QString id = hit.id.isEmpty() ? hit.court + u'|' + hit.instance : hit.id;
        if (m_hitIds.contains(id))
            continue;
        m_hitIds.insert(id);
        ++fresh;
        if (hit.digits != m_answer.digits) {
            ++m_answer.otherNumbers;
            continue;
        }
        m_answer.hits.append(std::move(hit));
    }
    if (answer.hits.size() < kPageSize || answer.lastSort.isEmpty()) {
        caseDone();
        return true;
    }
    if (fresh == 0 || m_page >= kMaxPages)
        throw AppError(
            QStringLiteral("O DataJud não terminou de enviar os resultados deste processo; ele fica para "
                           "a próxima verificação.\n%1: %2 resultados recebidos.")
                .arg(where())
                .arg(m_hitIds.size()));
    m_after = answer.lastSort;
    ++m_page;
    paced();
    return true;
}

void DatajudClient::caseDone() {
    ++m_run.answered;
    emit answered(m_answer);
    ++m_case;
    startCase();
}

void DatajudClient::caseFailed(const QString& failure) {
    m_run.failed.append({m_cases.at(m_case).digits, failure});
    ++m_case;
    startCase();
}

void DatajudClient::fail(const QString& failure) {
    finish(DatajudRun::Outcome::Failed, failure);
}

void DatajudClient::finish(DatajudRun::Outcome outcome, const QString& failure) {
    m_timer.stop();
    DatajudRun run = std::exchange(m_run, {});
    run.outcome = outcome;
    run.failure = failure;
    m_cases.clear();
    m_hitIds.clear();
    m_answer = {};
    m_running = false;
    emit finished(run);
}
