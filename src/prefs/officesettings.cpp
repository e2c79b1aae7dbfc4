#include "officesettings.h"

#include "common/settingsfiles.h"
#include "titles/profilefile.h"

namespace {

const QString kSection = QStringLiteral("Escritorio");
const QString kCity = QStringLiteral("cidade");
const QString kTemplates = QStringLiteral("modelos");

} // namespace

OfficeSettings OfficeSettings::read(const QString& settingsFolder) {
    const ProfileFile file(settingsFolder + SettingsFiles::kEscritorio);
    return {file.readString(kSection, kCity).trimmed(), file.readString(kSection, kTemplates).trimmed()};
}

void OfficeSettings::write(const QString& settingsFolder) const {
    ProfileFile file(settingsFolder + SettingsFiles::kEscritorio);
    file.writeString(kSection, kCity, city.trimmed());
    file.writeString(kSection, kTemplates, templatesFolder.trimmed());
}
