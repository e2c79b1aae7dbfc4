#include "sgsclient.h"

#include "sgsreader.h"

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"
#include "exact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

QUrl sgsAddress(const QString& settingsFolder) {
    const QString path = settingsFolder + SettingsFiles::kIndices;
    if (!TextFile::exists(path))
        return SgsClient::officialAddress();
    const QString line = TextFile::readLines(path).value(0).trimmed();
    if (line.isEmpty())
        return SgsClient::officialAddress();
    const QUrl url(line, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment())
        throw AppError(QStringLiteral("O endereço do SGS (primeira linha de indices.ini) não é válido.\n%1")
                           .arg(line.left(200)));
    return url;
}

namespace {

WebServiceClient::Service sgsService() {
    WebServiceClient::Service service;
    service.name = QStringLiteral("SGS do Banco Central");
    service.request = QStringLiteral("consulta");
    service.consequence = QStringLiteral("a série fica para a próxima atualização.");
    service.stopped = QStringLiteral("a atualização dos índices foi interrompida; tente de novo mais tarde.");
    service.maxBytes = SgsReader::kMaxBytes;
    service.timeout = 60000;
    service.interval = 500;
    service.limits = {3, 2, 120, 30};
    return service;
}

} // namespace

SgsClient::SgsClient(QObject* parent) : QObject(parent), m_web(sgsService()) {
    qRegisterMetaType<SgsFetch>();
    connect(&m_web, &WebServiceClient::waiting, this, &SgsClient::waiting);
    connect(&m_web, &WebServiceClient::answered, this, &SgsClient::answered);
}

bool SgsClient::fetch(const QList<Query>& queries, QDate today) {
    if (m_running)
        return false;
    m_running = true;
    m_queries = queries;
    m_at = 0;
    m_today = today;
    m_fetch = {};
    m_web.beginRun();
    QTimer::singleShot(0, this, [this] {
        if (!m_address.isValid() || m_address.host().isEmpty())
            finish(SgsFetch::Outcome::Failed, QStringLiteral("O endereço do SGS não é válido."));
        else
            next();
    });
    return true;
}

void SgsClient::cancel() {
    if (!m_running)
        return;
    if (m_web.busy())
        m_web.cancel();
    else
        finish(SgsFetch::Outcome::Cancelled);
}

void SgsClient::next() {
    if (!m_running)
        return;
    if (m_at >= m_queries.size()) {
        finish(SgsFetch::Outcome::Completed);
        return;
    }
    const Query& query = m_queries.at(m_at);
    const IndexSeries::Definition& series = IndexSeries::definition(query.id);
    if (query.from > m_today) {
        ++m_at;
        next();
        return;
    }
    QUrl url = m_address;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/dados/serie/bcdata.sgs.%1/dados").arg(series.sgs));
    QUrlQuery asked;
    asked.addQueryItem(QStringLiteral("formato"), QStringLiteral("json"));
    asked.addQueryItem(QStringLiteral("dataInicial"), query.from.toString(QStringLiteral("dd/MM/yyyy")));
    asked.addQueryItem(QStringLiteral("dataFinal"), m_today.toString(QStringLiteral("dd/MM/yyyy")));
    url.setQuery(asked);
    m_web.ask({"GET", url, {}, {}, QStringLiteral("série %1 (SGS %2)").arg(series.name).arg(series.sgs)});
}

void SgsClient::answered(const WebAnswer& answer) {
    if (!m_running)
        return;
    const IndexSeries::Definition& series = IndexSeries::definition(m_queries.at(m_at).id);
    const QString name = QStringLiteral("%1 (SGS %2)").arg(series.name).arg(series.sgs);
    switch (answer.outcome) {
    case WebAnswer::Outcome::Answered:
        try {
            m_fetch.fetched.append({series.id, SgsReader::parse(answer.body, series)});
        } catch (const AppError& error) {
            m_fetch.problems << error.message();
        }
        break;
    case WebAnswer::Outcome::Refused:
        m_fetch.problems << (answer.status == 404
                                 ? QStringLiteral("O SGS não tem a série %1 (%2).").arg(name, answer.httpText)
                                 : QStringLiteral("O SGS recusou a consulta da série %1 (%2).")
                                       .arg(name, answer.httpText));
        break;
    case WebAnswer::Outcome::Failed:
        m_fetch.problems << answer.sentence + u'\n' + answer.detail;
        break;
    case WebAnswer::Outcome::Down:
        finish(SgsFetch::Outcome::Failed, answer.sentence + u'\n' + answer.detail);
        return;
    case WebAnswer::Outcome::Cancelled:
        finish(SgsFetch::Outcome::Cancelled);
        return;
    }
    ++m_at;
    next();
}

void SgsClient::finish(SgsFetch::Outcome outcome, const QString& failure) {
    SgsFetch fetch = std::exchange(m_fetch, {});
    fetch.outcome = outcome;
    fetch.failure = failure;
    m_running = false;
    m_queries.clear();
    emit finished(fetch);
}
