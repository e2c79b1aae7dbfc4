#include "indexservice.h"

#include "common/apperror.h"

IndexService::IndexService(const ProgramFolders& folders, const Clock& clock, QObject* parent)
    : QObject(parent), m_folders(folders), m_clock(clock) {
    connect(&m_client, &SgsClient::finished, this, &IndexService::fetched);
}

const IndexSeries::Store& IndexService::store() {
    if (!m_store)
        m_store = IndexSeries::Store::load(m_folders.meudir);
    return *m_store;
}

bool IndexService::update() {
    if (m_client.busy())
        return false;
    const IndexSeries::Store& series = store();
    m_client.setAddress(sgsAddress(m_folders.meudir));
    QList<SgsClient::Query> queries;
    const QDate today = m_clock.today();
    for (const IndexSeries::Definition& made : IndexSeries::all()) {
        const IndexSeries::Series& one = series.series(made.id);
        // A series with no month asks the last nine years (the SGS answers a daily series ten
        // years at most).
        queries.append({made.id, one.first.isValid() ? one.last().addMonths(1)
                                                     : QDate(today.year() - 9, today.month(), 1)});
    }
    m_askedOn = today;
    if (!m_client.fetch(queries, today))
        return false;
    emit started();
    return true;
}

void IndexService::calculationMade() {
    if (m_askedOn == m_clock.today() || m_client.busy())
        return;
    try {
        update();
    } catch (const AppError& error) {
        m_lastLine = error.message().section(u'\n', 0, 0);
        emit finished(m_lastLine);
    }
}

void IndexService::fetched(const SgsFetch& fetch) {
    QStringList added;
    QStringList problems = fetch.problems;
    const QDate thisMonth(m_clock.today().year(), m_clock.today().month(), 1);
    for (const SgsFetch::Fetched& came : fetch.fetched) {
        try {
            IndexSeries::Series series = store().series(came.id);
            QList<std::pair<QDate, qint64>> months = came.months;
            if (IndexSeries::definition(came.id).endedMonthsOnly)
                months.removeIf([&](const auto& month) { return month.first >= thisMonth; });
            const IndexSeries::Added result = IndexSeries::append(series, months);
            if (result.added > 0) {
                IndexSeries::Store::save(m_folders.meudir, series);
                m_store->replace(series);
                added << QStringLiteral("%1 até %2")
                             .arg(IndexSeries::definition(came.id).name,
                                  series.last().toString(QStringLiteral("MM/yyyy")));
            }
        } catch (const AppError& error) {
            problems << error.message();
        }
    }
    SgsFetch told = fetch;
    told.problems = problems;
    m_lastLine = lineOf(told, added);
    emit finished(m_lastLine);
}

QString IndexService::lineOf(const SgsFetch& fetch, const QStringList& added) {
    if (fetch.outcome == SgsFetch::Outcome::Cancelled)
        return QStringLiteral("Atualização dos índices cancelada.");
    QStringList said;
    said << (added.isEmpty()
                 ? QStringLiteral("Nenhum mês novo nos índices.")
                 : QStringLiteral("Índices atualizados: %1.").arg(added.join(QStringLiteral(", "))));
    if (fetch.outcome == SgsFetch::Outcome::Failed)
        said << fetch.failure.section(u'\n', 0, 0);
    for (const QString& problem : fetch.problems)
        said << problem.section(u'\n', 0, 0);
    return said.join(u' ');
}
