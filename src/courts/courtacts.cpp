#include "courtacts.h"

#include <QDir>
#include <QFile>

namespace {

const QString kShippedFolder = QStringLiteral(":/calendarios");

bool isOf(const CourtAct& act, const QString& court) {
    return act.court.compare(court.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

CourtActs CourtActs::shipped() {
    static const CourtActs acts = [] {
        CourtActs read;
        const QDir folder(kShippedFolder);
        for (const QString& name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            read.add(CourtActFile::read(folder.filePath(name)));
        return read;
    }();
    return acts;
}

void CourtActs::add(const CourtAct& act) {
    for (CourtAct& known : m_acts) {
        if (isOf(known, act.court) && known.year == act.year) {
            known = act;
            return;
        }
    }
    m_acts.append(act);
}

const CourtAct* CourtActs::find(const QString& court, int year) const {
    for (const CourtAct& act : m_acts)
        if (isOf(act, court) && act.year == year)
            return &act;
    return nullptr;
}

QList<CourtAct> CourtActs::ofCourt(const QString& court) const {
    QList<CourtAct> acts;
    for (const CourtAct& act : m_acts)
        if (isOf(act, court))
            acts.append(act);
    return acts;
}
