#include "publication.h"

namespace {

// Plain characters, so that registrations made while globals are built see them.
constexpr const char* kStates[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                   "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                   "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Longer than any registration; what is longer is not one.
constexpr qsizetype kMaxNumber = 12;

} // namespace

OabRegistration OabRegistration::from(const QString& number, const QString& state) {
    return {normalisedNumber(number), normalisedState(state)};
}

QString OabRegistration::normalisedNumber(const QString& number) {
    QString kept;
    for (const QChar ch : number) {
        if (ch >= u'0' && ch <= u'9')
            kept += ch;
        else if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
            kept += ch.toUpper();
        if (kept.size() > kMaxNumber)
            return {};
    }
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
