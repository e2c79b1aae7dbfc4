#include "courtlist.h"

#include "courts.h"

#include <QHash>

namespace CourtList {

namespace {

// "J.TR=ACRONYM" lines; comments and malformed lines are left out.
QList<Court> readTable() {
    QList<Court> courts;
    for (const QString& line : QString::fromUtf8(kCourts).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        const QString segment = line.left(equals).trimmed();
        const QString acronym = line.mid(equals + 1).trimmed();
        bool isNumber = false;
        const int branch = segment.section(u'.', 0, 0).toInt(&isNumber);
        if (isNumber && !acronym.isEmpty())
            courts.append({acronym, segment, branch});
    }
    return courts;
}

} // namespace

const QList<Court>& all() {
    static const QList<Court> courts = readTable();
    return courts;
}

std::optional<Court> find(const QString& acronym) {
    static const QHash<QString, qsizetype> byAcronym = [] {
        QHash<QString, qsizetype> index;
        for (qsizetype i = 0; i < all().size(); ++i)
            index.insert(all().at(i).acronym.toUpper(), i);
        return index;
    }();
    const auto found = byAcronym.constFind(acronym.trimmed().toUpper());
    if (found == byAcronym.cend())
        return std::nullopt;
    return all().at(*found);
}

} // namespace CourtList
