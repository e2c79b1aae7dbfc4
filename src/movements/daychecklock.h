#pragma once

#include "storage/database.h"

#include <QString>
#include <memory>

// One station of the office does the day's check of the movements; the others see what it
// stores through the live changes. On a server the station doing it holds a PostgreSQL
// advisory lock of its connection (the server drops it if the station goes away); in a shared
// folder, a lock file beside the base held with flock (the kernel drops it if the program
// ends, however it ends), which names the station holding it.
class DayCheckLock {
  public:
    ~DayCheckLock();
    DayCheckLock(const DayCheckLock&) = delete;
    DayCheckLock& operator=(const DayCheckLock&) = delete;

    // Takes the lock without waiting: nothing when another station holds it. `baseFolder` is
    // the base file's folder (unused on a server). Throws AppError when it cannot be asked.
    static std::unique_ptr<DayCheckLock> tryTake(const Database& db, const QString& baseFolder);
    // The station that holds the lock of a shared folder, as its file names it; empty on a
    // server or when none is named.
    static QString holder(const QString& baseFolder);

  private:
    DayCheckLock() = default;

    Database m_server;
    int m_fd = -1;
};
