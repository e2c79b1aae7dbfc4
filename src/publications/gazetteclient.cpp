#include "gazetteclient.h"

#include "common/apperror.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <algorithm>

namespace {

const QString kPath = QStringLiteral("/api/v1/comunicacao");

// A server that goes on sending pages beyond its count, or pages of what it already sent, is
// given up: a few pages that bring nothing new in a row, or many more pages than the count
// needs.
constexpr int kMaxIdlePages = 3;
qint64 maxPages(qint64 count) {
    return 4 * ((count + GazetteParser::kPageSize - 1) / GazetteParser::kPageSize) + 10;
}

QString dateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A page that ends a lawyer's pages: an empty one, or one short of a whole page once the count
// is reached. A whole page asks for the next even then: the count the gazette gives may be short.
bool lastPage(qsizetype items, qint64 received, qint64 count) {
    return items == 0 || (received >= count && items < GazetteParser::kPageSize);
}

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

} // namespace

QUrl GazetteClient::addressIn(const QString& settingsFolder) {
    const QString path = settingsFolder + SettingsFiles::kDjen;
    if (!TextFile::exists(path))
        return officialAddress();
    const QStringList lines = TextFile::readLines(path);
    const QString line = lines.isEmpty() ? QString() : lines.first().trimmed();
    if (line.isEmpty())
        return officialAddress();
    const QUrl address(line, QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != u"https" && address.scheme() != u"http") ||
        address.host().isEmpty() || address.hasQuery() || address.hasFragment())
        throw AppError(QStringLiteral("O endereço do DJEN em %1 não é um endereço http ou https válido.\n%2")
                           .arg(SettingsFiles::kDjen, line.left(200)));
    return address;
}

GazetteClient::GazetteClient(QObject* parent)
    : QObject(parent), m_address(officialAddress()),
      m_retry({kMaxWaits, 2, kMaxWaitSeconds, kDefaultWaitSeconds}) {
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &GazetteClient::request);
    m_wait = [](int seconds) { return seconds * 1000; };
}

GazetteClient::~GazetteClient() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

// What keeps a query from being asked; empty when it can be.
QString GazetteClient::problemWith(const GazetteQuery& query) const {
    if (query.lawyers.isEmpty())
        return QStringLiteral("Nenhum advogado do escritório foi cadastrado para a busca no DJEN.");
    for (const OfficeLawyer& lawyer : query.lawyers)
        if (!lawyer.oab.isValid())
            return QStringLiteral("O advogado %1 não tem número da OAB e estado válidos.").arg(lawyer.name);
    if (!query.from.isValid() || !query.to.isValid() || query.from > query.to)
        return QStringLiteral("O período da busca no DJEN não é válido.");
    if (!m_address.isValid() || m_address.host().isEmpty())
        return QStringLiteral("O endereço do DJEN não é válido.");
    return {};
}

bool GazetteClient::fetch(const GazetteQuery& query) {
    if (m_running)
        return false;
    m_running = true;
    m_query = {{}, query.from, query.to};
    for (const OfficeLawyer& lawyer : query.lawyers)
        if (std::none_of(m_query.lawyers.cbegin(), m_query.lawyers.cend(),
                         [&](const OfficeLawyer& other) { return other.oab == lawyer.oab; }))
            m_query.lawyers.append(lawyer);
    m_requests = 0;
    m_lawyer = 0;
    m_completed.clear();
    m_failed.clear();
    m_collector = std::make_unique<PublicationCollector>(m_query.lawyers);
    // Always after fetch() returns, as every other end.
    QTimer::singleShot(0, this, [this, problem = problemWith(query), generation = ++m_generation] {
        if (!m_running || generation != m_generation)
            return;
        if (problem.isEmpty())
            startLawyer();
        else
            fail(problem);
    });
    return true;
}

void GazetteClient::cancel() {
    if (!m_running)
        return;
    if (m_reply) {
        m_cancelling = true;
        m_reply->abort();
        return;
    }
    finish(GazetteFetch::Outcome::Cancelled);
}

