#include "movementsservice.h"

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "data/connection.h"
#include "datajudsettings.h"
#include "titles/profilefile.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("DataJud");
const QString kDailyKey = QStringLiteral("consulta_diaria");

} // namespace

MovementsService::MovementsService(const ProgramFolders& folders, const Clock& clock, Connection* connection,
                                   QObject* parent)
    : QObject(parent), m_folders(folders), m_clock(clock), m_connection(connection) {
    m_check.setClock(clock);
    connect(&m_check, &MovementCheck::progress, this, &MovementsService::progress);
    connect(&m_check, &MovementCheck::waiting, this, &MovementsService::waiting);
    connect(&m_check, &MovementCheck::finished, this, &MovementsService::checked);
    m_startCheck.setSingleShot(true);
    m_startCheck.setInterval(kStartDelay);
    connect(&m_startCheck, &QTimer::timeout, this, &MovementsService::checkOfTheDay);
}

void MovementsService::startUp() {
    const ProfileFile file(m_folders.meudir + SettingsFiles::kAndamentos);
    m_daily = file.readString(kSection, kDailyKey, QStringLiteral("sim")) != u"não";
    if (m_daily)
        m_startCheck.start();
}

void MovementsService::setDaily(bool on) {
    m_daily = on;
    ProfileFile file(m_folders.meudir + SettingsFiles::kAndamentos);
    file.writeString(kSection, kDailyKey, on ? QStringLiteral("sim") : QStringLiteral("não"));
}

QString MovementsService::baseFolder() const {
    const Database db = m_connection->database();
    return db.isServer() ? QString() : QFileInfo(db.name()).absolutePath();
}

void MovementsService::checkOfTheDay() {
    if (m_check.busy() || !m_connection->connected())
        return;
    try {
        if (MovementStore::lastDayChecked(m_connection->database()) >= m_clock.today())
            return;
        if (const QString refused = start(true); !refused.isEmpty())
            say(refused);
    } catch (const AppError& error) {
        say(error.message().section(u'\n', 0, 0));
    }
}

QString MovementsService::checkNow() {
    if (m_check.busy())
        return {};
    if (!m_connection->connected())
        throw AppError(QStringLiteral("A conexão com a base de dados não está aberta."));
    return start(false);
}

// One station at a time: the office's lock taken first, then the day checked again, since the
// station that held it may have just finished.
QString MovementsService::start(bool automatic) {
    try {
        const Database db = m_connection->database();
        m_lock = DayCheckLock::tryTake(db, baseFolder());
        if (!m_lock) {
            const QString holder = db.isServer() ? QString() : DayCheckLock::holder(baseFolder());
            return holder.isEmpty()
                       ? QStringLiteral("Outra estação está consultando o DataJud agora; os andamentos que "
                                        "ela receber aparecem nesta lista.")
                       : QStringLiteral("A estação %1 está consultando o DataJud agora; os andamentos que "
                                        "ela receber aparecem nesta lista.")
                             .arg(holder);
        }
        if (automatic && MovementStore::lastDayChecked(db) >= m_clock.today()) {
            m_lock.reset();
            return {};
        }
        m_check.client().setSettings(DatajudSettings::read(m_folders.meudir));
        m_automatic = automatic;
        m_began = m_clock.now();
        if (!m_check.start(db)) {
            m_lock.reset();
            return {};
        }
    } catch (const AppError&) {
        m_lock.reset();
        throw;
    }
    emit started(automatic);
    return {};
}

void MovementsService::checked(const MovementCheckResult& result) {
    try {
        if (result.completed())
            MovementStore::dayChecked(m_connection->database(), m_clock.today(), m_began, m_clock.now());
    } catch (const AppError&) {
        // The day is asked again next time: nothing lost but a repeated check.
    }
    m_lock.reset();
    QString summary = result.summary();
    if (!result.completed() && result.outcome == DatajudRun::Outcome::Failed)
        summary += u'\n' + result.failure.section(u'\n', 1);
    else if (!result.failed.isEmpty())
        summary += QStringLiteral("\nPor exemplo: ") + result.failed.first().failure.section(u'\n', 0, 0);
    m_lastLine = summary.section(u'\n', 0, 0);
    emit finished(result, m_automatic, summary);
    if (m_automatic)
        say(m_lastLine);
}

void MovementsService::say(const QString& line) {
    if (!line.isEmpty())
        m_lastLine = line;
    emit said(line);
}
