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

// The seconds a 429 asks to wait: a number of seconds or an HTTP date; -1 when it says
// nothing usable.
int retryAfter(QNetworkReply* reply) {
    const QByteArray value = reply->rawHeader("Retry-After").trimmed();
    if (value.isEmpty())
        return -1;
    bool number = false;
    const qint64 seconds = value.toLongLong(&number);
    if (number)
        return seconds < 0 ? -1 : static_cast<int>(std::min<qint64>(seconds, 24 * 3600));
    // Qt reads the zone of an HTTP date as a number only.
    QString date = QString::fromLatin1(value);
    if (date.endsWith(QLatin1String(" GMT")))
        date.replace(date.size() - 3, 3, QStringLiteral("+0000"));
    const QDateTime when = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!when.isValid())
        return -1;
    return static_cast<int>(std::clamp<qint64>(QDateTime::currentDateTimeUtc().secsTo(when), 0, 24 * 3600));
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

GazetteClient::GazetteClient(QObject* parent) : QObject(parent), m_address(officialAddress()) {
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
    m_waits = 0;
    m_idlePages = 0;
    m_lawyerIds.clear();
    const OabRegistration& oab = m_query.lawyers.at(m_lawyer).oab;
    emit progress({m_lawyer, int(m_query.lawyers.size()), oab, 0, 0, 0, m_collector->size()});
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
        fail(QStringLiteral("A resposta do DJEN é grande demais para ser lida.\n%1: mais de %2 MB.")
                 .arg(where())
                 .arg(GazetteParser::kApiPage.maxBytes / (1024 * 1024)));
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isTransportError(reply->error()) && status == 429) {
        waitAndRetry(retryAfter(reply));
        return;
    }
    const QString failure = failureOf(reply);
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    m_waits = 0;
    try {
        pageArrived(m_body);
    } catch (const AppError& error) {
        fail(error.message());
    }
}

QString GazetteClient::where() const {
    return QStringLiteral("OAB %1, página %2").arg(m_query.lawyers.at(m_lawyer).oab.text()).arg(m_page);
}

QString GazetteClient::failureOf(QNetworkReply* reply) const {
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString detail = where() + QStringLiteral(": ");
    if (isTransportError(error)) {
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::UnknownNetworkError:
            return QStringLiteral(
                       "O DJEN não pôde ser alcançado em %1; verifique a conexão com a internet.\n%2")
                .arg(m_address.toDisplayString(), detail + reply->errorString());
        case QNetworkReply::OperationCanceledError:
        case QNetworkReply::TimeoutError:
            return QStringLiteral("O DJEN não respondeu a tempo; tente de novo mais tarde.\n%1")
                .arg(detail + QStringLiteral("nada recebido em %1 s").arg(m_timeout / 1000.0));
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral(
                       "A conexão segura com o DJEN falhou: o certificado do servidor não foi aceito.\n%1")
                .arg(detail + reply->errorString());
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("A conexão com o DJEN caiu antes do fim da resposta; tente de novo.\n%1")
                .arg(detail + reply->errorString());
        default:
            return QStringLiteral("A conexão com o DJEN falhou; tente de novo.\n%1")
                .arg(detail + reply->errorString());
        }
    }
    const QString http = QStringLiteral("HTTP %1 %2")
                             .arg(status)
                             .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    if (status >= 200 && status < 300 && error == QNetworkReply::NoError)
        return {};
    if (status == 422) {
        const QString message = GazetteParser::messageOf(m_body);
        return QStringLiteral("O DJEN recusou os dados da busca (número da OAB, estado ou período).\n%1")
            .arg(detail + http + (message.isEmpty() ? QString() : QStringLiteral(": ") + message));
    }
    if (status >= 500)
        return QStringLiteral("O DJEN está com falhas e não atendeu à busca; tente de novo mais tarde.\n%1")
            .arg(detail + http);
    if (status == 0)
        return QStringLiteral("A conexão com o DJEN falhou; tente de novo.\n%1")
            .arg(detail + reply->errorString());
    return QStringLiteral("O DJEN respondeu à busca com um erro inesperado.\n%1").arg(detail + http);
}

void GazetteClient::waitAndRetry(int seconds) {
    if (seconds < 0)
        seconds = kDefaultWaitSeconds;
    if (seconds > kMaxWaitSeconds) {
        fail(QStringLiteral(
                 "O DJEN pede que se espere %1 minutos antes da próxima busca; tente de novo mais tarde.\n"
                 "%2: HTTP 429, Retry-After %3")
                 .arg((seconds + 59) / 60)
                 .arg(where())
                 .arg(seconds));
        return;
    }
    if (++m_waits > kMaxWaits) {
        fail(QStringLiteral("O DJEN recusou a busca por excesso de consultas; tente de novo mais tarde.\n"
                            "%1: HTTP 429 %2 vezes seguidas")
                 .arg(where())
                 .arg(m_waits));
        return;
    }
    emit waiting(seconds);
    m_waitTimer.start(std::max(0, m_wait(seconds)));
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
                   m_collector->size()});

    if (answer.items.isEmpty() || m_lawyerIds.size() >= m_count) {
        ++m_lawyer;
        startLawyer();
        return;
    }
    if (m_idlePages >= kMaxIdlePages || m_page >= maxPages(m_count))
        throw AppError(
            QStringLiteral("O DJEN não terminou de enviar as comunicações que anunciou; tente de novo "
                           "mais tarde.\n%1: %2 de %3 comunicações recebidas.")
                .arg(where())
                .arg(m_lawyerIds.size())
                .arg(m_count));
    ++m_page;
    request();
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
    if (m_collector) {
        fetch.strangers = m_collector->strangers();
        fetch.repeated = m_collector->repeated();
        if (outcome == GazetteFetch::Outcome::Completed)
            fetch.publications = m_collector->take();
    }
    m_collector.reset();
    m_lawyerIds.clear();
    m_running = false;
    emit finished(fetch);
}
