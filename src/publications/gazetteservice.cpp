#include "gazetteservice.h"

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "data/connection.h"
#include "titles/profilefile.h"

namespace {

const QString kSection = QStringLiteral("DJEN");
const QString kAutomaticKey = QStringLiteral("busca_automatica");

QString dayText(QDate date) {
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

GazetteService::GazetteService(const ProgramFolders& folders, const Clock& clock, Connection* connection,
                               QObject* parent)
    : QObject(parent), m_folders(folders), m_clock(clock), m_connection(connection),
      m_client(new GazetteClient(this)) {
    qRegisterMetaType<GazetteService::Finished>();
    connect(m_client, &GazetteClient::progress, this, &GazetteService::progress);
    connect(m_client, &GazetteClient::waiting, this, &GazetteService::waiting);
    connect(m_client, &GazetteClient::finished, this, &GazetteService::fetched);
    m_automatic.setInterval(kAutomaticHours * 3600 * 1000);
    connect(&m_automatic, &QTimer::timeout, this, &GazetteService::fetchAutomatically);
    m_startFetch.setSingleShot(true);
    m_startFetch.setInterval(kStartDelay);
    connect(&m_startFetch, &QTimer::timeout, this, &GazetteService::fetchAutomatically);
}

void GazetteService::startUp() {
    const ProfileFile file(m_folders.meudir + SettingsFiles::kPublicacoes);
    m_isAutomatic = file.readString(kSection, kAutomaticKey, QStringLiteral("sim")) != u"não";
    if (m_isAutomatic) {
        m_automatic.start();
        m_startFetch.start();
    }
}

void GazetteService::setAutomatic(bool on) {
    m_isAutomatic = on;
    if (on) {
        m_automatic.start();
    } else {
        m_automatic.stop();
        m_startFetch.stop();
    }
    ProfileFile file(m_folders.meudir + SettingsFiles::kPublicacoes);
    file.writeString(kSection, kAutomaticKey, on ? QStringLiteral("sim") : QStringLiteral("não"));
}

OfficeLawyers::Period GazetteService::defaultPeriod() const {
    return OfficeLawyers::defaultPeriod(OfficeLawyers::all(m_connection->database()), m_clock.today());
}

void GazetteService::fetchAutomatically() {
    if (m_running || !m_connection->connected())
        return;
    try {
        const QList<OfficeLawyers::Stored> stored = OfficeLawyers::all(m_connection->database());
        if (stored.isEmpty())
            return;
        const OfficeLawyers::Period period = OfficeLawyers::defaultPeriod(stored, m_clock.today());
        QList<OfficeLawyer> lawyers;
        for (const OfficeLawyers::Stored& lawyer : stored)
            lawyers << lawyer.lawyer;
        start(true, period.from, period.to, lawyers, GazetteClient::addressIn(m_folders.meudir));
    } catch (const AppError& error) {
        say(error.message().section(u'\n', 0, 0));
    }
}

bool GazetteService::fetch(QDate from, QDate to) {
    if (m_running) {
        m_runningIsAutomatic = false; // the user now waits for the one running
        return false;
    }
    if (!m_connection->connected())
        throw AppError(QStringLiteral("A conexão com a base de dados não está aberta."));
    const QList<OfficeLawyer> lawyers = OfficeLawyers::lawyers(m_connection->database());
    if (lawyers.isEmpty())
        throw Refused(QStringLiteral("Cadastre antes os advogados do escritório, em Configurar > "
                                     "Advogados do Escritório: as publicações são buscadas pelo "
                                     "número da OAB de cada um."));
    if (!from.isValid() || !to.isValid() || from > to || to > m_clock.today())
        throw Refused(QStringLiteral("O período da busca vai de uma data até outra igual ou posterior, "
                                     "no máximo até hoje."));
    start(false, from, to, lawyers, GazetteClient::addressIn(m_folders.meudir));
    return true;
}

void GazetteService::start(bool automatic, QDate from, QDate to, const QList<OfficeLawyer>& lawyers,
                           const QUrl& address) {
    m_client->setAddress(address);
    if (!m_client->fetch({lawyers, from, to}))
        return;
    m_running = true;
    m_runningIsAutomatic = automatic;
    emit started(automatic, from, to);
}

void GazetteService::fetched(const GazetteFetch& fetch) {
    m_running = false;
    Finished done;
    done.fetch = fetch;
    done.automatic = m_runningIsAutomatic;
    if (fetch.outcome != GazetteFetch::Outcome::Cancelled &&
        (!fetch.publications.isEmpty() || !fetch.completedLawyers.isEmpty()))
        done.stored = store(fetch, done.storeFailure);
    done.line = lineOf(done);
    m_lastLine = done.line;
    emit finished(done);
    if (done.automatic)
        say(done.line);
}

std::optional<PublicationStore::Stored> GazetteService::store(const GazetteFetch& fetch, QString& failure) {
    try {
        if (!m_connection->connected())
            throw AppError(QStringLiteral("A conexão com a base de dados não está aberta."));
        return PublicationStore::storeFetch(m_connection->database(), fetch.publications,
                                            fetch.completedLawyers, fetch.from, fetch.to, m_clock.now());
    } catch (const AppError& error) {
        failure = error.message();
        return std::nullopt;
    }
}

// What a fetch brought and stored, and what failed, in one line; the station's own fetch says
// first what is new for the office.
QString GazetteService::lineOf(const Finished& finished) const {
    const GazetteFetch& fetch = finished.fetch;
    if (fetch.outcome == GazetteFetch::Outcome::Cancelled)
        return QStringLiteral("Busca cancelada; nada foi guardado.");
    if (!finished.storeFailure.isEmpty())
        return QStringLiteral(
            "As publicações buscadas no DJEN não foram guardadas; a próxima busca tenta de novo.");
    const QString prefix = finished.automatic ? QStringLiteral("Busca automática no DJEN: ") : QString();
    QStringList said;
    if (finished.automatic && finished.stored && finished.stored->added > 0)
        said << QStringLiteral(
                    "Chegaram %L1 publicação(ões) nova(s) do DJEN para os advogados do escritório; "
                    "veja em Acessar > Publicações.")
                    .arg(finished.stored->added);
    else if (!finished.automatic && finished.stored)
        said << storedSummary(*finished.stored,
                              QStringLiteral("DJEN de %1 a %2").arg(dayText(fetch.from), dayText(fetch.to)));
    if (!fetch.completed())
        said << (finished.automatic ? prefix : QStringLiteral("A busca falhou: ")) +
                    fetch.failure.section(u'\n', 0, 0);
    if (!fetch.failedLawyers.isEmpty())
        said << prefix + QStringLiteral("A busca não terminou para %1; o período será buscado de novo na "
                                        "próxima busca.")
                             .arg(lawyerNames(fetch.failedLawyers));
    if (finished.automatic && finished.stored && !finished.stored->cancelledWithDeadline.isEmpty())
        said << cancelledWithDeadlineText(finished.stored->cancelledWithDeadline);
    return said.join(u' ');
}

void GazetteService::say(const QString& line) {
    if (!line.isEmpty())
        m_lastLine = line;
    emit said(line);
}

QString GazetteService::storedSummary(const PublicationStore::Stored& stored, const QString& source) {
    QStringList parts{QStringLiteral("%L1 nova(s)").arg(stored.added)};
    if (stored.addedCancelled > 0)
        parts << QStringLiteral("%L1 cancelada(s) pelo tribunal").arg(stored.addedCancelled);
    if (stored.setAside() > 0) {
        QStringList reasons;
        if (stored.setAsideOthers > 0)
            reasons << QStringLiteral("%L1 só de advogados de fora do escritório").arg(stored.setAsideOthers);
        if (stored.setAsideNoLawyer > 0)
            reasons << QStringLiteral("%L1 sem advogado nomeado").arg(stored.setAsideNoLawyer);
        parts << QStringLiteral("%L1 em \"Outros advogados\" (%2)")
                     .arg(stored.setAside())
                     .arg(reasons.join(QStringLiteral(", ")));
    }
    if (stored.repeated > 0)
        parts << QStringLiteral("%L1 já guardada(s)").arg(stored.repeated);
    QString text = QStringLiteral("%1: %L2 publicação(ões) recebida(s): %3.")
                       .arg(source)
                       .arg(stored.received())
                       .arg(parts.join(QStringLiteral(", ")));
    if (stored.cancelled > 0)
        text +=
            QStringLiteral(" Das já guardadas, %L1 cancelada(s) agora pelo tribunal.").arg(stored.cancelled);
    if (stored.claimed > 0)
        text += QStringLiteral(" %L1 de \"Outros advogados\" passou(aram) a ser do escritório.")
                    .arg(stored.claimed);
    return text;
}

QString GazetteService::cancelledWithDeadlineText(const QList<qint64>& ids) {
    QStringList numbers;
    for (const qint64 id : ids)
        numbers << QString::number(id);
    return QStringLiteral(
               "O tribunal cancelou %L1 publicação(ões) de que já foi lançado prazo; confira esses "
               "prazos (comunicações nº %2).")
        .arg(ids.size())
        .arg(numbers.join(QStringLiteral(", ")));
}

QString GazetteService::lawyerNames(const QList<LawyerFailure>& failures) {
    QStringList names;
    for (const LawyerFailure& failed : failures)
        names << QStringLiteral("%1 (%2)").arg(failed.lawyer.name, failed.lawyer.oab.text());
    return names.join(QStringLiteral(", "));
}