void GazetteClient::startLawyer() {
    if (!m_running)
        return;
    if (m_lawyer >= m_query.lawyers.size()) {
        finish(GazetteFetch::Outcome::Completed);
        return;
    }
    m_page = 1;
    m_count = 0;
    m_idlePages = 0;
    m_lawyerIds.clear();
    m_retry.reset();
    const OabRegistration& oab = m_query.lawyers.at(m_lawyer).oab;
    emit progress({m_lawyer, int(m_query.lawyers.size()), oab, 0, 0, 0, m_collector->counts().office});
    request();
}

void GazetteClient::request() {
    if (!m_running)
        return;
    const OabRegistration& oab = m_query.lawyers.at(m_lawyer).oab;
    QUrl url = m_address;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + kPath);
    QUrlQuery parameters;
    parameters.addQueryItem(QStringLiteral("numeroOab"), oab.number);
    parameters.addQueryItem(QStringLiteral("ufOab"), oab.state);
    parameters.addQueryItem(QStringLiteral("dataDisponibilizacaoInicio"), dateText(m_query.from));
    parameters.addQueryItem(QStringLiteral("dataDisponibilizacaoFim"), dateText(m_query.to));
    parameters.addQueryItem(QStringLiteral("pagina"), QString::number(m_page));
    parameters.addQueryItem(QStringLiteral("itensPorPagina"), QString::number(GazetteParser::kPageSize));
    url.setQuery(parameters);

    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeout);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Velmora/%1").arg(Folders::GetVersion()));
    m_body.clear();
    m_tooLarge = false;
    m_cancelling = false;
    ++m_requests;
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, [this, reply = m_reply.data()] {
        if (reply == m_reply)
            readFrom(reply);
    });
    connect(m_reply, &QNetworkReply::finished, this, &GazetteClient::replyFinished);
}

// The answer is read as it arrives, so one too large is refused before it fills memory.
void GazetteClient::readFrom(QNetworkReply* reply) {
    if (m_tooLarge)
        return;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 room = GazetteParser::kApiPage.maxBytes - m_body.size();
    if ((length.isValid() && length.toLongLong() > GazetteParser::kApiPage.maxBytes) ||
        reply->bytesAvailable() > room) {
        m_tooLarge = true;
        reply->abort();
        return;
    }
    m_body += reply->readAll();
}

void GazetteClient::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (!m_running)
        return;
    if (m_cancelling) {
        finish(GazetteFetch::Outcome::Cancelled);
        return;
    }
    readFrom(reply);
    if (m_tooLarge) {
        lawyerFailed(QStringLiteral("A resposta do DJEN é grande demais para ser lida.\n%1: mais de %2 MB.")
                         .arg(where())
                         .arg(GazetteParser::kApiPage.maxBytes / (1024 * 1024)));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const RetryPolicy::Failure failure = RetryPolicy::classify(reply->error(), status);
    if (failure != RetryPolicy::Failure::None) {
        retryOrGiveUp(reply, failure);
        return;
    }
    m_retry.after(failure);
    try {
        pageArrived(m_body);
    } catch (const AppError& error) {
        lawyerFailed(error.message());
    }
}

void GazetteClient::retryOrGiveUp(QNetworkReply* reply, RetryPolicy::Failure failure) {
    using Verdict = RetryPolicy::Verdict;
    const int asked =
        failure == RetryPolicy::Failure::TooManyRequests
            ? RetryPolicy::retryAfterSeconds(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc())
            : -1;
    const RetryPolicy::Decision decision = m_retry.after(failure, asked);
    switch (decision.verdict) {
    case Verdict::Done:
    case Verdict::Final:
        finalFailure(reply);
        return;
    case Verdict::WaitTooLong:
        lawyerFailed(
            QStringLiteral("O DJEN pede que se espere %1 minutos antes da próxima busca; tente de novo "
                           "mais tarde.\n%2: HTTP 429, Retry-After %3")
                .arg((decision.seconds + 59) / 60)
                .arg(where())
                .arg(decision.seconds));
        return;
    case Verdict::TooManyTimes:
        lawyerFailed(giveUpText(reply, failure, decision.attempts));
        return;
    case Verdict::Retry:
        break;
    }
    const int seconds = decision.seconds;
    QString why;
    switch (failure) {
    case RetryPolicy::Failure::TooManyRequests:
        why =
            QStringLiteral("O DJEN pediu uma pausa de %1 s entre as consultas; a busca continua em seguida.")
                .arg(seconds);
        break;
    case RetryPolicy::Failure::ServerBusy:
        why = QStringLiteral("O DJEN respondeu com falha (%1); nova tentativa em %2 s.")
                  .arg(httpText(reply))
                  .arg(seconds);
        break;
    case RetryPolicy::Failure::TimedOut:
        why = QStringLiteral("O DJEN não respondeu a tempo; nova tentativa em %1 s.").arg(seconds);
        break;
    default:
        why = QStringLiteral("A conexão com o DJEN caiu; nova tentativa em %1 s.").arg(seconds);
        break;
    }
    emit waiting(seconds, why);
    m_waitTimer.start(std::max(0, m_wait(seconds)));
}

