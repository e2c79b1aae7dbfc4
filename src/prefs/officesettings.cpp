#include "officesettings.h"

#include "common/settingsfiles.h"
#include "titles/profilefile.h"

namespace {

const QString kSection = QStringLiteral("Escritorio");
const QString kName = QStringLiteral("Nome");

} // namespace

OfficeSettings OfficeSettings::read(const QString& settingsFolder) {
    const ProfileFile file(settingsFolder + SettingsFiles::kEscritorio);
    OfficeSettings settings;
    settings.name = file.readString(kSection, kName);
    return settings;
}

void OfficeSettings::write(const QString& settingsFolder) const {
    ProfileFile file(settingsFolder + SettingsFiles::kEscritorio);
    file.writeString(kSection, kName, name.simplified());
}
