#pragma once

#include "common/clock.h"
#include "storage/database.h"

#include <QDateTime>
#include <QString>

// Who wrote something into the base, when and on which machine: the station's user (the
// operating system's account on a base file, the login on a server), the moment by the
// program's clock, and the machine's host name, as the change history writes them.
struct Stamp {
    QString user;
    QDateTime when;
    QString station;

    static Stamp now(const Database& db, const Clock& clock);
    bool isEmpty() const { return user.isEmpty() && !when.isValid() && station.isEmpty(); }
    // "maria em 12/03/2026 14:05 (escritorio-02)"; empty for an empty stamp.
    QString described() const;
};
