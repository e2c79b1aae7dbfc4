#include "datajudclient.h"

#include "common/apperror.h"
#include "common/folders.h"
#include "common/settingsfiles.h"
#include "datajudreader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

WebServiceClient::Service datajudService() {
    WebServiceClient::Service service;
    service.name = QStringLiteral("DataJud");
    service.request = QStringLiteral("consulta");
    service.consequence = QStringLiteral("o processo fica para a próxima verificação.");
    service.stopped = QStringLiteral("a verificação foi interrompida e continua na próxima.");
    service.maxBytes = DatajudReader::kMaxBytes;
    service.timeout = DatajudClient::kDefaultTimeout;
    service.limits = {4, 2, 300, 60};
    return service;
}

QString shownNumber(const QString& digits) {
    if (digits.size() != 20)
        return digits;
    return QStringLiteral("%1-%2.%3.%4.%5.%6")
        .arg(digits.left(7), digits.mid(7, 2), digits.mid(9, 4), digits.mid(13, 1), digits.mid(14, 2),
             digits.mid(16, 4));
}

} // namespace

DatajudClient::DatajudClient(QObject* parent) : QObject(parent), m_web(datajudService()) {
    qRegisterMetaType<CaseAnswer>();
    qRegisterMetaType<DatajudRun>();
    m_web.setInterval(m_settings.intervalMs);
    connect(&m_web, &WebServiceClient::waiting, this, &DatajudClient::waiting);
    connect(&m_web, &WebServiceClient::answered, this, &DatajudClient::serviceAnswered);
}

DatajudClient::~DatajudClient() = default;

bool DatajudClient::check(const QList<CaseQuery>& cases) {
    if (m_running)
        return false;
    m_running = true;
    m_cases = cases;
    m_case = 0;
    m_run = {};
    m_run.cases = int(cases.size());
    m_web.beginRun();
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
    if (m_web.busy())
        m_web.cancel();
    else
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
    ++m_run.requests;
    m_web.ask(
        {"POST", url, queryBody(), {{"Authorization", "APIKey " + m_settings.key.toLatin1()}}, where()});
}

void DatajudClient::serviceAnswered(const WebAnswer& answer) {
    if (!m_running)
        return;
    m_run.requests += answer.attempts - 1;
    switch (answer.outcome) {
    case WebAnswer::Outcome::Answered:
        try {
            // Some of the index's parts did not answer: the page may be short, and is asked again.
            if (!pageArrived(answer.body))
                m_web.askAgain(QStringLiteral("resposta incompleta (timed_out ou shards com falha)"));
        } catch (const AppError& error) {
            caseFailed(error.message());
        }
        return;
    case WebAnswer::Outcome::Refused:
        refused(answer);
        return;
    case WebAnswer::Outcome::Failed:
        caseFailed(answer.sentence + u'\n' + answer.detail);
        return;
    case WebAnswer::Outcome::Down:
        fail(answer.sentence + u'\n' + answer.detail);
        return;
    case WebAnswer::Outcome::Cancelled:
        finish(DatajudRun::Outcome::Cancelled);
        return;
    }
}

QString DatajudClient::where() const {
    QString text = QStringLiteral("processo %1, api_publica_%2")
                       .arg(shownNumber(m_cases.at(m_case).digits), m_answer.alias);
    if (m_page > 1)
        text += QStringLiteral(", página %1").arg(m_page);
    return text;
}

// An answer no wait mends: of the whole check when it is the key or this computer DataJud
// refuses, of this case otherwise; an index the court does not have tries the court's next.
void DatajudClient::refused(const WebAnswer& answer) {
    const QString reason = DatajudReader::errorOf(answer.body);
    const QString detail = where() + QStringLiteral(": ") + answer.httpText +
                           (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    switch (answer.status) {
    case 401:
        fail(QStringLiteral(
                 "O DataJud recusou a chave de acesso. O CNJ pode ter trocado a chave pública: copie "
                 "a chave nova da página https://datajud-wiki.cnj.jus.br/api-publica/acesso e cole-a "
                 "na segunda linha do arquivo %1, na pasta de configurações (%2).\n%3")
                 .arg(SettingsFiles::kDatajud, m_settings.path, detail));
        return;
    case 403:
        fail(QStringLiteral("O DataJud recusou o acesso deste computador.\n%1").arg(detail));
        return;
    case 404:
        if (++m_alias < m_cases.at(m_case).aliases.size()) {
            m_answer.alias = m_cases.at(m_case).aliases.at(m_alias);
            request();
            return;
        }
        caseFailed(
            QStringLiteral("O DataJud não tem o índice do tribunal deste processo (api_publica_%1).\n%2")
                .arg(m_answer.alias, detail));
        return;
    case 400:
        caseFailed(QStringLiteral("O DataJud recusou a consulta deste processo.\n%1").arg(detail));
        return;
    default:
        caseFailed(QStringLiteral("O DataJud respondeu à consulta com um erro inesperado.\n%1").arg(detail));
        return;
    }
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
    m_answer.setAsideTotal += int(answer.setAside.size());
    for (const QString& reason : answer.setAside)
        if (m_answer.setAside.size() < CaseAnswer::kMaxSetAside)
            m_answer.setAside << QStringLiteral("página %1, %2").arg(m_page).arg(reason);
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
    request();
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
    DatajudRun run = std::exchange(m_run, {});
    run.outcome = outcome;
    run.failure = failure;
    m_cases.clear();
    m_hitIds.clear();
    m_answer = {};
    m_running = false;
    emit finished(run);
}
