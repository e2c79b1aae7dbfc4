#include "deadlinepreferences.h"

#include "common/settingsfiles.h"
#include "titles/profilefile.h"

namespace {

const QString kSection = QStringLiteral("Prazos");
const QString kWeekAtStartUp = QStringLiteral("semana_ao_iniciar");
const QString kWarningDays = QStringLiteral("aviso");

} // namespace

DeadlinePreferences DeadlinePreferences::read(const QString& settingsFolder) {
    const ProfileFile file(settingsFolder + SettingsFiles::kDeadlinePreferences);
    DeadlinePreferences preferences;
    preferences.weekAtStartUp = file.readString(kSection, kWeekAtStartUp) != u"não";
    bool read = false;
    const int days = file.readString(kSection, kWarningDays).toInt(&read);
    if (read && days >= 0 && days <= kMaxWarningDays)
        preferences.warningDays = days;
    return preferences;
}

void DeadlinePreferences::write(const QString& settingsFolder) const {
    ProfileFile file(settingsFolder + SettingsFiles::kDeadlinePreferences);
    file.writeString(kSection, kWeekAtStartUp, weekAtStartUp ? QStringLiteral("sim") : QStringLiteral("não"));
    file.writeString(kSection, kWarningDays, QString::number(warningDays));
}
