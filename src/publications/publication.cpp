#include "publication.h"

#include <algorithm>

namespace {

// Plain characters, so that registrations made while globals are built see them.
constexpr const char* kStates[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                   "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                   "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Longer than any registration; what is longer is not one.
constexpr qsizetype kMaxNumber = 12;

// The state's letters in front of a number ("RS062492", "RS-62.492"), when they are a state's.
QString statePrefixOf(const QString& kept) {
    if (kept.size() < 3 || !kept.at(0).isLetter() || !kept.at(1).isLetter() || !kept.at(2).isDigit())
        return {};
    return OabRegistration::normalisedState(kept.left(2));
}

// The digits and letters of a number, upper case; empty when longer than a registration.
QString alphanumeric(const QString& number) {
    QString kept;
    for (const QChar ch : number) {
        if (ch >= u'0' && ch <= u'9')
            kept += ch;
        else if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
            kept += ch.toUpper();
        if (kept.size() > kMaxNumber + 2)
            return {};
    }
    return kept;
}

} // namespace

OabRegistration OabRegistration::from(const QString& number, const QString& state) {
    const QString prefix = statePrefixOf(alphanumeric(number));
    return {normalisedNumber(number), prefix.isEmpty() ? normalisedState(state) : prefix};
}

QString OabRegistration::normalisedNumber(const QString& number) {
    QString kept = alphanumeric(number);
    if (!statePrefixOf(kept).isEmpty())
        kept.remove(0, 2);
    if (kept.size() > kMaxNumber)
        return {};
    qsizetype zeros = 0;
    while (zeros < kept.size() && kept.at(zeros) == u'0')
        ++zeros;
    return kept.mid(zeros);
}

QString OabRegistration::normalisedState(const QString& state) {
    const QString upper = state.trimmed().toUpper();
    for (const char* known : kStates)
        if (upper == QLatin1String(known))
            return upper;
    return {};
}

QStringList OabRegistration::states() {
    QStringList list;
    for (const char* state : kStates)
        list << QLatin1String(state);
    return list;
}

bool OabRegistration::isValid() const {
    return !state.isEmpty() && !number.isEmpty() && number.at(0).isDigit();
}

QString OabRegistration::text() const {
    return number + u'/' + state;
}

QString OabRegistration::digits() const {
    qsizetype end = number.size();
    while (end > 0 && !number.at(end - 1).isDigit())
        --end;
    return number.left(end);
}

QList<OabRegistration> officeRegistrationsIn(const QList<PublicationLawyer>& named,
                                             const QList<OfficeLawyer>& office) {
    QList<OabRegistration> found;
    const auto add = [&found](const OabRegistration& oab) {
        if (!found.contains(oab))
            found.append(oab);
    };
    for (const PublicationLawyer& lawyer : named) {
        if (!lawyer.oab.isValid())
            continue;
        bool exact = false;
        for (const OfficeLawyer& own : office)
            if (own.oab == lawyer.oab) {
                add(own.oab);
                exact = true;
            }
        if (exact)
            continue;
        for (const OfficeLawyer& own : office)
            if (own.oab.state == lawyer.oab.state && own.oab.digits() == lawyer.oab.digits())
                add(own.oab);
    }
    return found;
}

SetAside setAsideOf(const QList<PublicationLawyer>& named) {
    return std::any_of(named.cbegin(), named.cend(),
                       [](const PublicationLawyer& lawyer) { return lawyer.oab.isValid(); })
               ? SetAside::OtherLawyers
               : SetAside::NamesNoLawyer;
}

QString setAsideReason(const Publication& publication) {
    QStringList others;
    for (const PublicationLawyer& lawyer : publication.lawyers)
        if (lawyer.oab.isValid() && !others.contains(lawyer.oab.text()))
            others << lawyer.oab.text();
    if (others.isEmpty())
        return QStringLiteral("não nomeia advogado com inscrição na OAB");
    return QStringLiteral("nomeia só advogados de fora do escritório (%1)")
        .arg(others.join(QStringLiteral(", ")));
}
