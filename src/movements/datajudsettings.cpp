#include "datajudsettings.h"

#include "common/apperror.h"
#include "common/settingsfiles.h"
#include "common/textfile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kOfficialInterval = 1000;
constexpr double kLongestInterval = 3600;

[[noreturn]] void refuse(const QString& what, const QString& line) {
    throw AppError(
        QStringLiteral("%1 em %2 não é válido.\n%3").arg(what, SettingsFiles::kDatajud, line.left(200)));
}

} // namespace

DatajudSettings::DatajudSettings() : address(officialAddress()), key(publicKey()) {}

bool DatajudSettings::official() const {
    return address.host().compare(officialAddress().host(), Qt::CaseInsensitive) == 0;
}

DatajudSettings DatajudSettings::read(const QString& settingsFolder) {
    DatajudSettings settings;
    const QString path = settingsFolder + SettingsFiles::kDatajud;
    settings.path = path;
    if (!TextFile::exists(path))
        return settings;
    const QStringList lines = TextFile::readLines(path);
    const QString address = lines.value(0).trimmed();
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty() ||
            url.hasQuery() || url.hasFragment())
            refuse(QStringLiteral("O endereço do DataJud (primeira linha)"), address);
        settings.address = url;
    }
    QString key = lines.value(1).trimmed();
    // The wiki shows the whole header value; the key alone is what follows "APIKey".
    if (key.startsWith(QStringLiteral("APIKey "), Qt::CaseInsensitive))
        key = key.mid(7).trimmed();
    if (!key.isEmpty()) {
        const bool plain = std::all_of(key.cbegin(), key.cend(),
                                       [](QChar ch) { return ch.unicode() > 0x20 && ch.unicode() < 0x7F; });
        if (!plain || key.size() > 1000)
            refuse(QStringLiteral("A chave do DataJud (segunda linha)"), key);
        settings.key = key;
    }
    const QString interval = lines.value(2).trimmed();
    if (!interval.isEmpty()) {
        bool number = false;
        const double seconds = QString(interval).replace(u',', u'.').toDouble(&number);
        if (!number || !std::isfinite(seconds) || seconds < 0 || seconds > kLongestInterval)
            refuse(QStringLiteral("O intervalo entre consultas ao DataJud, em segundos (terceira linha),"),
                   interval);
        settings.intervalMs = int(std::lround(seconds * 1000));
    }
    if (settings.official())
        settings.intervalMs = std::max(settings.intervalMs, kOfficialInterval);
    return settings;
}
