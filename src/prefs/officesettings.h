#pragma once

#include <QString>

// What the program knows of the office, kept in escritorio.ini (section "Escritorio", one key
// per value): its name, printed at the head of every listing and agenda.
struct OfficeSettings {
    QString name;

    // A missing file gives empty values; a file that cannot be read throws AppError.
    static OfficeSettings read(const QString& settingsFolder);
    // Writes the values, keeping every other line of the file; throws AppError.
    void write(const QString& settingsFolder) const;
};