QString GazetteClient::where() const {
    return QStringLiteral("OAB %1, página %2").arg(m_query.lawyers.at(m_lawyer).oab.text()).arg(m_page);
}

QString GazetteClient::httpText(QNetworkReply* reply) const {
    return QStringLiteral("HTTP %1 %2")
        .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
        .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
        .trimmed();
}

// A failure that passes, still there after the last retry.
QString GazetteClient::giveUpText(QNetworkReply* reply, RetryPolicy::Failure failure, int attempts) const {
    const QString times = QStringLiteral("%1 vezes seguidas").arg(attempts);
    const QString detail = where() + QStringLiteral(": ");
    switch (failure) {
    case RetryPolicy::Failure::TooManyRequests:
        return QStringLiteral(
                   "O DJEN recusou a busca por excesso de consultas; tente de novo mais tarde.\n%1")
            .arg(detail + QStringLiteral("HTTP 429 ") + times);
    case RetryPolicy::Failure::ServerBusy:
        return QStringLiteral("O DJEN está com falhas e não atendeu à busca; tente de novo mais tarde.\n%1")
            .arg(detail + httpText(reply) + QStringLiteral(", ") + times);
    case RetryPolicy::Failure::TimedOut:
        return QStringLiteral("O DJEN não respondeu a tempo; tente de novo mais tarde.\n%1")
            .arg(detail + QStringLiteral("nada recebido em %1 s, ").arg(m_timeout / 1000.0) + times);
    default:
        return QStringLiteral("A conexão com o DJEN caiu antes do fim da resposta; tente de novo.\n%1")
            .arg(detail + reply->errorString() + QStringLiteral(", ") + times);
    }
}

// A failure no wait mends: of the whole fetch when it is this computer or the address the
// gazette refuses, of this lawyer's pages otherwise.
void GazetteClient::finalFailure(QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString detail = where() + QStringLiteral(": ");
    if (isTransportError(error)) {
        if (cannotReach(error))
            fail(
                QStringLiteral("O DJEN não pôde ser alcançado em %1; verifique a conexão com a internet.\n%2")
                    .arg(m_address.toDisplayString(), detail + reply->errorString()));
        else if (error == QNetworkReply::SslHandshakeFailedError)
            fail(QStringLiteral(
                     "A conexão segura com o DJEN falhou: o certificado do servidor não foi aceito.\n%1")
                     .arg(detail + reply->errorString()));
        else
            fail(QStringLiteral("A conexão com o DJEN falhou; tente de novo.\n%1")
                     .arg(detail + reply->errorString()));
        return;
    }
    switch (status) {
    case 401:
        fail(QStringLiteral(
                 "O DJEN pediu uma identificação que a consulta pública não usa; confira o endereço "
                 "do DJEN em %1.\n%2")
                 .arg(SettingsFiles::kDjen, detail + httpText(reply)));
        return;
    case 403:
        fail(QStringLiteral(
                 "O DJEN recusou o acesso deste computador (o serviço aceita só conexões do Brasil; "
                 "confira o provedor ou o firewall)\n%1")
                 .arg(detail + httpText(reply)));
        return;
    case 404:
        fail(QStringLiteral("O endereço do DJEN não atende à consulta de comunicações; confira o endereço em "
                            "%1.\n%2")
                 .arg(SettingsFiles::kDjen, detail + httpText(reply)));
        return;
    case 422: {
        const QString message = GazetteParser::messageOf(m_body);
        lawyerFailed(
            QStringLiteral("O DJEN recusou os dados da busca (número da OAB, estado ou período).\n%1")
                .arg(detail + httpText(reply) +
                     (message.isEmpty() ? QString() : QStringLiteral(": ") + message)));
        return;
    }
    case 0:
        lawyerFailed(QStringLiteral("A conexão com o DJEN falhou; tente de novo.\n%1")
                         .arg(detail + reply->errorString()));
        return;
    default:
        break;
    }
    if (status >= 500)
        lawyerFailed(
            QStringLiteral("O DJEN está com falhas e não atendeu à busca; tente de novo mais tarde.\n%1")
                .arg(detail + httpText(reply)));
    else
        lawyerFailed(QStringLiteral("O DJEN respondeu à busca com um erro inesperado.\n%1")
                         .arg(detail + httpText(reply)));
}

