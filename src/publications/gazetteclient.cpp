#include "gazetteclient.h"

#include "common/apperror.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"

#include <QTimer>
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

WebServiceClient::Service gazetteService() {
    WebServiceClient::Service service;
    service.name = QStringLiteral("DJEN");
    service.request = QStringLiteral("busca");
    service.consequence = QStringLiteral("tente de novo mais tarde.");
    service.stopped = QStringLiteral("a busca foi interrompida; tente de novo mais tarde.");
    service.maxBytes = GazetteParser::kApiPage.maxBytes;
    service.limits = {GazetteClient::kMaxWaits, 2, GazetteClient::kMaxWaitSeconds,
                      GazetteClient::kDefaultWaitSeconds};
    return service;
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
    : QObject(parent), m_web(gazetteService()), m_address(officialAddress()) {
    connect(&m_web, &WebServiceClient::waiting, this, &GazetteClient::waiting);
    connect(&m_web, &WebServiceClient::answered, this, &GazetteClient::serviceAnswered);
}

GazetteClient::~GazetteClient() = default;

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
    m_web.beginRun();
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
    if (m_web.busy())
        m_web.cancel();
    else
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

    ++m_requests;
    m_web.ask({"GET", url, {}, {}, where()});
}

void GazetteClient::serviceAnswered(const WebAnswer& answer) {
    if (!m_running)
        return;
    m_requests += answer.attempts - 1;
    switch (answer.outcome) {
    case WebAnswer::Outcome::Answered:
        try {
            pageArrived(answer.body);
        } catch (const AppError& error) {
            lawyerFailed(error.message());
        }
        return;
    case WebAnswer::Outcome::Refused:
        refused(answer);
        return;
    case WebAnswer::Outcome::Failed:
        lawyerFailed(answer.sentence + u'\n' + answer.detail);
        return;
    case WebAnswer::Outcome::Down:
        fail(answer.sentence + u'\n' + answer.detail);
        return;
    case WebAnswer::Outcome::Cancelled:
        finish(GazetteFetch::Outcome::Cancelled);
        return;
    }
}

QString GazetteClient::where() const {
    return QStringLiteral("OAB %1, página %2").arg(m_query.lawyers.at(m_lawyer).oab.text()).arg(m_page);
}

// An answer no wait mends: of the whole fetch when it is this computer or the address the
// gazette refuses, of this lawyer's pages otherwise.
void GazetteClient::refused(const WebAnswer& answer) {
    const QString detail = where() + QStringLiteral(": ") + answer.httpText;
    switch (answer.status) {
    case 401:
        fail(QStringLiteral(
                 "O DJEN pediu uma identificação que a consulta pública não usa; confira o endereço "
                 "do DJEN em %1.\n%2")
                 .arg(SettingsFiles::kDjen, detail));
        return;
    case 403:
        fail(QStringLiteral(
                 "O DJEN recusou o acesso deste computador (o serviço aceita só conexões do Brasil; "
                 "confira o provedor ou o firewall)\n%1")
                 .arg(detail));
        return;
    case 404:
        fail(QStringLiteral("O endereço do DJEN não atende à consulta de comunicações; confira o endereço em "
                            "%1.\n%2")
                 .arg(SettingsFiles::kDjen, detail));
        return;
    case 422: {
        const QString message = GazetteParser::messageOf(answer.body);
        lawyerFailed(
            QStringLiteral("O DJEN recusou os dados da busca (número da OAB, estado ou período).\n%1")
                .arg(detail + (message.isEmpty() ? QString() : QStringLiteral(": ") + message)));
        return;
    }
    default:
        break;
    }
    if (answer.status >= 500)
        lawyerFailed(
            QStringLiteral("O DJEN está com falhas e não atendeu à busca; tente de novo mais tarde.\n%1")
                .arg(detail));
    else
        lawyerFailed(QStringLiteral("O DJEN respondeu à busca com um erro inesperado.\n%1").arg(detail));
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
