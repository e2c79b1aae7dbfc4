#include "daychecklock.h"

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "data/historywriter.h"
#include "storage/nativequery.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The advisory lock's two keys: the program's, and the day's check of the movements.
constexpr int kProgramKey = 1986347;
constexpr int kDayCheckKey = 12;

QString lockPath(const QString& baseFolder) {
    QString folder = baseFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + SettingsFiles::kMovementsLock;
}

} // namespace

DayCheckLock::~DayCheckLock() {
    if (m_server.isOpen()) {
        try {
            NativeQuery::exec(
                m_server,
                QStringLiteral("SELECT pg_advisory_unlock(%1, %2)").arg(kProgramKey).arg(kDayCheckKey));
        } catch (const AppError&) {
            // The connection is gone: the server dropped the lock with it.
        }
    }
    if (m_fd >= 0) {
        // The name of a station no longer holding it goes; a file left named is only a hint.
        [[maybe_unused]] const bool cleared = ::ftruncate(m_fd, 0) == 0;
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

std::unique_ptr<DayCheckLock> DayCheckLock::tryTake(const Database& db, const QString& baseFolder) {
    std::unique_ptr<DayCheckLock> lock(new DayCheckLock);
    if (db.isServer()) {
        const QVector<qint64> taken = NativeQuery::integers(
            db, QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)::int").arg(kProgramKey).arg(kDayCheckKey),
            {});
        if (taken.value(0) != 1)
            return nullptr;
        lock->m_server = db;
        return lock;
    }
    const QString path = lockPath(baseFolder);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw AppError(QStringLiteral("O arquivo de trava %1 não pôde ser aberto: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    lock->m_fd = fd;
    const QByteArray who =
        (History::stationName() + u'\t' + QDateTime::currentDateTime().toString(Qt::ISODate)).toUtf8();
    [[maybe_unused]] const bool named =
        ::ftruncate(fd, 0) == 0 &&
        ::pwrite(fd, who.constData(), size_t(who.size()), 0) == ssize_t(who.size());
    return lock;
}

QString DayCheckLock::holder(const QString& baseFolder) {
    QFile file(lockPath(baseFolder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1000)).section(u'\t', 0, 0).trimmed();
}