void GazetteClient::pageArrived(const QByteArray& body) {
    const QString notExpected =
        QStringLiteral("O DJEN respondeu com algo que não é a lista de comunicações esperada.");
    GazetteParser::Answer answer;
    try {
        answer = GazetteParser::parse(body, GazetteParser::kApiPage);
    } catch (const AppError& error) {
        throw AppError(notExpected + u'\n' + where() + QStringLiteral(": ") + error.message());
    }
    if (answer.count < 0)
        throw AppError(notExpected + u'\n' + where() +
                       QStringLiteral(": a resposta não traz o total \"count\"."));
    m_count = std::max(m_count, answer.count);
    if (m_count > PublicationCollector::kMaxPublications)
        throw AppError(
            QStringLiteral("O período escolhido tem comunicações demais para uma busca; escolha um "
                           "período menor.\n%1: o DJEN informa %2 comunicações.")
                .arg(where())
                .arg(m_count));

    const qsizetype before = m_lawyerIds.size();
    for (Publication& publication : answer.items) {
        m_lawyerIds.insert(publication.id);
        try {
            m_collector->add(std::move(publication));
        } catch (const AppError& error) {
            throw AppError(QStringLiteral("A busca no DJEN trouxe comunicações demais.\n%1: %2")
                               .arg(where(), error.message()));
        }
    }
    m_idlePages = m_lawyerIds.size() > before ? 0 : m_idlePages + 1;
    const OabRegistration& oab = m_query.lawyers.at(m_lawyer).oab;
    emit progress({m_lawyer, int(m_query.lawyers.size()), oab, m_page, m_lawyerIds.size(), m_count,
                   m_collector->counts().office});

    if (lastPage(answer.items.size(), m_lawyerIds.size(), m_count)) {
        m_completed.append(oab);
        ++m_lawyer;
        startLawyer();
        return;
    }
    if (m_idlePages >= kMaxIdlePages || m_page >= maxPages(std::max<qint64>(m_count, m_lawyerIds.size())))
        throw AppError(
            QStringLiteral("O DJEN não terminou de enviar as comunicações que anunciou; tente de novo "
                           "mais tarde.\n%1: %2 de %3 comunicações recebidas.")
                .arg(where())
                .arg(m_lawyerIds.size())
                .arg(m_count));
    ++m_page;
    request();
}

void GazetteClient::lawyerFailed(const QString& failure) {
    m_failed.append({m_query.lawyers.at(m_lawyer), failure});
    ++m_lawyer;
    startLawyer();
}

void GazetteClient::fail(const QString& failure) {
    finish(GazetteFetch::Outcome::Failed, failure);
}

void GazetteClient::finish(GazetteFetch::Outcome outcome, const QString& failure) {
    m_waitTimer.stop();
    GazetteFetch fetch;
    fetch.outcome = outcome;
    fetch.failure = failure;
    fetch.from = m_query.from;
    fetch.to = m_query.to;
    fetch.requests = m_requests;
    if (m_collector && outcome != GazetteFetch::Outcome::Cancelled) {
        fetch.received = m_collector->counts();
        fetch.publications = m_collector->take();
        fetch.completedLawyers = std::exchange(m_completed, {});
        fetch.failedLawyers = std::exchange(m_failed, {});
    }
    m_completed.clear();
    m_failed.clear();
    m_collector.reset();
    m_lawyerIds.clear();
    m_running = false;
    emit finished(fetch);
}
