#pragma once

#include "common/clock.h"
#include "common/programfolders.h"
#include "daychecklock.h"
#include "movementcheck.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <memory>

class Connection;

// The cases' movements asked of DataJud by the program, whether or not "Andamentos" was ever
// opened: the day's check shortly after start, when it is on (a preference kept in
// andamentos.ini) and no station of the office did it today, one station at a time (the
// office's lock, DayCheckLock), and the checks the user asks for there. What the station's own
// check has to say is one line (said()), never a box; the window shows the check running and
// what the last one did.
class MovementsService : public QObject {
    Q_OBJECT
  public:
    MovementsService(const ProgramFolders& folders, const Clock& clock, Connection* connection,
                     QObject* parent = nullptr);

    // At start: the preference read, and the day's check shortly after when it is on. Throws
    // AppError when the preference cannot be read.
    void startUp();
    bool daily() const { return m_daily; }
    // The day's check turned on or off, the choice kept. Throws AppError when it cannot be kept.
    void setDaily(bool on);
    // The day's check, when no station did it today and none is doing it.
    void checkOfTheDay();
    // A check the user asks for. Gives what keeps it from starting, in a sentence (another
    // station is checking); empty when it started or one is running. Throws AppError.
    QString checkNow();
    void cancel() { m_check.cancel(); }
    bool busy() const { return m_check.busy(); }
    // What the last check did, in one line; empty before the first.
    QString lastLine() const { return m_lastLine; }

    MovementCheck* check() { return &m_check; }
    QTimer* startTimer() { return &m_startCheck; }
    static constexpr int kStartDelay = 15000; // ms after start-up

  signals:
    void started(bool automatic);
    void progress(int done, int total);
    void waiting(int seconds, const QString& why);
    // What a check did: the whole summary (its first line is what was said).
    void finished(const MovementCheckResult& result, bool automatic, const QString& summary);
    // What the station's own check has to say, one line for the status bar.
    void said(const QString& line);

  private:
    QString start(bool automatic);
    QString baseFolder() const;
    void checked(const MovementCheckResult& result);
    void say(const QString& line);

    const ProgramFolders& m_folders;
    const Clock m_clock;
    Connection* m_connection;
    MovementCheck m_check;
    std::unique_ptr<DayCheckLock> m_lock;
    QTimer m_startCheck;
    bool m_daily = true;
    bool m_automatic = false;
    QDateTime m_began;
    QString m_lastLine;
};
