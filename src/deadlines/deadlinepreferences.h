#pragma once

#include "courts/deadlines.h"

#include <QString>

// What each user chooses of the deadlines, kept in prazos.ini in the settings folder
// (section "Prazos"): whether "Prazos da Semana" opens when the program starts, and how many
// days with service before its due date a new deadline warns.
struct DeadlinePreferences {
    bool weekAtStartUp = true;
    int warningDays = Deadlines::kDefaultWarningDays;

    static constexpr int kMaxWarningDays = 60;

    // A missing file, or a value that cannot be read, gives the default. Throws AppError when
    // the file exists but cannot be read.
    static DeadlinePreferences read(const QString& settingsFolder);
    // Writes both values, keeping every other line of the file. Throws AppError.
    void write(const QString& settingsFolder) const;
};
