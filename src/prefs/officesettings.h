#pragma once

#include <QString>

// The office's own preferences, kept in escritorio.ini in the settings folder (a profile
// file, section [Escritorio]): the city its documents are dated at ("Cidade do
// escritório"), and the folder its document templates are kept in when it is not the
// Modelos folder of the user's settings (the office's shared folder, for example).
struct OfficeSettings {
    QString city;
    QString templatesFolder; // empty: the Modelos folder of the settings folder

    // A missing file reads as the defaults. Throws AppError when the file cannot be read.
    static OfficeSettings read(const QString& settingsFolder);
    // Throws AppError when the file cannot be written.
    void write(const QString& settingsFolder) const;

    bool operator==(const OfficeSettings&) const = default;
};
