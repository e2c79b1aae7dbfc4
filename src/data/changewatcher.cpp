#include "changewatcher.h"

#include "basepart.h"
#include "common/apperror.h"
#include "connection.h"
#include "storage/nativequery.h"

#include <QSignalBlocker>
#include <libpq-fe.h>

ChangeWatcher::ChangeWatcher(Connection* connection, QObject* parent)
    : QObject(parent), m_connection(connection) {
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &ChangeWatcher::look);
    connect(connection, &Connection::opened, this, &ChangeWatcher::startWatching);
    m_timer.start();
}

void ChangeWatcher::startWatching() {
    m_serverProcess = 0;
    m_file = nullptr;
    const QSignalBlocker quiet(this);
    look();
}

namespace {

QStringList everyPart() {
    QStringList names;
    for (const BasePart* part : BaseParts::all())
        names << part->name();
    return names;
}

} // namespace

void ChangeWatcher::look() {
    if (!m_connection->connected())
        return;
    const Database db = m_connection->database();
    QStringList changed;
    try {
        if (db.isServer())
            changed = serverChanged(db.serverHandle());
        else if (fileChanged(db.fileHandle()))
            changed = everyPart();
    } catch (const AppError&) {
        // The base cannot be reached now: the next look, or the user's next step, tells.
        return;
    }
    for (const QString& part : changed)
        emit changedElsewhere(part);
}

// Notices of this connection's own writes are not changes made elsewhere.
QStringList ChangeWatcher::serverChanged(pg_conn* server) {
    QStringList changed;
    const int process = PQbackendPID(server);
    if (process != m_serverProcess) {
        const Database db = m_connection->database();
        for (const BasePart* part : BaseParts::all())
            if (!part->changeChannel().isEmpty())
                NativeQuery::exec(db, QStringLiteral("LISTEN ") + part->changeChannel());
        // What happened while it was away is not known.
        if (m_serverProcess != 0)
            changed = everyPart();
        m_serverProcess = process;
    }
    PQconsumeInput(server);
    while (PGnotify* notice = PQnotifies(server)) {
        const BasePart* part = BaseParts::ofChannel(QString::fromLatin1(notice->relname));
        if (notice->be_pid != process && part && !changed.contains(part->name()))
            changed << part->name();
        PQfreemem(notice);
    }
    return changed;
}

bool ChangeWatcher::fileChanged(sqlite3* file) {
    const qint64 version =
        NativeQuery::integers(m_connection->database(), QStringLiteral("PRAGMA data_version"), {}).value(0);
    const bool changed = file == m_file && version != m_dataVersion;
    m_file = file;
    m_dataVersion = version;
    return changed;
}
