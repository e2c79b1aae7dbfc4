#include "movementcheck.h"

#include "common/apperror.h"

namespace {

constexpr int kReasonsShown = 5;

} // namespace

QString MovementCheckResult::summary() const {
    QStringList parts;
    switch (outcome) {
    case DatajudRun::Outcome::Completed:
        parts << QStringLiteral(
                     "Consulta ao DataJud concluída: %1 processo(s) de %2 registro(s) consultado(s).")
                     .arg(cases)
                     .arg(records);
        break;
    case DatajudRun::Outcome::Cancelled:
        parts << QStringLiteral("Consulta ao DataJud cancelada: %1 de %2 processo(s) consultado(s).")
                     .arg(answered)
                     .arg(cases);
        break;
    case DatajudRun::Outcome::Failed:
        parts << failure.section(u'\n', 0, 0);
        break;
    }
    parts << QStringLiteral("%1 andamento(s) novo(s).").arg(added);
    if (earlier > 0)
        parts << QStringLiteral(
                     "%1 andamento(s) anteriores guardados como lidos na primeira consulta dos processos.")
                     .arg(earlier);
    if (skipped > 0)
        parts << QStringLiteral("%1 registro(s) sem número de processo válido ficaram de fora.").arg(skipped);
    if (!failed.isEmpty())
        parts << QStringLiteral(
                     "%1 processo(s) não puderam ser consultados e ficam para a próxima verificação.")
                     .arg(failed.size());
    if (setAside > 0)
        parts << QStringLiteral("%1 andamento(s) ou resultado(s) malformados foram postos de lado; os "
                                "andamentos de cada registro dizem quais e por quê.")
                     .arg(setAside);
    if (otherNumbers > 0)
        parts << QStringLiteral(
                     "%1 resultado(s) de outro número, enviados pelo DataJud, foram deixados de lado.")
                     .arg(otherNumbers);
    return parts.join(u' ');
}

MovementCheck::MovementCheck(QObject* parent) : QObject(parent) {
    qRegisterMetaType<MovementCheckResult>();
    connect(&m_client, &DatajudClient::answered, this, &MovementCheck::answered);
    connect(&m_client, &DatajudClient::progress, this, &MovementCheck::progress);
    connect(&m_client, &DatajudClient::waiting, this, &MovementCheck::waiting);
    connect(&m_client, &DatajudClient::finished, this, &MovementCheck::runFinished);
}

bool MovementCheck::start(const Database& db, const QList<qint64>& only) {
    if (m_client.busy())
        return false;
    m_plan = MovementStore::plan(db, only);
    m_db = db;
    m_result = {};
    m_storeFailure.clear();
    m_result.records = m_plan.records();
    m_result.cases = int(m_plan.queries.size());
    m_result.skipped = int(m_plan.skipped.size());
    for (const MovementStore::Plan::Skipped& skipped : m_plan.skipped.mid(0, kReasonsShown))
        m_result.skippedReasons << QStringLiteral("Código %1: %2").arg(skipped.code).arg(skipped.problem);
    m_elapsed.start();
    return m_client.check(m_plan.queries);
}

void MovementCheck::answered(const CaseAnswer& answer) {
    try {
        const MovementStore::Stored stored =
            MovementStore::storeAnswer(m_db, m_plan.recordsOf.value(answer.digits), answer, m_clock.now());
        m_result.added += stored.added;
        m_result.earlier += stored.earlier;
        m_result.setAside += stored.setAside;
        m_result.otherNumbers += answer.otherNumbers;
        ++m_result.answered;
    } catch (const AppError& error) {
        // The base refuses to keep what came: asking more would only lose it too.
        m_storeFailure = QStringLiteral("Os andamentos recebidos não puderam ser guardados na base.\n%1")
                             .arg(error.message());
        m_client.cancel();
    }
}

void MovementCheck::runFinished(const DatajudRun& run) {
    m_result.outcome = run.outcome;
    m_result.failure = run.failure;
    m_result.requests = run.requests;
    m_result.failed = run.failed;
    if (!m_storeFailure.isEmpty()) {
        m_result.outcome = DatajudRun::Outcome::Failed;
        m_result.failure = m_storeFailure;
    }
    try {
        for (const CaseFailure& failure : run.failed)
            MovementStore::storeFailure(m_db, m_plan.recordsOf.value(failure.digits), failure.failure,
                                        m_clock.now());
    } catch (const AppError&) {
        // Why those cases failed is told in the result all the same.
    }
    m_result.elapsedMs = m_elapsed.elapsed();
    m_db = {};
    emit finished(m_result);
}
