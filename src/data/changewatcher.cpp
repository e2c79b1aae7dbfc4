#include "changewatcher.h"

#include "common/apperror.h"
#include "connection.h"
#include "deadlinetables.h"
#include "movementtables.h"
#include "schema.h"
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

void ChangeWatcher::look() {
    if (!m_connection->connected())
        return;
    const Database db = m_connection->database();
    Changes changes;
    try {
        if (db.isServer())
            changes = serverChanged(db.serverHandle());
        else
            changes.records = changes.deadlines = changes.movements = fileChanged(db.fileHandle());
    } catch (const AppError&) {
        // The base cannot be reached now: the next look, or the user's next step, tells.
        return;
    }
    if (changes.records)
        emit changedElsewhere();
    if (changes.deadlines)
        emit deadlinesChangedElsewhere();
    if (changes.movements)
        emit movementsChangedElsewhere();
}

// Notices of this connection's own writes are not changes made elsewhere.
ChangeWatcher::Changes ChangeWatcher::serverChanged(pg_conn* server) {
    Changes changes;
    const int process = PQbackendPID(server);
    if (process != m_serverProcess) {
        const Database db = m_connection->database();
        NativeQuery::exec(db, QStringLiteral("LISTEN ") + Schema::kChangeChannel);
        NativeQuery::exec(db, QStringLiteral("LISTEN ") + DeadlineTables::kChangeChannel);
        NativeQuery::exec(db, QStringLiteral("LISTEN ") + MovementTables::kChangeChannel);
        // What happened while it was away is not known.
        changes.records = changes.deadlines = changes.movements = m_serverProcess != 0;
        m_serverProcess = process;
    }
    PQconsumeInput(server);
    while (PGnotify* notice = PQnotifies(server)) {
        if (notice->be_pid != process) {
            if (DeadlineTables::kChangeChannel == QLatin1String(notice->relname))
                changes.deadlines = true;
            else if (MovementTables::kChangeChannel == QLatin1String(notice->relname))
                changes.movements = true;
            else
                changes.records = true;
        }
        PQfreemem(notice);
    }
    return changes;
}

bool ChangeWatcher::fileChanged(sqlite3* file) {
    const qint64 version =
        NativeQuery::integers(m_connection->database(), QStringLiteral("PRAGMA data_version"), {}).value(0);
    const bool changed = file == m_file && version != m_dataVersion;
    m_file = file;
    m_dataVersion = version;
    return changed;
}
