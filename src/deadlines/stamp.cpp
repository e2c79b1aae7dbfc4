#include "stamp.h"

#include "data/historywriter.h"

Stamp Stamp::now(const Database& db, const Clock& clock) {
    return {History::userName(db), clock.now(), History::stationName()};
}

QString Stamp::described() const {
    if (isEmpty())
        return {};
    QString text = user;
    if (when.isValid())
        text += QStringLiteral(" em ") + when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    if (!station.isEmpty())
        text += QStringLiteral(" (%1)").arg(station);
    return text.trimmed();
}
