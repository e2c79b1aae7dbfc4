#include "lawyernames.h"

#include "searchkey.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// As folded: in small letters.
const QStringList kTitles = {QStringLiteral("dr"),   QStringLiteral("dra"),      QStringLiteral("drs"),
                             QStringLiteral("dras"), QStringLiteral("doutor"),   QStringLiteral("doutora"),
                             QStringLiteral("adv"),  QStringLiteral("advogado"), QStringLiteral("advogada")};

// Text between parentheses or brackets left out, as an OAB number or a remark is written.
QString withoutAsides(const QString& text) {
    QString kept;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (depth == 0)
            kept += c;
    }
    return kept;
}

// The parts of a field that each name one lawyer, as written.
QStringList parts(const QString& field) {
    QStringList found;
    static const QRegularExpression betweenNames(QStringLiteral("[,;&\\n]"));
    static const QRegularExpression and_(QStringLiteral("\\s+e\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& piece : withoutAsides(field).split(betweenNames))
        for (const QString& part : piece.split(and_))
            if (!part.trimmed().isEmpty())
                found << part.simplified();
    return found;
}

} // namespace

namespace LawyerNames {

QString key(const QString& name) {
    QString letters;
    for (const QChar c : SearchKey::fold(withoutAsides(name)))
        letters += c.isLetterOrNumber() ? c : u' ';
    QStringList words = letters.split(u' ', Qt::SkipEmptyParts);
    const qsizetype oab = words.indexOf(QStringLiteral("oab"));
    if (oab >= 0)
        words = words.first(oab);
    while (!words.isEmpty() && kTitles.contains(words.first()))
        words.removeFirst();
    return words.join(u' ');
}

QStringList names(const QString& field) {
    QStringList found;
    QSet<QString> seen;
    for (const QString& part : parts(field)) {
        const QString partKey = key(part);
        if (!partKey.isEmpty() && !seen.contains(partKey)) {
            seen.insert(partKey);
            found << part;
        }
    }
    return found;
}

QStringList keys(const QString& field) {
    QStringList found;
    for (const QString& name : names(field))
        found << key(name);
    return found;
}

Choice Choice::noneOf(const QStringList& officeLawyers) {
    Choice choice{Kind::NoneOf, {}};
    for (const QString& name : officeLawyers)
        choice.keys << key(name);
    return choice;
}

bool Choice::accepts(const QString& field) const {
    if (kind == Kind::Everyone)
        return true;
    const QStringList named = LawyerNames::keys(field);
    const bool namesOne = std::any_of(named.cbegin(), named.cend(),
                                      [this](const QString& lawyer) { return keys.contains(lawyer); });
    return kind == Kind::Lawyer ? namesOne : !namesOne;
}

} // namespace LawyerNames
